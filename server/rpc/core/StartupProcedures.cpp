// The reads of the client's start-up: patient, enrolment check, user, clinics and parameter set,
// indications, header data (HCT, INR, address, phones) and the record top.
#include "server/rpc/Dates.h"
#include "server/rpc/LockTable.h"
#include "server/rpc/Patients.h"
#include "server/rpc/Pieces.h"
#include "server/rpc/Procedure.h"
#include "server/rpc/core/CoreProcedures.h"
#include "server/store/Database.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#ifndef TAVREL_VERSION
// Stands in when the build defines no version of its own. Param answers it as the required client
// version when the settings table has no row for that.
#define TAVREL_VERSION "1.0.0"
#endif

namespace {

// The fallback is used only when the key has no row. A row holding an empty value answers empty,
// so clearing a setting is not the same as deleting it.
std::string Setting(TDatabase& db, std::string_view key, std::string_view fallback) {
    TStatement st = db.Prepare("SELECT value FROM settings WHERE key = ?");
    st.Bind(1, key);
    return st.Step() ? st.Text(0) : std::string(fallback);
}

// The version request is mapped to its own settings key; other names get the prefix "param:"
// before the lookup. A request for "X" reads the row "param:X", so a caller's name cannot reach a
// setting stored without that prefix, required_client_version included.
std::string Param(TRpcContext& ctx, const TRpcArgs& args) {
    const std::string name = args.Literal(0);
    if (name == "KDTV GUI VERSION")
        return Setting(ctx.Db(), "required_client_version", TAVREL_VERSION);
    // Any other parameter is looked up by its name; an unknown one answers empty.
    return Setting(ctx.Db(), "param:" + name, "");
}

// Tests only whether a row exists for the signed-on user. A key nobody has heard of and a key the
// user does not hold both answer "0".
std::string HasKey(TRpcContext& ctx, const TRpcArgs& args) {
    TStatement st = ctx.Db().Prepare("SELECT 1 FROM user_keys WHERE user_id = ? AND key = ?");
    st.Bind(1, ctx.UserId()).Bind(2, args.Literal(0));
    return st.Step() ? "1" : "0";
}

// The clinic following the patient: the record top's, else the patient's, else the first set up.
std::string ClinicOfPatient(TDatabase& db, std::int64_t patient) {
    // The LEFT JOIN keeps the patient's row when there is no record top; r.clinic_id is then null
    // and COALESCE moves on to the patient's own clinic. An inner join would lose that second
    // choice for patients not yet enrolled.
    TStatement st = db.Prepare("SELECT COALESCE(r.clinic_id, p.clinic_id) FROM patients p LEFT JOIN "
                               "record_tops r ON r.patient_id = p.id "
                               "WHERE p.id = ?");
    st.Bind(1, patient);
    // Three cases fall through to the first configured clinic by name: no such patient, no clinic
    // on either row, and a clinic id stored as empty text.
    if (st.Step() && !st.IsNull(0) && !st.Text(0).empty())
        return st.Text(0);
    return db.QueryText("SELECT id FROM clinics WHERE configured = 1 ORDER BY name LIMIT 1");
}

// Month, day and year, each padded to two digits: 5 March 2024 gives "03/05/24". The century is
// dropped by the remainder, so the text alone cannot tell 1924 from 2024.
std::string TwoDigitYearDate(std::chrono::year_month_day d) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02u/%02u/%02d", static_cast<unsigned>(d.month()),
                  static_cast<unsigned>(d.day()), static_cast<int>(d.year()) % 100);
    return buf;
}

// The signed-on user's notes for the patient that were created and never signed (a run that was
// killed before filing its note leaves one behind): their number and the newest one's creation
// date. Other authors' notes are theirs to settle.
std::pair<std::string, std::string> UnsignedNotesOfUser(TRpcContext& ctx, std::int64_t patient) {
    // An aggregate without GROUP BY yields one row even when no note matches, so "none" shows as a
    // count of 0 and not as a missing row. MAX is null in that case, which COALESCE turns into
    // empty text.
    TStatement st = ctx.Db().Prepare("SELECT COUNT(*), COALESCE(MAX(created_at), '') FROM notes "
                                     "WHERE patient_id = ? AND author_id = ? AND status = 'unsigned'");
    st.Bind(1, patient).Bind(2, ctx.UserId());
    if (!st.Step() || st.Int(0) == 0)
        return {"0", ""};
    return {std::to_string(st.Int(0)), DisplayDate(st.Text(1))};
}

