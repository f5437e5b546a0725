// Flowsheet entries: the visit save "KDTV1 COMPTEST" (complete or in progress), the correction or
// deletion of a past entry "KDTV1 LOG", and a complication report filed alone "KDTV3 COMPENT".
#include "server/rpc/writes/WriteGroups.h"

#include "server/rpc/writes/WriteSupport.h"
#include "server/store/Database.h"

namespace {

using namespace writes;

// Pieces of the flowsheet entry line, counted from 1.
enum TEntryPiece : std::size_t {
    kEntryDate = 1,
    kEntryInr = 3,
    kEntryLocation = 4,
    kEntryPillStrength = 5,
    kEntryWeeklyDose = 6,
    kEntrySchedule = 7,
    kEntryNotice = 8,
    kEntryVisitDateTime = 9,
    kEntryUser = 10,
    kEntryIndication = 11,
    kEntryGoal = 12,
    kEntryTiming = 13,
    kEntryPieces = 13
};

constexpr std::int64_t kMaxLines = 100000;

bool IsClinicLab(const std::string& location) {
    return location == "KWMC" || location == "PKWMC";
}

struct TComplication {
    std::int64_t Code = 0;
    std::string Date; // ISO
    std::string Text;
};

// "code|date^text": the code is the sum of the complication bits, the text the "^"-list of them.
std::optional<TComplication> ParseComplication(const std::string& field, std::string_view what) {
    if (field.empty())
        return std::nullopt;
    const auto caret = field.find('^');
    const std::string head = field.substr(0, caret);
    const auto parts = RequirePieces(head, 2, std::string(what) + " (code|date)", '|');
    TComplication c;
    c.Code = RequireWholeNumber(parts[0], std::string(what) + ": the code", 1, 999);
    c.Date = IsoDate(RequireDate(parts[1], std::string(what) + ": the date").Date);
    c.Text = caret == std::string::npos ? std::string() : field.substr(caret + 1);
    return c;
}

void InsertLines(TDatabase& db, std::string_view table, std::int64_t entry,
                 const std::vector<std::string>& lines) {
    // The two line tables share their layout; the name is one of two fixed texts, never input.
    const std::string sql = "INSERT INTO " + std::string(table) + "(entry_id, line_no, text) VALUES(?, ?, ?)";
    TStatement st = db.Prepare(sql);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        st.Reset();
        st.Bind(1, entry).Bind(2, static_cast<std::int64_t>(i + 1)).Bind(3, lines[i]);
        st.Run();
    }
}

void DeleteEntryRows(TDatabase& db, std::string_view sql, std::int64_t entry) {
    TStatement st = db.Prepare(sql);
    st.Bind(1, entry);
    st.Run();
}

// Records a lab result of the entry, unless the same result of that day is on file already (the
// clinic's own laboratory reports its INRs itself; the entry then only refers to them).
void RecordLab(TDatabase& db, std::int64_t patient, std::int64_t entry, std::string_view test,
               const std::string& value, const std::string& takenAt, const std::string& location) {
    if (value.empty())
        return;
    TStatement seen = db.Prepare(
        "SELECT 1 FROM labs WHERE patient_id = ? AND test = ? AND value = ? AND substr(taken_at, 1, 10) = ?");
    seen.Bind(1, patient).Bind(2, test).Bind(3, value).Bind(4, takenAt.substr(0, 10));
    if (seen.Step())
        return;
    TStatement st = db.Prepare(
        "INSERT INTO labs(patient_id, test, test_name, value, taken_at, source, location, entry_id) "
        "VALUES(?, ?, ?, ?, ?, ?, ?, ?)");
    st.Bind(1, patient)
        .Bind(2, test)
        .Bind(3, test == "INR" ? "INR" : "HEMATOCRIT")
        .Bind(4, value)
        .Bind(5, takenAt);
    st.Bind(6, IsClinicLab(location) ? "local" : "outside").Bind(7, location).Bind(8, entry);
    st.Run();
}

