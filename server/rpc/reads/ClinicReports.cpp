// The clinic-wide reports of the Utilities tab: percent of patients in goal at their last visit
// ("KDTV2 ALLGOAL"), the forty-five day clinic load ("KDTV2 PTAPPT") and the patients lost to
// follow-up ("KDTV2 NOACT"). Each answers ready-made lines for a fixed-pitch text area.
#include "server/rpc/Procedure.h"
#include "server/rpc/reads/ReadGroups.h"
#include "server/rpc/reads/ReadSupport.h"
#include "server/store/Database.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <set>

using namespace reads;

namespace {

using std::chrono::year_month_day;

// The days the clinic load covers: today and the 44 days after it.
constexpr int kClinicLoadDays = 45;

struct TClinicPatient {
    std::int64_t Id = 0;
    std::string Name;
    std::string Ssn;
    std::string Goal;
    std::string NextDraw;
};

// The clinic's active patients (enrolled, not discharged), by name. A patient follows the clinic
// named in the record top, or the one on the patient's file when the record top names none.
std::vector<TClinicPatient> ActivePatients(TDatabase& db, std::int64_t clinicNumber) {
    // Two halves, each found through the clinic's index: the record top's clinic, else the file's.
    TStatement st = db.Prepare(
        "SELECT p.id, p.name, p.ssn, r.goal, r.next_draw FROM clinics c "
        "JOIN record_tops r ON r.clinic_id = c.id JOIN patients p ON p.id = r.patient_id "
        "WHERE c.number = ?1 AND r.complexity <> 2 AND r.stop_date <> 'Inactive' "
        "UNION ALL "
        "SELECT p.id, p.name, p.ssn, r.goal, r.next_draw FROM clinics c "
        "JOIN patients p ON p.clinic_id = c.id JOIN record_tops r ON r.patient_id = p.id "
        "WHERE c.number = ?1 AND r.clinic_id IS NULL AND r.complexity <> 2 AND r.stop_date <> 'Inactive' "
        "ORDER BY 2, 1");
    st.Bind(1, clinicNumber);
    std::vector<TClinicPatient> patients;
    while (st.Step())
        patients.push_back({st.Int(0), st.Text(1), st.Text(2), st.Text(3), st.Text(4)});
    return patients;
}

std::string PatientColumns(const TClinicPatient& p) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%-28.28s %4s", OneLine(p.Name).c_str(), LastFour(p.Ssn).c_str());
    return buf;
}

// The goal in force at an entry: the one recorded with it or with the last entry before it that
// has one, else the record top's.
std::string GoalInForce(TDatabase& db, const TClinicPatient& p, const std::string& inrDate,
                        std::int64_t entryId) {
    TStatement st = db.Prepare(
        "SELECT goal FROM flowsheet_entries WHERE patient_id = ? AND trim(goal) <> '' "
        "AND (inr_date < ? OR (inr_date = ? AND id <= ?)) ORDER BY inr_date DESC, id DESC LIMIT 1");
    st.Bind(1, p.Id).Bind(2, inrDate).Bind(3, inrDate).Bind(4, entryId);
    return st.Step() ? st.Text(0) : p.Goal;
}

// "KDTV2 ALLGOAL" (days, clinic). Line 1: percent of the clinic's active patients with an INR
// at their last visit within the days whose INR was in the goal in force at that visit (empty
// when no patient had such a visit). Then one line per patient not in goal at that visit or
// whose last visit in the period has no INR (or no readable goal). Without any such visit the
// reply is the one empty line that reads as "No Activity".
std::string AllGoal(TRpcContext& ctx, const TRpcArgs& args) {
    const int days = DayCountArgument(args, 0);
    const std::int64_t clinic = ClinicArgument(ctx, args, 1);
    TDatabase& db = ctx.Db();
    const year_month_day today = LocalDate(ctx.Now());
    TStatement last = db.Prepare(
        "SELECT id, inr_date, inr_value FROM flowsheet_entries WHERE patient_id = ? AND inr_date >= ? "
        "AND inr_date <= ? ORDER BY inr_date DESC, id DESC LIMIT 1");
    int counted = 0;
    int inGoal = 0;
    std::vector<std::string> notInGoal;
    for (const TClinicPatient& p : ActivePatients(db, clinic)) {
        last.Reset();
        last.Bind(1, p.Id).Bind(2, IsoDate(AddDays(today, -days))).Bind(3, IsoDate(today));
        if (!last.Step())
            continue;
        const std::string date = last.Text(1);
        const std::string inrText = Trimmed(last.Text(2));
        const auto inr = ParseInr(inrText);
        const std::string goalText = GoalInForce(db, p, date, last.Int(0));
        const auto goal = ParseGoal(goalText);
        const std::string prefix = PatientColumns(p) + "  " + DisplayDate(date) + "  ";
        if (!inr) {
            notInGoal.push_back(prefix + "no INR");
            continue;
        }
        if (!goal) {
            notInGoal.push_back(prefix + "INR " + OneLine(inrText) + "  no goal range set");
            continue;
        }
        ++counted;
        if (InGoal(*inr, *goal)) {
            ++inGoal;
            continue;
        }
        char buf[64];
        std::snprintf(buf, sizeof buf, "INR %-6s Goal %s", OneLine(inrText).c_str(),
                      OneLine(goalText).c_str());
        notInGoal.push_back(prefix + buf);
    }
    std::vector<std::string> lines;
    lines.push_back(counted == 0 ? std::string() : std::to_string(std::lround(100.0 * inGoal / counted)));
    lines.insert(lines.end(), notInGoal.begin(), notInGoal.end());
    // A reply of one empty line must still arrive as a line: an empty text reads as no lines,
    // and the client would then keep the heading of its previous query ("60% Last 90 days.")
    // instead of showing that the period had no activity.
    if (lines.size() == 1 && lines[0].empty())
        return "\r\n";
    return JoinLines(lines);
}

