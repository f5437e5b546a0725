// The clinic's patients under poor anticoagulation control ("KDTV2 POORCTL"): over the last six
// months a time in therapeutic range below 65 %, or two INRs of 1.5 or below, or two of 5 or
// above, or one of 8 or above. The rules are those of the client's statistics (quality/).
#include "quality/ControlQuality.h"
#include "server/rpc/Procedure.h"
#include "server/rpc/reads/ClinicPatients.h"
#include "server/rpc/reads/ReadGroups.h"
#include "server/rpc/reads/ReadSupport.h"
#include "server/store/Database.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

using namespace reads;

namespace {

struct TPoorControlLine {
    std::optional<double> Ttr;
    std::string Name;
    std::int64_t Id = 0;
    std::string Text;
};

// One patient's readings, oldest first, as the walk over the statement gathers them.
struct TPatientReadings {
    std::int64_t Id = 0;
    std::string Name;
    std::string Ssn;
    std::string Goal; // in force before the first entry read: the one last recorded, else the record top's
    std::vector<quality::TInrReading> Readings;
};

std::optional<TPoorControlLine> Assess(const TPatientReadings& p, const quality::TPeriod& period) {
    const quality::TControlAssessment a = quality::AssessControl(p.Readings, period);
    if (!a.PoorControl())
        return std::nullopt;
    const auto ttr = a.Ttr.Percent();
    const std::string ttrText =
        ttr ? std::to_string(quality::ShownPercent(*ttr)) + " %" : std::string("none");
    char buf[200];
    std::snprintf(buf, sizeof buf, "%-28.28s %4s  TTR %-6s %s", OneLine(p.Name).c_str(),
                  LastFour(p.Ssn).c_str(), ttrText.c_str(), quality::CriteriaText(a.Criteria).c_str());
    return TPoorControlLine{ttr, p.Name, p.Id, buf};
}

// "KDTV2 POORCTL" (clinic): one line per active patient of the clinic under poor control, with
// the TTR and the criteria met, lowest TTR first (patients without a TTR last), then by name.
// One statement: the clinic's active patients, each with the goal in force before the window
// (one backward seek), joined to their entries of the window (one range of the patient's dated
// index), walked patient by patient.
std::string PoorControl(TRpcContext& ctx, const TRpcArgs& args) {
    const std::int64_t clinic = ClinicArgument(ctx, args, 0);
    TDatabase& db = ctx.Db();
    const std::chrono::year_month_day today = LocalDate(ctx.Now());
    const quality::TPeriod period =
        quality::LastMonths(std::chrono::sys_days(today), quality::kQualityPeriodMonths);
    // A reading more than the gap limit before the period cannot begin an interval that reaches it.
    const std::chrono::year_month_day from{period.First -
                                           std::chrono::days(quality::kMaxInterpolationGapDays)};
    TStatement st = db.Prepare(
        std::string(kActiveClinicPatients) +
        ", patient(id, name, ssn, goal) AS MATERIALIZED (SELECT a.id, a.name, a.ssn, "
        "COALESCE((SELECT g.goal FROM flowsheet_entries g WHERE g.patient_id = a.id AND g.inr_date < ?2 "
        "AND trim(g.goal) <> '' ORDER BY g.inr_date DESC, g.id DESC LIMIT 1), a.goal) FROM active a) "
        "SELECT p.id, p.name, p.ssn, p.goal, f.inr_date, f.inr_value, f.goal FROM patient p "
        "JOIN flowsheet_entries f ON f.patient_id = p.id AND f.inr_date >= ?2 AND f.inr_date <= ?3 "
        "ORDER BY p.id, f.inr_date, f.id");
    st.Bind(1, clinic).Bind(2, IsoDate(from)).Bind(3, IsoDate(today));
    std::vector<TPoorControlLine> lines;
    TPatientReadings current;
    const auto finish = [&] {
        if (current.Id != 0)
            if (auto line = Assess(current, period))
                lines.push_back(std::move(*line));
    };
    while (st.Step()) {
        const std::int64_t id = st.Int(0);
        if (id != current.Id) {
            finish();
            current = TPatientReadings{id, st.Text(1), st.Text(2), st.Text(3), {}};
        }
        // A goal recorded with a visit holds from that visit on, with or without an INR.
        if (const std::string goal = st.Text(6); !Trimmed(goal).empty())
            current.Goal = goal;
        const auto day = IsoDay(st.Text(4));
        const auto inr = quality::ParseInrBound(st.Text(5));
        if (day && inr)
            current.Readings.push_back(
                {std::chrono::sys_days(*day), *inr, quality::ParseGoalRange(current.Goal)});
    }
    finish();
    std::sort(lines.begin(), lines.end(), [](const TPoorControlLine& a, const TPoorControlLine& b) {
        // No TTR sorts after every TTR.
        return std::make_tuple(!a.Ttr, a.Ttr.value_or(0), a.Name, a.Id) <
               std::make_tuple(!b.Ttr, b.Ttr.value_or(0), b.Name, b.Id);
    });
    std::vector<std::string> texts;
    for (TPoorControlLine& l : lines)
        texts.push_back(std::move(l.Text));
    return JoinLines(texts);
}

} // namespace

void RegisterPoorControlProcedures(TProcedureTable& table) {
    table.Add("KDTV2 POORCTL", &PoorControl, TAccess::ApplicationContext);
}