// A completed visit keeps its appointment: the latest one due by today is kept (or missed, for a
// missed-appointment entry) and earlier unkept ones count as missed. The record top's next draw,
// saved just before, becomes the one scheduled appointment after it.
void ScheduleFromVisit(TRpcContext& ctx, std::int64_t patient, std::int64_t entry, std::int64_t timing,
                       const std::string& clinicId) {
    TDatabase& db = ctx.Db();
    const std::string today = IsoDate(Today(ctx));
    std::int64_t latest = 0;
    {
        TStatement st =
            db.Prepare("SELECT id FROM appointments WHERE patient_id = ? AND status = 'scheduled' "
                       "AND substr(scheduled, 1, 10) <= ? ORDER BY scheduled DESC, id DESC LIMIT 1");
        st.Bind(1, patient).Bind(2, today);
        if (st.Step())
            latest = st.Int(0);
    }
    if (latest != 0) {
        TStatement kept = db.Prepare("UPDATE appointments SET status = ?, entry_id = ? WHERE id = ?");
        kept.Bind(1, timing == 3 ? "missed" : "kept").Bind(2, entry).Bind(3, latest);
        kept.Run();
        TStatement earlier = db.Prepare(
            "UPDATE appointments SET status = 'missed' WHERE patient_id = ? AND status = 'scheduled' "
            "AND substr(scheduled, 1, 10) <= ?");
        earlier.Bind(1, patient).Bind(2, today);
        earlier.Run();
    }

    const std::string nextDraw =
        db.QueryText("SELECT next_draw FROM record_tops WHERE patient_id = ?", std::to_string(patient));
    TStatement others = db.Prepare(
        "UPDATE appointments SET status = 'cancelled' WHERE patient_id = ? AND status = 'scheduled' "
        "AND substr(scheduled, 1, 10) >= ? AND scheduled <> ?");
    others.Bind(1, patient).Bind(2, today).Bind(3, nextDraw);
    others.Run();
    if (nextDraw.empty() || nextDraw.substr(0, 10) < today)
        return;
    TStatement same = db.Prepare(
        "SELECT 1 FROM appointments WHERE patient_id = ? AND status = 'scheduled' AND scheduled = ?");
    same.Bind(1, patient).Bind(2, nextDraw);
    if (same.Step())
        return;
    TStatement add = db.Prepare(
        "INSERT INTO appointments(patient_id, clinic_id, scheduled, status) VALUES(?, ?, ?, 'scheduled')");
    add.Bind(1, patient);
    if (clinicId.empty())
        add.BindNull(2);
    else
        add.Bind(2, clinicId);
    add.Bind(3, nextDraw);
    add.Run();
}

// A visit save as the client sends it, read and checked before anything is stored.
struct TVisitSaveRequest {
    std::int64_t Patient = 0;
    std::string Mode;               // "SAVE" or "TEMPSAVE"
    std::vector<std::string> Entry; // the pieces of the entry line
    const std::string& Piece(std::size_t n) const { return Entry[n - 1]; }
    TDateTime EntryDate;
    std::string LabName, LabPhone, LabFax;
    std::int64_t Timing = 0;
    std::string NoDrawDays;
    std::string ClinicId; // empty: the record top's clinic
    std::string Hct, HctDate, HctLocation;
    std::optional<TComplication> Complication;
    std::vector<std::string> Comments, Instructions;
};

// `count` lines of the list from item `first` on.
std::vector<std::string> ListLines(const TNumberedList& list, std::size_t first, std::size_t count) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < count; ++i)
        lines.push_back(list.At(first + i));
    return lines;
}