// "KDTV2 PTAPPT" (clinic): for each of the next 45 days on which the clinic's active patients
// are scheduled, the date, the weekday and the number of patients; days without patients are
// left out. A patient counts once a day, whether scheduled by an appointment or by the next
// draw date of the record top.
std::string ClinicLoad(TRpcContext& ctx, const TRpcArgs& args) {
    const std::int64_t clinic = ClinicArgument(ctx, args, 0);
    TDatabase& db = ctx.Db();
    const year_month_day today = LocalDate(ctx.Now());
    TStatement appts = db.Prepare(
        "SELECT scheduled FROM appointments WHERE patient_id = ? AND status IN ('scheduled', 'kept')");
    std::map<int, std::set<std::int64_t>> byDay; // day offset → patients
    const auto add = [&](const std::string& iso, std::int64_t patient) {
        const auto day = IsoDay(iso);
        if (!day)
            return;
        const int offset = DaysBetween(today, *day);
        if (offset >= 0 && offset < kClinicLoadDays)
            byDay[offset].insert(patient);
    };
    for (const TClinicPatient& p : ActivePatients(db, clinic)) {
        add(p.NextDraw, p.Id);
        appts.Reset();
        appts.Bind(1, p.Id);
        while (appts.Step())
            add(appts.Text(0), p.Id);
    }
    static const char* const kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::vector<std::string> lines;
    for (const auto& [offset, patients] : byDay) {
        const year_month_day day = AddDays(today, offset);
        const unsigned weekday = std::chrono::weekday(std::chrono::sys_days(day)).c_encoding();
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s  %s  %5zu", ShortDate(day).c_str(), kWeekdays[weekday],
                      patients.size());
        lines.emplace_back(buf);
    }
    return JoinLines(lines);
}

// "KDTV2 NOACT" (days, clinic): the clinic's active patients without flowsheet activity (an
// entry dated, made or changed) within the days, with their last activity and next draw date.
std::string LostToFollowUp(TRpcContext& ctx, const TRpcArgs& args) {
    const int days = DayCountArgument(args, 0);
    const std::int64_t clinic = ClinicArgument(ctx, args, 1);
    TDatabase& db = ctx.Db();
    const std::string since = IsoDate(AddDays(LocalDate(ctx.Now()), -days));
    TStatement activity =
        db.Prepare("SELECT MAX(MAX(inr_date, substr(created_at, 1, 10), substr(updated_at, 1, 10))) "
                   "FROM flowsheet_entries WHERE patient_id = ?");
    std::vector<std::string> lines;
    for (const TClinicPatient& p : ActivePatients(db, clinic)) {
        activity.Reset();
        activity.Bind(1, p.Id);
        const std::string lastActivity = activity.Step() ? activity.Text(0) : std::string();
        if (!lastActivity.empty() && lastActivity >= since)
            continue;
        const std::string next = p.NextDraw.empty() ? std::string("none") : DisplayDate(p.NextDraw);
        char buf[160];
        std::snprintf(buf, sizeof buf, "%s  Last activity: %-10s  Next draw: %s", PatientColumns(p).c_str(),
                      lastActivity.empty() ? "none" : DisplayDate(lastActivity).c_str(), next.c_str());
        lines.emplace_back(buf);
    }
    return JoinLines(lines);
}

} // namespace

void RegisterClinicReportProcedures(TProcedureTable& table) {
    table.Add("KDTV2 ALLGOAL", &AllGoal, TAccess::ApplicationContext);
    table.Add("KDTV2 PTAPPT", &ClinicLoad, TAccess::ApplicationContext);
    table.Add("KDTV2 NOACT", &LostToFollowUp, TAccess::ApplicationContext);
}
