// Percent in goal ("KDTV1 PCGOAL") and show rate ("KDTV2 SHOWRATE").
#include "server/rpc/reads/Statistics.h"

#include "server/rpc/Procedure.h"
#include "server/rpc/reads/ReadGroups.h"
#include "server/rpc/reads/ReadSupport.h"
#include "server/store/Database.h"

#include <cmath>
#include <optional>

using namespace reads;

namespace {

using std::chrono::year_month_day;

// Both ends belong to the window: today has age 0, and a day exactly kStatisticsWindowDays back is
// still in. A day after today has a negative age and is out.
bool InWindow(year_month_day day, year_month_day today) {
    const int age = DaysBetween(day, today);
    return age >= 0 && age <= kStatisticsWindowDays;
}

// The 100.0 keeps the division in floating point: 2 of 3 gives 67, where whole numbers would cut
// it to 66. With nothing counted the result is 0, so a caller needs the count to tell that from a
// true 0 %.
int RoundedPercent(int part, int whole) {
    return whole == 0 ? 0 : static_cast<int>(std::lround(100.0 * part / whole));
}

// "KDTV1 PCGOAL" (patient, flag): "1" counts stable visits only. Reply: percent ^ count.
std::string PercentInGoalHandler(TRpcContext& ctx, const TRpcArgs& args) {
    const std::int64_t patient = PatientArgument(ctx, args, 0);
    const bool stableOnly = Trimmed(args.Literal(1)) == "1";
    TDatabase& db = ctx.Db();
    // The client writes "COMPLEX PATIENT" as a comment line of every visit of a complex patient,
    // which also marks visits stored before their complexity was recorded.
    // Only the visits of the window count; the goal in force at the first of them may have been
    // set before it: the visits before it are walked back only to the last one with a goal.
    // (ISO dates order as their texts, so the window's first day splits the visits in two.)
    const std::string windowStart = IsoDate(AddDays(LocalDate(ctx.Now()), -kStatisticsWindowDays));
    std::vector<TGoalVisit> visits;
    TStatement before = db.Prepare("SELECT inr_date, goal FROM flowsheet_entries WHERE patient_id = ? "
                                   "AND inr_date < ? AND goal <> '' ORDER BY inr_date DESC, id DESC");
    before.Bind(1, patient).Bind(2, windowStart);
    while (before.Step()) {
        const auto day = IsoDay(before.Text(0));
        const std::string goalText = before.Text(1);
        if (!day || Trimmed(goalText).empty())
            continue;
        // Outside the window: it counts for nothing but its goal.
        visits.push_back({*day, std::string(), goalText, false});
        break;
    }
    TStatement st = db.Prepare("SELECT f.inr_date, f.inr_value, f.goal, f.complexity = 1 OR EXISTS (SELECT 1 "
                               "FROM flowsheet_comment_lines c "
                               "WHERE c.entry_id = f.id AND upper(trim(c.text)) = 'COMPLEX PATIENT') "
                               "FROM flowsheet_entries f WHERE f.patient_id = ? AND f.inr_date >= ? "
                               "ORDER BY f.inr_date, f.id");
    st.Bind(1, patient).Bind(2, windowStart);
    while (st.Step()) {
        const auto day = IsoDay(st.Text(0));
        if (!day)
            continue;
        visits.push_back({*day, st.Text(1), st.Text(2), st.Int(3) != 0});
    }
    TStatement goal = db.Prepare("SELECT goal FROM record_tops WHERE patient_id = ?");
    goal.Bind(1, patient);
    const std::string currentGoal = goal.Step() ? goal.Text(0) : std::string();
    const TStatistic result = PercentInGoal(visits, currentGoal, stableOnly, LocalDate(ctx.Now()));
    return std::to_string(result.Percent) + "^" + std::to_string(result.Counted);
}

// "KDTV2 SHOWRATE" (patient). Reply: percent ^ count, percent empty when no visit was counted.
std::string ShowRateHandler(TRpcContext& ctx, const TRpcArgs& args) {
    const std::int64_t patient = PatientArgument(ctx, args, 0);
    TDatabase& db = ctx.Db();
    TStatement appts =
        db.Prepare("SELECT scheduled, status FROM appointments WHERE patient_id = ? ORDER BY scheduled");
    appts.Bind(1, patient);
    std::vector<TScheduledVisit> visits;
    while (appts.Step())
        if (const auto day = IsoDay(appts.Text(0)))
            visits.push_back({*day, appts.Text(1)});
    // A draw counts for a visit from 3 days before it: none before the window's first visit matters.
    TStatement entries = db.Prepare("SELECT inr_date, inr_value <> '' AND timing_code <> '3' FROM "
                                    "flowsheet_entries WHERE patient_id = ? AND inr_date >= ?");
    entries.Bind(1, patient).Bind(2, IsoDate(AddDays(LocalDate(ctx.Now()), -kStatisticsWindowDays - 3)));
    std::vector<TDrawDay> draws;
    while (entries.Step())
        if (const auto day = IsoDay(entries.Text(0)))
            draws.push_back({*day, entries.Int(1) != 0});
    const TStatistic result = ShowRate(visits, draws, LocalDate(ctx.Now()));
    if (result.Counted == 0)
        return "^0";
    return std::to_string(result.Percent) + "^" + std::to_string(result.Counted);
}

} // namespace

