// The clinic-wide reports of the Utilities tab: percent of patients in goal at their last visit
// ("KDTV2 ALLGOAL"), the forty-five day clinic load ("KDTV2 PTAPPT") and the patients lost to
// follow-up ("KDTV2 NOACT"). Each answers ready-made lines for a fixed-pitch text area.
#include "server/rpc/Procedure.h"
#include "server/rpc/reads/ClinicPatients.h"
#include "server/rpc/reads/ReadGroups.h"
#include "server/rpc/reads/ReadSupport.h"
#include "server/store/Database.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string_view>

using namespace reads;

namespace {

using std::chrono::year_month_day;

// The days the clinic load covers: today and the 44 days after it.
constexpr int kClinicLoadDays = 45;

struct TClinicPatient {
    std::int64_t Id = 0;
    std::string Name;
    std::string Ssn;
};

// Every report is one statement over the clinic's active patients.
constexpr std::string_view kActivePatients = kActiveClinicPatients;

std::string PatientColumns(const TClinicPatient& p) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%-28.28s %4s", OneLine(p.Name).c_str(), LastFour(p.Ssn).c_str());
    return buf;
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
    // Per patient: the last entry within the days (one seek backwards in the patient's dated
    // entries), and the goal in force at it: the one recorded with it or with the last entry
    // before it that has one, else the record top's.
    TStatement st = db.Prepare(
        std::string(kActivePatients) +
        ", last(id, name, ssn, goal, entry_id) AS (SELECT a.id, a.name, a.ssn, a.goal, "
        "(SELECT f.id FROM flowsheet_entries f WHERE f.patient_id = a.id AND f.inr_date >= ?2 "
        "AND f.inr_date <= ?3 ORDER BY f.inr_date DESC, f.id DESC LIMIT 1) FROM active a) "
        "SELECT l.id, l.name, l.ssn, f.inr_date, f.inr_value, "
        "COALESCE((SELECT g.goal FROM flowsheet_entries g WHERE g.patient_id = l.id AND trim(g.goal) <> '' "
        "AND (g.inr_date, g.id) <= (f.inr_date, f.id) ORDER BY g.inr_date DESC, g.id DESC LIMIT 1), l.goal) "
        "FROM last l JOIN flowsheet_entries f ON f.id = l.entry_id ORDER BY l.name, l.id");
    st.Bind(1, clinic).Bind(2, IsoDate(AddDays(today, -days))).Bind(3, IsoDate(today));
    int counted = 0;
    int inGoal = 0;
    std::vector<std::string> notInGoal;
    while (st.Step()) {
        const TClinicPatient p{st.Int(0), st.Text(1), st.Text(2)};
        const std::string date = st.Text(3);
        const std::string inrText = Trimmed(st.Text(4));
        const auto inr = ParseInr(inrText);
        const std::string goalText = st.Text(5);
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
    // The dates that fall in the 45 days, found through the date indexes; each is still read as
    // a calendar day below, so a stored text that is no date counts nowhere.
    TStatement st =
        db.Prepare(std::string(kActivePatients) +
                   "SELECT id, next_draw FROM active WHERE next_draw >= ?2 AND next_draw < ?3 "
                   "UNION ALL "
                   "SELECT patient_id, scheduled FROM appointments WHERE scheduled >= ?2 AND scheduled < ?3 "
                   "AND status IN ('scheduled', 'kept') AND patient_id IN (SELECT id FROM active)");
    st.Bind(1, clinic).Bind(2, IsoDate(today)).Bind(3, IsoDate(AddDays(today, kClinicLoadDays)));
    std::map<int, std::set<std::int64_t>> byDay; // day offset → patients
    while (st.Step()) {
        const auto day = IsoDay(st.Text(1));
        if (!day)
            continue;
        const int offset = DaysBetween(today, *day);
        if (offset >= 0 && offset < kClinicLoadDays)
            byDay[offset].insert(st.Int(0));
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
    // The last activity of a patient is the latest of three dates, each the first step of a
    // backward walk in its own index (ISO texts order as their dates, so the latest date-time
    // gives the latest day).
    TStatement st = db.Prepare(
        std::string(kActivePatients) +
        "SELECT id, name, ssn, next_draw, max("
        "COALESCE((SELECT inr_date FROM flowsheet_entries WHERE patient_id = a.id "
        "ORDER BY inr_date DESC LIMIT 1), ''), "
        "COALESCE((SELECT substr(created_at, 1, 10) FROM flowsheet_entries WHERE patient_id = a.id "
        "ORDER BY created_at DESC LIMIT 1), ''), "
        "COALESCE((SELECT substr(updated_at, 1, 10) FROM flowsheet_entries WHERE patient_id = a.id "
        "ORDER BY updated_at DESC LIMIT 1), '')) "
        "FROM active a ORDER BY name, id");
    st.Bind(1, clinic);
    std::vector<std::string> lines;
    while (st.Step()) {
        const std::string lastActivity = st.Text(4);
        if (!lastActivity.empty() && lastActivity >= since)
            continue;
        const TClinicPatient p{st.Int(0), st.Text(1), st.Text(2)};
        const std::string nextDraw = st.Text(3);
        const std::string next = nextDraw.empty() ? std::string("none") : DisplayDate(nextDraw);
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