// Item 0 the patient, 1 the entry line, 2 the mode, 3 the draw line, 4 the complication, then the
// count of comment lines and the lines, then the count of patient instructions and the lines.
TVisitSaveRequest ParseVisitSave(TRpcContext& ctx, const TRpcArgs& args) {
    const TNumberedList list(args, 0, "The flowsheet save list");
    TVisitSaveRequest v;
    v.Patient = RequirePatientId(ctx, list.At(0));
    v.Entry = RequirePieces(list.At(1), kEntryPieces, "The flowsheet entry line (item 1)");
    v.Mode = list.At(2);
    if (v.Mode != "SAVE" && v.Mode != "TEMPSAVE")
        Refuse("The save mode (item 2) must be \"SAVE\" or \"TEMPSAVE\" (found \"" + v.Mode + "\").");
    const auto draw = RequirePieces(list.At(3), 4, "The draw line (item 3)");
    v.Complication = ParseComplication(list.At(4), "The complication field (item 4)");
    const auto n = static_cast<std::size_t>(
        RequireWholeNumber(list.At(5), "The number of comment lines (item 5)", 0, kMaxLines));
    v.Comments = ListLines(list, 6, n);
    const std::size_t countItem = 6 + n;
    const auto m = static_cast<std::size_t>(RequireWholeNumber(
        list.At(countItem), "The number of patient instructions (item " + std::to_string(countItem) + ")", 0,
        kMaxLines));
    v.Instructions = ListLines(list, countItem + 1, m);
    if (list.Size() != countItem + 1 + m)
        Refuse("The flowsheet save list has " + std::to_string(list.Size()) +
               " items, but its counts account for " + std::to_string(countItem + 1 + m) + ".");

    v.EntryDate = RequireDate(v.Piece(kEntryDate), "The entry date (piece 1 of the entry line)");
    const auto location = SplitPieces(v.Piece(kEntryLocation), '|');
    if (location.size() > 3)
        Refuse("The lab location (piece 4 of the entry line) has more than three \"|\"-parts.");
    v.LabName = location[0].empty() ? "KWMC" : location[0];
    v.LabPhone = location.size() > 1 ? location[1] : std::string();
    v.LabFax = location.size() > 2 ? location[2] : std::string();
    if (!v.Piece(kEntrySchedule).empty())
        RequirePieces(v.Piece(kEntrySchedule), 7, "The weekly schedule (piece 7 of the entry line)", '|');
    if (!v.Piece(kEntryVisitDateTime).empty() && !ParseServerDateNumber(v.Piece(kEntryVisitDateTime)))
        Refuse("The visit date/time (piece 9 of the entry line) must be a server date number (found \"" +
               v.Piece(kEntryVisitDateTime) + "\").");
    if (!v.Piece(kEntryUser).empty())
        RequireCaller(ctx, v.Piece(kEntryUser), "The user (piece 10 of the entry line)");
    v.Timing =
        RequireWholeNumber(v.Piece(kEntryTiming), "The visit timing code (piece 13 of the entry line)", 0, 3);

    v.NoDrawDays = draw[0];
    if (v.NoDrawDays.find_first_not_of("12345") != std::string::npos)
        Refuse("The no-draw days (piece 1 of the draw line) may hold only the digits 1 to 5 (found \"" +
               v.NoDrawDays + "\").");
    if (!draw[1].empty()) {
        v.ClinicId = ClinicIdFromNumber(ctx.Db(), draw[1], v.Patient);
        if (v.ClinicId.empty())
            Refuse("There is no clinic with the number \"" + draw[1] + "\" (piece 2 of the draw line).");
    }
    if (!draw[3].empty()) {
        const auto parts = RequirePieces(draw[3], 3, "The HCT part of the draw line", '|');
        v.Hct = parts[0];
        v.HctDate = IsoDate(RequireDate(parts[1], "The HCT draw date").Date);
        v.HctLocation = parts[2];
    }
    RequireEnrolled(ctx, v.Patient);
    return v;
}

// The entry a temporary save left in progress, which the next save completes (or saves again) in
// place; 0 when there is none.
std::int64_t EntryInProgress(TDatabase& db, std::int64_t patient) {
    TStatement st = db.Prepare("SELECT id FROM flowsheet_entries WHERE patient_id = ? AND status = "
                               "'TEMPSAVE' ORDER BY id DESC LIMIT 1");
    st.Bind(1, patient);
    return st.Step() ? st.Int(0) : 0;
}