// Pieces 11 and 12 follow the header's ten: the number of the user's unsigned notes for the
// patient and the date of the newest, so the start-up can tell him without another call.
std::string Patient(TRpcContext& ctx, const TRpcArgs& args) {
    // Three kinds of answer leave this method: empty when no patient was asked for, "0" when the
    // text is not a positive whole number or no such patient exists, and otherwise the
    // twelve-piece header. The empty test has to come first, or a start without a patient would be
    // answered like a wrong number.
    const std::string requested = args.Literal(0);
    // Without a patient the client tells the user to choose one in the desktop application.
    if (requested.empty())
        return "";
    const auto id = WholeNumber(requested);
    if (!id || *id <= 0)
        return "0";
    TStatement st = ctx.Db().Prepare("SELECT id, name, sex, dob, ssn FROM patients WHERE id = ?");
    st.Bind(1, *id);
    if (!st.Step())
        return "0";
    // The clock is read once, so the short date in piece 7 and the date number in piece 10
    // describe the same moment even when the call runs across midnight.
    const TDateTime now = LocalDateTime(ctx.Now());
    const std::int64_t timeout = ctx.Db().QueryInt("SELECT dtime FROM users WHERE id = ?", ctx.UserId(), 900);
    const auto [unsignedNotes, newestUnsigned] = UnsignedNotesOfUser(ctx, *id);
    // The position is the only thing that identifies a piece. The empty fourth one holds its
    // place, so the birth date stays piece 5, the clinic piece 8 and the time-out piece 9; a new
    // value belongs at the end.
    return JoinPieces({std::to_string(st.Int(0)), st.Text(1), st.Text(2), "", DisplayDate(st.Text(3)),
                       st.Text(4), TwoDigitYearDate(now.Date), ClinicOfPatient(ctx.Db(), *id),
                       std::to_string(timeout), ServerDateNumber(now), unsignedNotes, newestUnsigned});
}

std::string PatientCheck(TRpcContext& ctx, const TRpcArgs& args) {
    // The answers are "0" for already enrolled, "1" for may be enrolled and "99" for no clinic
    // ready to enrol into. Enrolment is tested first, so an enrolled patient still gets "0" when
    // no clinic has a letter heading.
    const std::int64_t patient = RequirePatient(ctx, args.Literal(0));
    if (IsEnrolled(ctx.Db(), patient))
        return "0";
    // A patient can be enrolled only into a clinic whose parameter set is complete.
    if (ctx.Db().QueryInt("SELECT COUNT(*) FROM clinics WHERE configured = 1 AND letter_heading <> ''", 0) ==
        0)
        return "99";
    return "1";
}

std::string Provider(TRpcContext& ctx, const TRpcArgs&) {
    TStatement st = ctx.Db().Prepare("SELECT id, name, letter_name, comment_name FROM users WHERE id = ?");
    st.Bind(1, ctx.UserId());
    if (!st.Step())
        throw ERpcRefused("The signed-on user no longer exists.");
    // The letter name and the comment name each fall back to the user's plain name on their own,
    // so a user with only one of them filled in still gets text in both pieces.
    const std::string letter = st.Text(2).empty() ? st.Text(1) : st.Text(2);
    const std::string comment = st.Text(3).empty() ? st.Text(1) : st.Text(3);
    return JoinPieces({std::to_string(st.Int(0)), letter, comment});
}

std::string Clinics(TRpcContext& ctx, const TRpcArgs&) {
    TStatement st = ctx.Db().Prepare("SELECT name, id FROM clinics WHERE configured = 1 ORDER BY name");
    std::vector<std::string> lines;
    while (st.Step())
        lines.push_back(st.Text(0) + "^" + st.Text(1));
    if (lines.empty())
        return "0";
    // The count goes in front only after the loop, when it is known. Two clinics give "2^CLINICS"
    // followed by two lines of name and id; with none, the reply is a bare "0" without that
    // heading.
    lines.insert(lines.begin(), std::to_string(lines.size()) + "^CLINICS");
    return JoinLines(lines);
}

