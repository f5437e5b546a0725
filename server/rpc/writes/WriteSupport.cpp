/*
 * Checks and small lookups that a write handler calls on its arguments before it stores anything.
 * A bad argument ends in Refuse, which throws, so the handler goes no further and needs no error
 * branch of its own. The lookups answer with a bool or an empty string instead and leave the
 * decision to the caller.
 */
#include "server/rpc/writes/WriteSupport.h"

#include "server/store/Database.h"

namespace writes {

void Refuse(std::string text) {
    // The text may quote what the client sent; it goes back as one line and into the server's
    // log, so control characters become blanks and a runaway quotation is cut.
    constexpr std::size_t kLongest = 400;
    // Keeping 397 bytes and adding the three dots makes exactly 400, so a text of 401 bytes loses
    // its last four.
    if (text.size() > kLongest)
        text = text.substr(0, kLongest - 3) + "...";
    // The cast matters where char is signed: bytes of 128 and above, as in UTF-8 text, would be
    // negative there, count as less than 32 and be blanked.
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 32)
            c = ' ';
    throw ERpcRefused(std::move(text));
}

std::optional<std::int64_t> ReadWholeNumber(std::string_view text) {
    return WholeNumber(TrimBlanks(text));
}

TNumberedList::TNumberedList(const TRpcArgs& args, std::size_t index, std::string_view what) : FWhat(what) {
    if (!args.IsList(index))
        Refuse(FWhat + " must be sent as a list.");
    const auto entries = args.List(index);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Subscripts are compared as text, so order and spelling both count: "0", "2" is refused
        // at i = 1, and "01" does not pass for "1". Item i therefore stands at index i of FValues.
        if (entries[i].Subscript != std::to_string(i))
            Refuse(FWhat + ": item " + std::to_string(i) + " is missing (found subscript \"" +
                   entries[i].Subscript + "\" in its place).");
        FValues.push_back(entries[i].Value);
    }
}

const std::string& TNumberedList::At(std::size_t i) const {
    if (i >= FValues.size())
        Refuse(FWhat + ": item " + std::to_string(i) + " is missing.");
    return FValues[i];
}

std::vector<std::string> RequirePieces(std::string_view value, std::size_t count, std::string_view what,
                                       char delimiter) {
    auto pieces = SplitPieces(value, delimiter);
    if (pieces.size() != count)
        Refuse(std::string(what) + " has " + std::to_string(pieces.size()) + " pieces; " +
               std::to_string(count) + " are expected.");
    return pieces;
}

std::int64_t RequireWholeNumber(std::string_view text, std::string_view what, std::int64_t low,
                                std::int64_t high) {
    const auto value = ReadWholeNumber(text);
    if (!value || *value < low || *value > high)
        Refuse(std::string(what) + " must be a whole number from " + std::to_string(low) + " to " +
               std::to_string(high) + " (found \"" + std::string(text) + "\").");
    return *value;
}

TDateTime RequireDate(std::string_view text, std::string_view what) {
    const auto date = ParseClientDate(text);
    if (!date)
        Refuse(std::string(what) + " must be a date (found \"" + std::string(text) + "\").");
    return *date;
}

std::optional<TDateTime> OptionalDate(std::string_view text, std::string_view what) {
    // Text of spaces alone counts as empty too; a lone tab does not and goes on to RequireDate.
    if (text.find_first_not_of(' ') == std::string_view::npos)
        return std::nullopt;
    return RequireDate(text, what);
}

std::string StoredDateText(std::string_view text) {
    // Text that is no date passes through unchanged rather than being refused, so a reader of the
    // stored value must expect both forms.
    if (const auto date = ParseClientDate(text))
        return IsoText(*date);
    return std::string(text);
}

std::int64_t RequirePatientId(TRpcContext& ctx, std::string_view text, std::string_view what) {
    return RequirePatientIdentifier(ctx, text, what);
}

void RequireEnrolled(TRpcContext& ctx, std::int64_t patient) {
    if (!IsEnrolled(ctx.Db(), patient))
        Refuse("The patient " + std::to_string(patient) + " is not enrolled in the anticoagulation clinic.");
}

void RequireCaller(TRpcContext& ctx, std::string_view text, std::string_view what) {
    const auto id = ReadWholeNumber(text);
    if (!id || *id != ctx.UserId())
        Refuse(std::string(what) + " must be the signed-on user (found \"" + std::string(text) + "\").");
}

bool UserExists(TDatabase& db, std::int64_t user) {
    TStatement st = db.Prepare("SELECT 1 FROM users WHERE id = ?");
    st.Bind(1, user);
    return st.Step();
}

bool UserHoldsKey(TDatabase& db, std::int64_t user, std::string_view key) {
    TStatement st = db.Prepare("SELECT 1 FROM user_keys WHERE user_id = ? AND key = ?");
    st.Bind(1, user).Bind(2, key);
    return st.Step();
}

std::string UserName(TDatabase& db, std::int64_t user) {
    TStatement st = db.Prepare("SELECT name FROM users WHERE id = ?");
    st.Bind(1, user);
    return st.Step() ? st.Text(0) : std::string();
}

std::string ClinicIdFromNumber(TDatabase& db, std::string_view number, std::int64_t patient) {
    const auto value = ReadWholeNumber(number);
    if (!value)
        return {};
    // The comparison gives 0 for the patient's clinic and 1 for the others, so ascending order
    // puts that clinic first and c.id settles the rest. With "12;A" and "12;B" both numbered 12
    // and the patient in "12;B", the keys are 1 and 0 and "12;B" is returned. The clinic on the
    // record top goes before the one on the patient's row.
    TStatement st =
        db.Prepare("SELECT c.id FROM clinics c WHERE c.number = ? ORDER BY "
                   "c.id <> COALESCE((SELECT r.clinic_id FROM record_tops r WHERE r.patient_id = ?), "
                   "(SELECT p.clinic_id FROM patients p WHERE p.id = ?), ''), c.id LIMIT 1");
    st.Bind(1, *value).Bind(2, patient).Bind(3, patient);
    return st.Step() ? st.Text(0) : std::string();
}

std::string NowText(const TRpcContext& ctx) {
    return IsoText(LocalDateTime(ctx.Now()));
}

std::chrono::year_month_day Today(const TRpcContext& ctx) {
    return LocalDate(ctx.Now());
}

void RemoveRecordText(TDatabase& db, std::int64_t patient, std::string_view kind) {
    // Finding no line of that kind is not an error.
    TStatement st = db.Prepare("DELETE FROM record_text_lines WHERE patient_id = ? AND kind = ?");
    st.Bind(1, patient).Bind(2, kind);
    st.Run();
}

} // namespace writes