// Writes the entry row (new, or over the one in progress, whose lines and results go) and returns
// its identifier.
std::int64_t StoreEntryRow(TRpcContext& ctx, const TVisitSaveRequest& v, std::int64_t entryId,
                           const std::string& clinicId, const std::string& now) {
    TDatabase& db = ctx.Db();
    const std::int64_t complexity =
        db.QueryInt("SELECT complexity FROM record_tops WHERE patient_id = ?", v.Patient);
    const char* kEntryColumns =
        "inr_date = ?1, inr_value = ?2, lab_location = ?3, lab_phone = ?4, lab_fax = ?5, pill_strength = ?6, "
        "weekly_dose = ?7, schedule = ?8, notice = ?9, visit_datetime = ?10, entered_by = ?11, indication = "
        "?12, "
        "goal = ?13, timing_code = ?14, complexity = ?15, status = ?16, clinic_id = ?17, hct = ?18, "
        "updated_at = ?19";
    TStatement st =
        entryId != 0
            ? db.Prepare(std::string("UPDATE flowsheet_entries SET ") + kEntryColumns + " WHERE id = ?20")
            : db.Prepare("INSERT INTO flowsheet_entries(inr_date, inr_value, lab_location, lab_phone, "
                         "lab_fax, pill_strength, "
                         "weekly_dose, schedule, notice, visit_datetime, entered_by, indication, goal, "
                         "timing_code, complexity, "
                         "status, clinic_id, hct, updated_at, created_at, patient_id) "
                         "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, "
                         "?18, ?19, ?19, ?21)");
    st.Bind(1, IsoDate(v.EntryDate.Date)).Bind(2, v.Piece(kEntryInr)).Bind(3, v.LabName);
    st.Bind(4, v.LabPhone).Bind(5, v.LabFax);
    st.Bind(6, v.Piece(kEntryPillStrength))
        .Bind(7, v.Piece(kEntryWeeklyDose))
        .Bind(8, v.Piece(kEntrySchedule));
    st.Bind(9, v.Piece(kEntryNotice)).Bind(10, v.Piece(kEntryVisitDateTime)).Bind(11, ctx.UserId());
    st.Bind(12, v.Piece(kEntryIndication)).Bind(13, v.Piece(kEntryGoal)).Bind(14, std::to_string(v.Timing));
    st.Bind(15, complexity).Bind(16, v.Mode == "SAVE" ? "COMPLETE" : "TEMPSAVE");
    if (clinicId.empty())
        st.BindNull(17);
    else
        st.Bind(17, clinicId);
    st.Bind(18, v.Hct).Bind(19, now);
    if (entryId != 0) {
        st.Bind(20, entryId);
        st.Run();
        DeleteEntryRows(db, "DELETE FROM flowsheet_comment_lines WHERE entry_id = ?", entryId);
        DeleteEntryRows(db, "DELETE FROM patient_instruction_lines WHERE entry_id = ?", entryId);
        DeleteEntryRows(db, "DELETE FROM complications WHERE entry_id = ?", entryId);
        DeleteEntryRows(db, "DELETE FROM labs WHERE entry_id = ?", entryId);
        return entryId;
    }
    st.Bind(21, v.Patient);
    st.Run();
    return db.LastInsertId();
}

// The comment lines, patient instructions, complication and lab results of the entry.
void StoreEntryDetails(TRpcContext& ctx, const TVisitSaveRequest& v, std::int64_t entryId,
                       const std::string& now) {
    TDatabase& db = ctx.Db();
    InsertLines(db, "flowsheet_comment_lines", entryId, v.Comments);
    InsertLines(db, "patient_instruction_lines", entryId, v.Instructions);
    if (v.Complication) {
        TStatement c = db.Prepare("INSERT INTO complications(patient_id, entry_id, code, event_date, "
                                  "description, created_by, created_at) "
                                  "VALUES(?, ?, ?, ?, ?, ?, ?)");
        c.Bind(1, v.Patient).Bind(2, entryId).Bind(3, v.Complication->Code).Bind(4, v.Complication->Date);
        c.Bind(5, v.Complication->Text).Bind(6, ctx.UserId()).Bind(7, now);
        c.Run();
    }
    RecordLab(db, v.Patient, entryId, "INR", v.Piece(kEntryInr), IsoDate(v.EntryDate.Date), v.LabName);
    RecordLab(db, v.Patient, entryId, "HCT", v.Hct, v.HctDate,
              v.HctLocation.empty() ? v.LabName : v.HctLocation);
}