std::string SiteParameters(TRpcContext& ctx, const TRpcArgs& args) {
    const std::string clinic = args.Literal(0);
    // A clinic can be asked for by its id or by its number. The instr test switches the number
    // match off when the text contains a semicolon: "12" may match either column, while "12;3" is
    // compared with the id alone.
    TStatement st = ctx.Db().Prepare(
        "SELECT name, number, start_note_title, clinic_note_title, discharge_note_title, phone_simple_code, "
        "subsequent_office_code, phone_complex_code, orientation_class_code, initial_office_code, "
        "consult_resolution, encounter_credit, letter_visit_code, site_address1, site_address2, "
        "site_address3, "
        "letter_signer, letter_signer_title, letter_clinic_name, clinic_phone, clinic_fax, letter_heading, "
        "default_pill_strength, draw_time_mode, toll_free_phone, face_to_face_location, phone_location, "
        "no_credit_location, inr_order_item, cbc_order_item, line3_piece3, line3_piece4, encounter_code, "
        "consult_service, letter_template_folder, auto_primary_code, auto_primary_text, icd10, "
        "auto_secondary_code, auto_secondary_text "
        "FROM clinics WHERE configured = 1 AND (id = ? OR (instr(?, ';') = 0 AND CAST(number AS TEXT) = ?))");
    // The query has three separate placeholders for the same text, so it is bound three times.
    st.Bind(1, clinic).Bind(2, clinic).Bind(3, clinic);
    // A clinic that is unknown or not set up answers with the empty parameter record.
    if (clinic.empty() || !st.Step())
        return JoinLines({std::string(17, '^'), "", "", ""});
    // Column numbers count from 0 in the order of the SELECT list, 0 to 39. Inserting a column
    // anywhere but at the end shifts the numbers used in the four lines below.
    auto t = [&st](int column) { return st.Text(column); };
    // Eighteen pieces, of which the third and the fifteenth are empty. The answer for an unknown
    // clinic has the same width: 17 carets separate 18 empty pieces.
    const std::string line1 = JoinPieces({t(0), t(1), "", t(2), t(3), t(4), t(5), t(6), t(7), t(8), t(9),
                                          t(10), t(11), t(12), "", t(13), t(14), t(15)});
    // Clinic phone and fax share the fourth piece, split by "|". The bar is written even when both
    // are empty, so that piece is never quite blank.
    const std::string line2 =
        JoinPieces({t(16), t(17), t(18), t(19) + "|" + t(20), t(21), t(22), t(23), t(24)});
    // The first piece packs three locations and the second two order items, again split by "|".
    // The empty seventh piece keeps the template folder at piece 8.
    const std::string line3 = JoinPieces({t(25) + "|" + t(26) + "|" + t(27), t(28) + "|" + t(29), t(30),
                                          t(31), t(32), t(33), "", t(34), t(35), t(36), t(37)});
    const std::string line4 = JoinPieces({t(38), t(39)});
    return JoinLines({line1, line2, line3, line4});
}

std::string Indications(TRpcContext& ctx, const TRpcArgs&) {
    TStatement st = ctx.Db().Prepare("SELECT name, code FROM indications ORDER BY sort_order, name");
    std::vector<std::string> lines;
    while (st.Step())
        lines.push_back(st.Text(0) + "^" + st.Text(1));
    // Unlike the clinic list, this one has no counting line in front: a non-empty reply starts
    // directly with the first indication.
    if (lines.empty())
        return "0";
    return JoinLines(lines);
}

std::string AppointmentMatch(TRpcContext& ctx, const TRpcArgs& args) {
    const std::int64_t patient = RequirePatient(ctx, args.Literal(0));
    const std::string clinic = args.Literal(1);
    const TDateTime now = LocalDateTime(ctx.Now());
    TStatement st = ctx.Db().Prepare(
        "SELECT scheduled FROM appointments WHERE patient_id = ? AND clinic_id = ? AND status = 'scheduled' "
        "AND substr(scheduled, 1, 10) = ? ORDER BY scheduled LIMIT 1");
    // The first ten characters of the stored time are compared with today's ISO date, so
    // "2024-03-05" matches an appointment at any hour of that day. The ordering then picks the
    // earliest one, even if its hour has already passed.
    st.Bind(1, patient).Bind(2, clinic).Bind(3, IsoDate(now.Date));
    if (st.Step()) {
        // An appointment that cannot be parsed or carries no time of day is passed over, and the
        // current time is answered as if there were none. The reply does not tell the caller which
        // of the two it got.
        if (auto scheduled = ParseIso(st.Text(0)); scheduled && scheduled->HasTime())
            return ServerDateNumber(*scheduled);
    }
    return ServerDateNumber(now);
}

std::string LastHct(TRpcContext& ctx, const TRpcArgs& args) {
    const std::int64_t patient = RequirePatient(ctx, args.Literal(0));
    // Hematocrit and hemoglobin compete for the one row, and the later result wins whichever test
    // it is. With equal times the higher id decides, which keeps the answer repeatable.
    TStatement st = ctx.Db().Prepare(
        "SELECT value, taken_at, test_name, test FROM labs WHERE patient_id = ? AND test IN ('HCT', 'HGB') "
        "ORDER BY taken_at DESC, id DESC LIMIT 1");
    st.Bind(1, patient);
    if (!st.Step())
        return "";
    // A result stored without a test name is labelled from its test code, so the reader can still
    // tell which of the two tests the value belongs to.
    const std::string name =
        st.Text(2).empty() ? (st.Text(3) == "HGB" ? "HEMOGLOBIN" : "HEMATOCRIT") : st.Text(2);
    // Keeps only the date part of the time stamp. A start position of 0 is valid for substr even
    // on empty text, so a short value does not throw.
    return JoinPieces({st.Text(0), DisplayDate(st.Text(1).substr(0, 10)), name});
}

