// The record top: "KDTV1 ADDTOP" (the whole top with its free texts), "KDTV2 REMIND" (the
// reminder alone), "KDTV1 PTENTER" (enrolment) and "KDTV1 TERASE" (clinic discharge / clearing
// of the patient's outstanding appointments).
#include "server/rpc/writes/WriteGroups.h"

#include "server/rpc/LockTable.h"
#include "server/rpc/writes/WriteSupport.h"
#include "server/store/Database.h"

#include <algorithm>
#include <cctype>

namespace {

using namespace writes;

// Pieces of the record-top line, counted from 1.
enum TTopPiece : std::size_t {
    kTopPatient = 1,
    kTopGoal = 2,
    kTopIndication = 3,
    kTopNextDraw = 4,
    kTopStart = 5,
    kTopStop = 6,
    kTopDuration = 7,
    kTopAgreement = 8,
    kTopOrientation = 9,
    kTopComplexity = 10,
    kTopPermission = 11,
    kTopMorningMeds = 12,
    kTopStatus = 13,
    kTopFeeBasis = 14,
    kTopUser = 16,
    kTopReminderDate = 18,
    kTopCallback = 20,
    kTopPieces = 20
};

// Items 2 to 4 of the record-top list: the value that removes the stored text.
constexpr std::string_view kClearedRecordText = "^";

// A free text sent as one line: its lines are the "^"-pieces.
std::vector<std::string> TextLines(const std::string& joined) {
    return SplitPieces(joined, '^');
}

std::string Flag(const std::string& text, std::string_view what) {
    if (text.empty())
        return "0";
    if (text != "0" && text != "1")
        Refuse(std::string(what) + " must be \"0\" or \"1\" (found \"" + text + "\").");
    return text;
}

void StoreReminder(TDatabase& db, std::int64_t patient, const std::optional<TDateTime>& date,
                   const std::string& text) {
    TStatement st = db.Prepare("UPDATE record_tops SET reminder_date = ? WHERE patient_id = ?");
    if (text.empty() || !date) {
        st.Bind(1, "").Bind(2, patient);
        st.Run();
        RemoveRecordText(db, patient, "reminder");
        return;
    }
    st.Bind(1, IsoDate(date->Date)).Bind(2, patient);
    st.Run();
    ReplaceRecordTextLines(db, patient, "reminder", TextLines(text));
}

// A record-top save as the client sends it, read and checked before anything is stored.
struct TRecordTopRequest {
    std::int64_t Patient = 0;
    std::vector<std::string> Top; // the pieces of the record-top line
    const std::string& Piece(std::size_t n) const { return Top[n - 1]; }
    std::string Indication, IndicationCode;
    std::string NextDraw; // ISO, empty for none
    std::string Agreement;
    std::int64_t Complexity = 0, Permission = 0, MorningMeds = 0, FeeBasis = 0;
    bool Callback = false, Bridging = false;
    std::optional<TDateTime> ReminderDate;
    std::string ReminderText;
    std::string Special, Risks, People, BridgingComments; // empty: not edited in this run
    std::string ClinicId;                                 // empty: the clinic stays
};

// An optional whole number piece of the record top: empty reads as 0.
std::int64_t OptionalNumber(const std::string& text, std::string_view what, std::int64_t high) {
    return text.empty() ? 0 : RequireWholeNumber(text, what, 0, high);
}

// Item 0 the patient, 1 the record-top line, 2 to 4 the free texts, 5 the reminder, 6 the bridging
// flag, 7 the bridging comments, 8 the clinic number.
TRecordTopRequest ParseRecordTop(TRpcContext& ctx, const TRpcArgs& args) {
    const TNumberedList list(args, 0, "The record-top list");
    if (list.Size() != 9)
        Refuse("The record-top list has " + std::to_string(list.Size()) + " items; 9 (0 to 8) are expected.");
    TRecordTopRequest r;
    r.Patient = RequirePatientId(ctx, list.At(0));
    r.Top = RequirePieces(list.At(1), kTopPieces, "The record-top line (item 1)");

    if (ReadWholeNumber(r.Piece(kTopPatient)) != r.Patient)
        Refuse("The record-top line names the patient \"" + r.Piece(kTopPatient) + "\" but the list is for " +
               std::to_string(r.Patient) + ".");
    const auto nextDraw =
        OptionalDate(r.Piece(kTopNextDraw), "The next draw date (piece 4 of the record top)");
    r.Agreement = r.Piece(kTopAgreement).empty() ? "N" : r.Piece(kTopAgreement);
    if (r.Agreement != "Y" && r.Agreement != "N")
        Refuse("The signed agreement (piece 8 of the record top) must be \"Y\" or \"N\" (found \"" +
               r.Agreement + "\").");
    r.Complexity =
        RequireWholeNumber(r.Piece(kTopComplexity), "The complexity (piece 10 of the record top)", 0, 2);
    r.Permission =
        OptionalNumber(r.Piece(kTopPermission), "The message permission (piece 11 of the record top)", 2);
    r.MorningMeds =
        OptionalNumber(r.Piece(kTopMorningMeds), "The morning medication (piece 12 of the record top)", 1);
    r.FeeBasis = OptionalNumber(r.Piece(kTopFeeBasis), "The fee basis (piece 14 of the record top)", 2);
    if (!r.Piece(kTopUser).empty())
        RequireCaller(ctx, r.Piece(kTopUser), "The user (piece 16 of the record top)");
    r.Callback = Flag(r.Piece(kTopCallback), "The next-day callback (piece 20 of the record top)") == "1";

    r.ReminderText = list.At(5);
    if (!r.ReminderText.empty()) {
        r.ReminderDate =
            OptionalDate(r.Piece(kTopReminderDate), "The reminder date (piece 18 of the record top)");
        if (!r.ReminderDate)
            Refuse("A reminder text was sent without its date (piece 18 of the record top).");
    }
    r.Bridging = Flag(list.At(6), "The bridging flag (item 6)") == "1";
    if (!list.At(8).empty()) {
        r.ClinicId = ClinicIdFromNumber(ctx.Db(), list.At(8), r.Patient);
        if (r.ClinicId.empty())
            Refuse("There is no clinic with the number \"" + list.At(8) + "\" (item 8).");
    }
    RequireEnrolled(ctx, r.Patient);

    // The indication travels as name "=" code; a name never holds "=", so the last one splits.
    r.Indication = r.Piece(kTopIndication);
    if (const auto eq = r.Indication.rfind('='); eq != std::string::npos) {
        r.IndicationCode = r.Indication.substr(eq + 1);
        r.Indication.erase(eq);
    }
    // A discharged patient has no next draw, whatever the line says.
    r.NextDraw = r.Complexity == 2 || !nextDraw ? std::string() : IsoText(*nextDraw);
    r.Special = list.At(2);
    r.Risks = list.At(3);
    r.People = list.At(4);
    r.BridgingComments = list.At(7);
    return r;
}

void StoreRecordTopRow(TRpcContext& ctx, const TRecordTopRequest& r) {
    TDatabase& db = ctx.Db();
    TStatement st = db.Prepare(
        "UPDATE record_tops SET goal = ?, indication = ?, indication_code = ?, next_draw = ?, start_date = "
        "?, "
        "stop_date = ?, duration = ?, signed_agreement = ?, orientation_date = ?, complexity = ?, "
        "message_permission = ?, morning_meds = ?, record_status = ?, fee_basis = ?, bridging_eligible = ?, "
        "next_day_callback = ?, clinic_id = COALESCE(?, clinic_id), updated_by = ?, updated_at = ? "
        "WHERE patient_id = ?");
    st.Bind(1, r.Piece(kTopGoal)).Bind(2, r.Indication).Bind(3, r.IndicationCode).Bind(4, r.NextDraw);
    st.Bind(5, StoredDateText(r.Piece(kTopStart))).Bind(6, StoredDateText(r.Piece(kTopStop)));
    st.Bind(7, r.Piece(kTopDuration)).Bind(8, r.Agreement).Bind(9, StoredDateText(r.Piece(kTopOrientation)));
    st.Bind(10, r.Complexity).Bind(11, r.Permission).Bind(12, r.MorningMeds).Bind(13, r.Piece(kTopStatus));
    st.Bind(14, r.FeeBasis).Bind(15, r.Bridging ? 1 : 0).Bind(16, r.Callback ? 1 : 0);
    if (r.ClinicId.empty())
        st.BindNull(17);
    else
        st.Bind(17, r.ClinicId);
    st.Bind(18, ctx.UserId()).Bind(19, NowText(ctx)).Bind(20, r.Patient);
    st.Run();
    // The patient follows the record top to its new clinic.
    if (!r.ClinicId.empty()) {
        TStatement follow = db.Prepare("UPDATE patients SET clinic_id = ? WHERE id = ?");
        follow.Bind(1, r.ClinicId).Bind(2, r.Patient);
        follow.Run();
    }
}

void StoreRecordTopTexts(TDatabase& db, const TRecordTopRequest& r) {
    // A text sent empty was not edited in this run (its change flag was off): the stored text stays.
    // A text emptied by the user comes as the lone "^" (a joined text never ends in "^"): the
    // stored text goes.
    const std::pair<const std::string*, std::string_view> texts[] = {
        {&r.Special, "special"}, {&r.Risks, "risks"}, {&r.People, "people"}};
    for (const auto& [text, kind] : texts) {
        if (*text == kClearedRecordText)
            RemoveRecordText(db, r.Patient, kind);
        else if (!text->empty())
            ReplaceRecordTextLines(db, r.Patient, kind, TextLines(*text));
    }
    // The reminder is sent whenever one is set, so an empty one was cleared.
    StoreReminder(db, r.Patient, r.ReminderDate, r.ReminderText);
    // The bridging comments are the dialog's text, which holds the stored comments only once the
    // dialog has been shown: an empty item keeps them, except when bridging was unticked (which
    // empties the dialog).
    if (!r.BridgingComments.empty())
        ReplaceRecordTextLines(db, r.Patient, "bridging", TextLines(r.BridgingComments));
    else if (!r.Bridging)
        RemoveRecordText(db, r.Patient, "bridging");
}

std::string AddTop(TRpcContext& ctx, const TRpcArgs& args) {
    const TRecordTopRequest top = ParseRecordTop(ctx, args);
    StoreRecordTopRow(ctx, top);
    StoreRecordTopTexts(ctx.Db(), top);
    ctx.Audit("KDTV1 ADDTOP", top.Patient, "record top saved");
    return "1";
}

std::string Remind(TRpcContext& ctx, const TRpcArgs& args) {
    const std::int64_t patient = RequirePatientId(ctx, args.Literal(0));
    const std::string text = args.Literal(2);
    const auto date = OptionalDate(args.Literal(1), "The reminder date");
    if (!text.empty() && !date)
        Refuse("A reminder text was sent without its date.");
    RequireEnrolled(ctx, patient);
    StoreReminder(ctx.Db(), patient, date, text);
    ctx.Audit("KDTV2 REMIND", patient,
              text.empty() ? "reminder removed" : "reminder set for " + IsoDate(date->Date));
    return "1";
}

std::string EnrolPatient(TRpcContext& ctx, const TRpcArgs& args) {
    const std::int64_t patient = RequirePatientId(ctx, args.Literal(0));
    TDatabase& db = ctx.Db();
    if (IsEnrolled(db, patient)) {
        ctx.Audit("KDTV1 PTENTER", patient, "already enrolled");
        return "0^The patient is already enrolled.";
    }
    // The enrolling run never calls "KDTV1 LOCK" (a new patient has no record yet), so the new
    // record is locked for the enrolling session here; the lock ends with the session.
    const TLockHolder holder{ctx.SessionId(), ctx.UserId(), UserName(db, ctx.UserId()),
                             ctx.Session().LastCall};
    if (!ctx.Locks().Take(patient, holder)) {
        const auto other = ctx.Locks().Holder(patient);
        Refuse("The record of this patient is in use by " +
               (other ? other->UserName : std::string("another user")) + "; the patient was not enrolled.");
    }
    TStatement st = db.Prepare("INSERT INTO record_tops(patient_id, clinic_id, updated_by, updated_at) "
                               "SELECT id, clinic_id, ?, ? FROM patients WHERE id = ?");
    st.Bind(1, ctx.UserId()).Bind(2, NowText(ctx)).Bind(3, patient);
    st.Run();
    ctx.Audit("KDTV1 PTENTER", patient, "enrolled");
    return "1";
}

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

std::string ClearAppointments(TRpcContext& ctx, const TRpcArgs& args) {
    const std::int64_t patient = RequirePatientId(ctx, args.Literal(0));
    const std::string clinicName = args.Literal(1);
    TDatabase& db = ctx.Db();
    RequireEnrolled(ctx, patient);

    std::string clinicId;
    bool configured = false;
    {
        TStatement st = db.Prepare("SELECT id, name, configured FROM clinics ORDER BY id");
        while (st.Step()) {
            if (Upper(st.Text(1)) == Upper(clinicName) && !clinicName.empty()) {
                clinicId = st.Text(0);
                configured = st.Int(2) != 0;
                break;
            }
        }
    }
    if (clinicId.empty() || !configured) {
        ctx.Audit("KDTV1 TERASE", patient, "refused: no parameter set for clinic " + clinicName);
        return "0^No Tavrel parameter set is defined for the clinic \"" + clinicName + "\".";
    }

    // A discharged patient keeps no appointment at the clinic; otherwise the appointments after
    // today are cleared, because the visit being saved schedules the next one (an appointment of
    // today or earlier is left for the visit save to mark kept or missed).
    const bool discharged =
        db.QueryInt("SELECT complexity FROM record_tops WHERE patient_id = ?", patient) == 2;
    TStatement st = db.Prepare(
        "UPDATE appointments SET status = 'cancelled' WHERE patient_id = ? AND status = 'scheduled' "
        "AND (clinic_id = ? OR clinic_id IS NULL) AND (? OR substr(scheduled, 1, 10) > ?)");
    st.Bind(1, patient).Bind(2, clinicId).Bind(3, discharged ? 1 : 0).Bind(4, IsoDate(Today(ctx)));
    st.Run();
    const int cleared = db.Changes();
    ctx.Audit("KDTV1 TERASE", patient,
              std::string(discharged ? "discharged from " : "cleared at ") + clinicId + ": " +
                  std::to_string(cleared) + " appointment(s) cancelled");
    return "1^" + std::to_string(cleared);
}

} // namespace

void RegisterRecordTopWrites(TProcedureTable& table) {
    table.AddWrite("KDTV1 ADDTOP", &AddTop, LockOfListItem(0, "0"));
    table.AddWrite("KDTV2 REMIND", &Remind, LockOfArgument(0));
    table.AddWrite("KDTV1 PTENTER", &EnrolPatient,
                   NoLockBecause("enrolment makes the record and takes its lock for the enrolling session; "
                                 "a patient not yet enrolled has no lock to hold"));
    table.AddWrite("KDTV1 TERASE", &ClearAppointments, LockOfArgument(0));
}