// The record top remembers a visit in progress and the no-draw days.
void StoreRecordTopAfterSave(TRpcContext& ctx, const TVisitSaveRequest& v, const std::string& now) {
    TStatement top = ctx.Db().Prepare("UPDATE record_tops SET record_status = ?, no_draw_days = ?, "
                                      "updated_by = ?, updated_at = ? WHERE patient_id = ?");
    top.Bind(1, v.Mode == "TEMPSAVE" ? "TEMPSAVE" : "").Bind(2, v.NoDrawDays).Bind(3, ctx.UserId());
    top.Bind(4, now).Bind(5, v.Patient);
    top.Run();
}

// The entry an earlier save of this same visit (patient and visit date/time) stored: a second
// press of the button, or a try after a failure later in the completion, is saved over it instead
// of adding a second entry for one visit. 0 when there is none (or the visit is not named).
std::int64_t EntryOfVisit(TDatabase& db, std::int64_t patient, const std::string& visitDateTime) {
    if (visitDateTime.empty())
        return 0;
    TStatement st = db.Prepare("SELECT id FROM flowsheet_entries WHERE patient_id = ? AND visit_datetime = ? "
                               "ORDER BY id DESC LIMIT 1");
    st.Bind(1, patient).Bind(2, visitDateTime);
    return st.Step() ? st.Int(0) : 0;
}

std::int64_t StoreVisitSave(TRpcContext& ctx, const TVisitSaveRequest& v, std::int64_t repeatOf) {
    TDatabase& db = ctx.Db();
    const std::string now = NowText(ctx);
    // The entry belongs to the clinic of the draw line, or else to the record top's.
    const std::string clinicId = !v.ClinicId.empty()
                                     ? v.ClinicId
                                     : db.QueryText("SELECT clinic_id FROM record_tops WHERE patient_id = ?",
                                                    std::to_string(v.Patient));
    const std::int64_t entryId =
        StoreEntryRow(ctx, v, repeatOf != 0 ? repeatOf : EntryInProgress(db, v.Patient), clinicId, now);
    StoreEntryDetails(ctx, v, entryId, now);
    StoreRecordTopAfterSave(ctx, v, now);
    if (v.Mode == "SAVE")
        ScheduleFromVisit(ctx, v.Patient, entryId, v.Timing, clinicId);
    return entryId;
}

std::string SaveVisit(TRpcContext& ctx, const TRpcArgs& args) {
    const TVisitSaveRequest visit = ParseVisitSave(ctx, args);
    const std::int64_t repeatOf = EntryOfVisit(ctx.Db(), visit.Patient, visit.Piece(kEntryVisitDateTime));
    const std::int64_t entryId = StoreVisitSave(ctx, visit, repeatOf);
    ctx.Audit("KDTV1 COMPTEST", visit.Patient,
              "entry " + std::to_string(entryId) + " " + visit.Mode +
                  (repeatOf != 0 ? " (repeat of the visit's save)" : ""));
    return std::to_string(entryId);
}