std::string LocalInrs(TRpcContext& ctx, const TRpcArgs& args) {
    const std::int64_t patient = RequirePatient(ctx, args.Literal(0));
    TStatement st = ctx.Db().Prepare(
        "SELECT value, taken_at FROM labs WHERE patient_id = ? AND test = 'INR' AND source = 'local' "
        "ORDER BY taken_at DESC, id DESC");
    st.Bind(1, patient);
    // value ^ ^ date ^ chart day number, one line a result, written as it goes (a long history has
    // tens of thousands).
    std::string reply;
    while (st.Step()) {
        // A result whose time cannot be parsed is left out whole, since two of its pieces are
        // computed from that time.
        const auto taken = ParseIso(st.Text(1));
        if (!taken)
            continue;
        // The separator goes before a line, and only once something has been written. Skipped rows
        // therefore leave no blank line, not even when the first row is the one skipped, and the
        // reply has no trailing line break.
        if (!reply.empty())
            reply += "\r\n";
        reply += st.Text(0);
        reply += "^^";
        reply += ShortDate(taken->Date);
        reply += '^';
        reply += NumberText(ChartDayNumber(*taken));
    }
    return reply;
}

std::string Address(TRpcContext& ctx, const TRpcArgs& args) {
    const std::int64_t patient = RequirePatient(ctx, args.Literal(0));
    TStatement st = ctx.Db().Prepare("SELECT street1, street2, street3, city, state, zip, bad_address, "
                                     "temp_address FROM patients WHERE id = ?");
    st.Bind(1, patient);
    st.Step();
    // The last two pieces are flags in different forms: piece 7 is "1" or "0", while piece 8 is
    // either the fixed text ".121" or empty.
    return JoinPieces({st.Text(0), st.Text(1), st.Text(2), st.Text(3), st.Text(4), st.Text(5),
                       st.Int(6) != 0 ? "1" : "0", st.Int(7) != 0 ? ".121" : ""});
}

std::string Phones(TRpcContext& ctx, const TRpcArgs& args) {
    const std::int64_t patient = RequirePatient(ctx, args.Literal(0));
    TStatement st = ctx.Db().Prepare("SELECT home_phone, work_phone FROM patients WHERE id = ?");
    st.Bind(1, patient);
    st.Step();
    return JoinPieces({st.Text(0), st.Text(1)});
}

// A text line of the record top: an unused first piece, then the text's lines as pieces.
std::string TextLine(const std::string& first, const std::vector<std::string>& lines) {
    // Each text brings its own caret: first "1" with the texts "a" and "b" gives "1^a^b". Without
    // texts the first piece stands alone, so an empty first piece gives an empty line.
    std::string line = first;
    for (const auto& text : lines)
        line += "^" + text;
    return line;
}