namespace reads {

// Carries the goal forward from visit to visit, so the visits must come in date order. With a goal
// of 2.0-3.0 and INRs of 2.4, 3.4 and 2.8 in the window, two of three are in goal and the result
// is 67 with a count of 3.
TStatistic PercentInGoal(const std::vector<TGoalVisit>& visits, const std::string& currentGoal,
                         bool stableOnly, year_month_day today) {
    int counted = 0;
    int inGoal = 0;
    std::optional<std::string> inForce;
    for (const TGoalVisit& visit : visits) {
        // Done before the window and complexity tests, so that a skipped visit still sets the goal
        // for later ones. An unreadable goal such as "Other" also replaces the one before it, and
        // visits from there on go uncounted until a readable goal is recorded.
        if (!Trimmed(visit.Goal).empty())
            inForce = visit.Goal;
        if (!InWindow(visit.Day, today) || (stableOnly && visit.Complex))
            continue;
        const auto inr = ParseInr(visit.Inr);
        const auto goal = ParseGoal(inForce ? *inForce : currentGoal);
        if (!inr || !goal)
            continue;
        ++counted;
        if (InGoal(*inr, *goal))
            ++inGoal;
    }
    return {RoundedPercent(inGoal, counted), counted};
}

// The status decides first: "kept" and "missed" stand as recorded, whatever draws lie nearby. For
// other statuses except "cancelled", a draw close to the visit day decides.
TStatistic ShowRate(const std::vector<TScheduledVisit>& visits, const std::vector<TDrawDay>& draws,
                    year_month_day today) {
    int counted = 0;
    int kept = 0;
    for (const TScheduledVisit& visit : visits) {
        if (visit.Status == "cancelled" || !InWindow(visit.Day, today))
            continue;
        bool wasKept = false;
        if (visit.Status == "kept") {
            wasKept = true;
        } else if (visit.Status != "missed") {
            for (const TDrawDay& draw : draws) {
                // Positive when the draw came after the visit day: for a visit on 10 March, draws
                // from 7 to 17 March count. A draw is not used up, so one draw can keep two visits
                // that lie close together.
                const int offset = DaysBetween(visit.Day, draw.Day);
                if (draw.Drawn && offset >= -3 && offset <= 7)
                    wasKept = true;
            }
            // A visit due today is not missed yet.
            if (!wasKept && visit.Day == today)
                continue;
        }
        ++counted;
        if (wasKept)
            ++kept;
    }
    return {RoundedPercent(kept, counted), counted};
}

} // namespace reads

void RegisterStatisticsProcedures(TProcedureTable& table) {
    table.Add("KDTV1 PCGOAL", &PercentInGoalHandler, TAccess::ApplicationContext);
    table.Add("KDTV2 SHOWRATE", &ShowRateHandler, TAccess::ApplicationContext);
}