std::string CorrectEntry(TRpcContext& ctx, const TRpcArgs& args) {
    const TNumberedList list(args, 0, "The flowsheet correction list");
    const std::int64_t patient = RequirePatientId(ctx, list.At(0));
    const auto entryId = ReadWholeNumber(list.At(1));
    if (!entryId)
        Refuse("The entry identifier (item 1) must be a whole number (found \"" + list.At(1) + "\").");
    const TDateTime date = RequireDate(list.At(2), "The entry date (item 2)");
    const std::string& inr = list.At(3);
    const std::string& notice = list.At(4);
    const std::string& dose = list.At(5);
    RequireCaller(ctx, list.At(6), "The user (item 6)");
    const auto n = static_cast<std::size_t>(
        RequireWholeNumber(list.At(7), "The number of comment lines (item 7)", 0, kMaxLines));
    std::vector<std::string> comments;
    for (std::size_t i = 0; i < n; ++i)
        comments.push_back(list.At(8 + i));
    if (list.Size() != 8 + n)
        Refuse("The flowsheet correction list has " + std::to_string(list.Size()) +
               " items, but its count accounts for " + std::to_string(8 + n) + ".");
    const std::string removeComplications = args.Literal(1);
    if (!removeComplications.empty() && removeComplications != "0")
        Refuse("The second parameter must be \"0\" (remove the complications) or empty (found \"" +
               removeComplications + "\").");

    TDatabase& db = ctx.Db();
    {
        TStatement st = db.Prepare("SELECT patient_id FROM flowsheet_entries WHERE id = ?");
        st.Bind(1, *entryId);
        if (!st.Step() || st.Int(0) != patient)
            Refuse("The patient has no flowsheet entry " + std::to_string(*entryId) + ".");
    }
    RequireEnrolled(ctx, patient);

    const std::string isoDate = IsoDate(date.Date);
    const std::string previousInr =
        db.QueryText("SELECT inr_value FROM flowsheet_entries WHERE id = ?", std::to_string(*entryId));
    TStatement st = db.Prepare("UPDATE flowsheet_entries SET inr_date = ?, inr_value = ?, notice = ?, "
                               "weekly_dose = ?, updated_at = ? "
                               "WHERE id = ?");
    st.Bind(1, isoDate).Bind(2, inr).Bind(3, notice).Bind(4, dose).Bind(5, NowText(ctx)).Bind(6, *entryId);
    st.Run();
    DeleteEntryRows(db, "DELETE FROM flowsheet_comment_lines WHERE entry_id = ?", *entryId);
    InsertLines(db, "flowsheet_comment_lines", *entryId, comments);
    // The INR this entry put on file follows the correction; a deleted entry takes it away.
    if (inr.empty()) {
        DeleteEntryRows(db, "DELETE FROM labs WHERE test = 'INR' AND entry_id = ?", *entryId);
    } else {
        TStatement lab =
            db.Prepare("UPDATE labs SET value = ?, taken_at = ? WHERE test = 'INR' AND entry_id = ?");
        lab.Bind(1, inr).Bind(2, isoDate).Bind(3, *entryId);
        lab.Run();
        // An entry saved without an INR (a missed appointment) that is given one now puts it on
        // file, as a visit saved with that INR would have.
        if (db.Changes() == 0 && previousInr.find_first_not_of(" ") == std::string::npos) {
            const std::string location = db.QueryText(
                "SELECT lab_location FROM flowsheet_entries WHERE id = ?", std::to_string(*entryId));
            RecordLab(db, patient, *entryId, "INR", inr, isoDate, location);
        }
    }
    if (removeComplications == "0")
        DeleteEntryRows(db, "DELETE FROM complications WHERE entry_id = ?", *entryId);

    ctx.Audit("KDTV1 LOG", patient,
              "entry " + std::to_string(*entryId) + " corrected" +
                  (removeComplications == "0" ? ", complications removed" : ""));
    return "1";
}

std::string FileComplication(TRpcContext& ctx, const TRpcArgs& args) {
    const std::int64_t patient = RequirePatientId(ctx, args.Literal(0));
    RequireCaller(ctx, args.Literal(1), "The user (parameter 2)");
    const auto code = RequireWholeNumber(args.Literal(2), "The complication code (parameter 3)", 1, 999);
    const std::string text = args.Literal(3);
    if (text.empty())
        Refuse("The complication report (parameter 4) is empty.");
    const TDateTime date = RequireDate(args.Literal(4), "The complication date (parameter 5)");
    // A report filed alone needs no record top: a patient seen for the first time may have had a
    // bleed too, and refusing would lose the report.

    TStatement st = ctx.Db().Prepare("INSERT INTO complications(patient_id, entry_id, code, event_date, "
                                     "description, created_by, created_at) "
                                     "VALUES(?, NULL, ?, ?, ?, ?, ?)");
    st.Bind(1, patient).Bind(2, code).Bind(3, IsoDate(date.Date)).Bind(4, text).Bind(5, ctx.UserId());
    st.Bind(6, NowText(ctx));
    st.Run();
    const auto id = ctx.Db().LastInsertId();
    ctx.Audit("KDTV3 COMPENT", patient, "complication " + std::to_string(id) + " filed");
    return "1";
}

} // namespace

void RegisterFlowsheetWrites(TProcedureTable& table) {
    table.AddWrite("KDTV1 COMPTEST", &SaveVisit, LockOfListItem(0, "0"));
    table.AddWrite("KDTV1 LOG", &CorrectEntry, LockOfListItem(0, "0"));
    table.AddWrite("KDTV3 COMPENT", &FileComplication, LockOfArgument(0));
}