std::string RecordTop(TRpcContext& ctx, const TRpcArgs& args) {
    const std::int64_t patient = RequirePatient(ctx, args.Literal(0));
    TDatabase& db = ctx.Db();

    // "0" means that nothing stands in this session's way: the lock is free or this session holds
    // it. The test is on the session and not the user, so the same user's second session sees "1|"
    // and the holder's name.
    std::string lock = "0";
    if (auto holder = ctx.Locks().Holder(patient); holder && holder->SessionId != ctx.SessionId())
        lock = "1|" + holder->UserName;

    TStatement st = db.Prepare(
        "SELECT goal, indication, indication_code, next_draw, start_date, stop_date, duration, "
        "signed_agreement, "
        "orientation_date, complexity, message_permission, morning_meds, record_status, fee_basis, "
        "fee_basis_expires, standing_order_expires, reminder_date, no_draw_days, bridging_eligible "
        "FROM record_tops WHERE patient_id = ?");
    st.Bind(1, patient);
    if (!st.Step()) {
        // Not enrolled: six lines of empty pieces, the lock still reported.
        std::vector<std::string> top(21);
        // The 21 pieces and the lock at index 18 match the full record built further down, so a
        // reader finds the lock in the same place whether or not the patient is enrolled.
        top[0] = std::to_string(patient);
        top[18] = lock;
        return JoinLines({"", "", "", JoinPieces(top), "", "0"});
    }
    auto t = [&st](int column) { return st.Text(column); };
    // Name and code are joined by "=", which is left out only when both are empty. A name without
    // a code gives the name followed by a bare "=".
    const std::string indication = t(1).empty() && t(2).empty() ? std::string() : t(1) + "=" + t(2);
    // From index 3 to 14 the piece index equals the column number. The empty piece at index 15
    // breaks that: column 15 lands at 16, column 16 at 17, and column 17 at 20, after the lock and
    // another empty piece.
    const std::vector<std::string> top{std::to_string(patient),
                                       t(0),
                                       indication,
                                       DisplayDateTime(t(3)),
                                       DisplayDate(t(4)),
                                       DisplayDate(t(5)),
                                       t(6),
                                       t(7),
                                       DisplayDate(t(8)),
                                       std::to_string(st.Int(9)),
                                       std::to_string(st.Int(10)),
                                       std::to_string(st.Int(11)),
                                       t(12),
                                       std::to_string(st.Int(13)),
                                       DisplayDate(t(14)),
                                       "",
                                       DisplayDate(t(15)),
                                       DisplayDate(t(16)),
                                       lock,
                                       "",
                                       t(17)};
    const bool bridging = st.Int(18) != 0;
    // The order of the six lines is fixed: special, risks, people, the record's pieces, reminder,
    // bridging. Only the last uses its first piece, for the bridging flag; the answer for a
    // patient not enrolled puts "0" there.
    return JoinLines({TextLine("", RecordTextLines(db, patient, "special")),
                      TextLine("", RecordTextLines(db, patient, "risks")),
                      TextLine("", RecordTextLines(db, patient, "people")), JoinPieces(top),
                      TextLine("", RecordTextLines(db, patient, "reminder")),
                      TextLine(bridging ? "1" : "0", RecordTextLines(db, patient, "bridging"))});
}

// "KDTV1 GETPT": the patients whose record is locked now, by name: the records the unlock tool
// can release. A lock lives no longer than the session that holds it, so the list is as long as
// the charts open at the moment, never the whole clinic.
std::string PatientList(TRpcContext& ctx, const TRpcArgs&) {
    TStatement st = ctx.Db().Prepare("SELECT name, ssn FROM patients WHERE id = ?");
    std::vector<std::pair<std::string, std::string>> byName; // name, line
    for (const std::int64_t patient : ctx.Locks().LockedPatients()) {
        // One statement serves all the patients. Resetting at the top of the loop also covers the
        // turn after a skipped patient, which leaves through continue.
        st.Reset();
        st.Bind(1, patient);
        if (!st.Step())
            continue;
        const std::string name = st.Text(0);
        const std::string ssn = st.Text(1);
        // Only the last four characters of the number go out: "123456789" becomes "6789". A text
        // shorter than four is sent whole, because the subtraction would wrap round below zero.
        byName.emplace_back(name, JoinPieces({std::to_string(patient), name,
                                              ssn.size() >= 4 ? ssn.substr(ssn.size() - 4) : ssn}));
    }
    // Sorting looks at the name alone and is stable, so patients with the same name stay in the
    // order in which the lock table listed them.
    std::stable_sort(byName.begin(), byName.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> lines;
    // The reference is not const so that the finished line can be moved out instead of copied;
    // byName is not read again afterwards.
    for (auto& [name, line] : byName)
        lines.push_back(std::move(line));
    return JoinLines(lines);
}

} // namespace

// These entries pass no access level, so they get whatever Add applies by default. A read that
// must be open before sign-on would have to name its level, as the keep-alive entry of the broker
// procedures does.
void RegisterStartupProcedures(TProcedureTable& table) {
    table.Add("KDWU PARAM", &Param);
    table.Add("KDWU HASKEY", &HasKey);
    table.Add("KDTV PATIENT", &Patient);
    table.Add("KDTV1 PTCHECK", &PatientCheck);
    table.Add("KDTV PROVIDER", &Provider);
    table.Add("KDTVSET GETCLINS", &Clinics);
    table.Add("KDTVSET GET", &SiteParameters);
    table.Add("KDTVSET INDICS", &Indications);
    table.Add("KDTV APPTMTCH", &AppointmentMatch);
    table.Add("KDTV HCT", &LastHct);
    table.Add("KDTV INR", &LocalInrs);
    table.Add("KDTV3 PTADR", &Address);
    table.Add("KDTV3 PTFONE", &Phones);
    table.Add("KDTV1 ACDATA", &RecordTop);
    table.Add("KDTV1 GETPT", &PatientList);
}
