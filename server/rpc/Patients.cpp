/*
 * Checks that an argument names a stored patient, reads and rewrites the free text lines of a
 * record, and formats stored dates for the client. The two Require functions throw a refusal
 * instead of returning a failure value, so an identifier they return is positive and was found in
 * the patients table. The date functions rely on ParseIso and hand back text it cannot read as it
 * stands.
 */
#include "server/rpc/Patients.h"

#include "server/rpc/Dates.h"
#include "server/rpc/Pieces.h"
#include "server/rpc/Procedure.h"
#include "server/store/Database.h"

std::int64_t RequirePatient(TRpcContext& ctx, std::string_view argument) {
    // Only the first "^"-piece counts: "12^x" names patient 12. Blanks are not trimmed here,
    // unlike in RequirePatientIdentifier.
    const auto id = WholeNumber(Piece(argument, 1));
    if (!id || *id <= 0)
        throw ERpcRefused("A patient identifier must be a positive whole number.");
    TStatement st = ctx.Db().Prepare("SELECT 1 FROM patients WHERE id = ?");
    st.Bind(1, *id);
    if (!st.Step())
        throw ERpcRefused("There is no patient " + std::to_string(*id) + ".");
    return *id;
}

std::int64_t RequirePatientIdentifier(TRpcContext& ctx, std::string_view text, std::string_view what) {
    const auto id = WholeNumber(TrimBlanks(text));
    if (!id || *id <= 0)
        throw ERpcRefused("The " + std::string(what) + " identifier must be a whole number (found \"" +
                          std::string(text.substr(0, 40)) + "\").");
    TStatement st = ctx.Db().Prepare("SELECT 1 FROM patients WHERE id = ?");
    st.Bind(1, *id);
    if (!st.Step())
        throw ERpcRefused("There is no patient with the identifier " + std::to_string(*id) + ".");
    return *id;
}

bool IsEnrolled(TDatabase& db, std::int64_t patient) {
    TStatement st = db.Prepare("SELECT 1 FROM record_tops WHERE patient_id = ?");
    st.Bind(1, patient);
    return st.Step();
}

std::vector<std::string> RecordTextLines(TDatabase& db, std::int64_t patient, std::string_view kind) {
    TStatement st =
        db.Prepare("SELECT text FROM record_text_lines WHERE patient_id = ? AND kind = ? ORDER BY line_no");
    st.Bind(1, patient).Bind(2, kind);
    std::vector<std::string> lines;
    while (st.Step())
        lines.push_back(st.Text(0));
    return lines;
}

// Opens no transaction itself, so the caller's must span the delete and the inserts; otherwise a
// failure between them loses the old text. An empty list just removes the lines.
void ReplaceRecordTextLines(TDatabase& db, std::int64_t patient, std::string_view kind,
                            const std::vector<std::string>& lines) {
    TStatement del = db.Prepare("DELETE FROM record_text_lines WHERE patient_id = ? AND kind = ?");
    del.Bind(1, patient).Bind(2, kind);
    del.Run();
    TStatement ins =
        db.Prepare("INSERT INTO record_text_lines(patient_id, kind, line_no, text) VALUES(?, ?, ?, ?)");
    // One prepared insert is reset and bound again for each line. Numbers start at 1 and give
    // RecordTextLines its order.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        ins.Reset();
        ins.Bind(1, patient).Bind(2, kind).Bind(3, static_cast<std::int64_t>(i + 1)).Bind(4, lines[i]);
        ins.Run();
    }
}

std::string DisplayDate(std::string_view stored) {
    const auto dt = ParseIso(stored);
    return dt ? ShortDate(dt->Date) : std::string(stored);
}

std::string DisplayDateTime(std::string_view stored) {
    const auto dt = ParseIso(stored);
    if (!dt)
        return std::string(stored);
    std::string text = ShortDate(dt->Date);
    // Midnight, 0 minutes, is shown as a date alone.
    if (dt->HasTime() && dt->Minutes > 0) {
        const int h = dt->Minutes / 60, m = dt->Minutes % 60;
        char buf[16];
        // Hours 0 and 12 both print as 12: 870 minutes give " 2:30 PM", 5 minutes give " 12:05
        // AM".
        std::snprintf(buf, sizeof buf, " %d:%02d %s", h % 12 == 0 ? 12 : h % 12, m, h < 12 ? "AM" : "PM");
        text += buf;
    }
    return text;
}
