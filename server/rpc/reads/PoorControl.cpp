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
#include <cstring>
#include <string_view>
#include <tuple>

using namespace reads;

namespace {

// A line of the report: its sort key and where its name and text lie in the report's one buffer
// (a clinic's lines are then two allocations, not two per line).
struct TPoorControlLine {
    std::optional<double> Ttr;
    std::int64_t Id = 0;
    std::size_t Name = 0, NameSize = 0, Text = 0, TextSize = 0;
};

// One row of a patient's entries in the window.
struct TEntryRow {
    std::string Date; // ISO: orders as the dates do
    std::int64_t Id = 0;
    std::string Inr;
    std::string Goal; // recorded with the visit; empty when none was
};

// One patient's entries in the window as the statement gives them, in no particular order. One
// of these is filled, assessed and filled again for the next patient: the report holds one
// patient's rows at a time, however large the clinic.
struct TPatientRows {
    std::int64_t Id = 0;
    std::string Name;
    std::string Ssn;
    std::string Goal; // in force before the window: the one last recorded, else the record top's
    std::vector<TEntryRow> Entries;
};

// The readings in date order (entry order within a day), each with the goal in force at it: a
// goal recorded with a visit holds from that visit on, with or without an INR. Every goal
// recorded is also given to `goalChanges` with its day, so that one set at a visit without an
// INR holds from that day rather than from the next reading.
std::vector<quality::TInrReading> Readings(TPatientRows& p, std::vector<quality::TGoalChange>& goalChanges) {
    std::sort(p.Entries.begin(), p.Entries.end(), [](const TEntryRow& a, const TEntryRow& b) {
        return std::tie(a.Date, a.Id) < std::tie(b.Date, b.Id);
    });
    std::vector<quality::TInrReading> readings;
    // Read once per goal recorded, not once per reading.
    std::optional<quality::TGoalRange> goal = quality::ParseGoalRange(p.Goal);
    for (const TEntryRow& e : p.Entries) {
        const auto day = IsoDay(e.Date);
        if (!Trimmed(e.Goal).empty()) {
            goal = quality::ParseGoalRange(e.Goal);
            if (day)
                goalChanges.push_back({std::chrono::sys_days(*day), goal});
        }
        const auto inr = quality::ParseInrBound(e.Inr);
        if (day && inr)
            readings.push_back({std::chrono::sys_days(*day), *inr, goal});
    }
    return readings;
}

std::optional<TPoorControlLine> Assess(std::int64_t id, TPatientRows& p, const quality::TPeriod& period,
                                       std::string& buffer) {
    std::vector<quality::TGoalChange> goalChanges;
    const auto readings = Readings(p, goalChanges);
    const quality::TControlAssessment a = quality::AssessControl(readings, period, goalChanges);
    if (!a.PoorControl())
        return std::nullopt;
    const auto ttr = a.Ttr.Percent();
    const std::string ttrText =
        ttr ? std::to_string(quality::ShownPercent(*ttr)) + " %" : std::string("none");
    char buf[200];
    std::snprintf(buf, sizeof buf, "%-28.28s %4s  TTR %-6s %s", OneLine(p.Name).c_str(),
                  LastFour(p.Ssn).c_str(), ttrText.c_str(), quality::CriteriaText(a.Criteria).c_str());
    TPoorControlLine line{ttr, id, buffer.size(), p.Name.size(), 0, 0};
    buffer += p.Name;
    line.Text = buffer.size();
    line.TextSize = std::strlen(buf);
    buffer += buf;
    return line;
}

// "KDTV2 POORCTL" (clinic): one line per active patient of the clinic under poor control, with
// the TTR and the criteria met, lowest TTR first (patients without a TTR last), then by name.
// One statement: the clinic's active patients, each with the goal in force before the window
// (one backward seek), joined to their entries of the window (one range of the patient's dated
// index); each patient is assessed as its rows end.
std::string PoorControl(TRpcContext& ctx, const TRpcArgs& args) {
    const std::int64_t clinic = ClinicArgument(ctx, args, 0);
    TDatabase& db = ctx.Db();
    const std::chrono::year_month_day today = LocalDate(ctx.Now());
    const quality::TPeriod period =
        quality::LastMonths(std::chrono::sys_days(today), quality::kQualityPeriodMonths);
    // A reading more than the gap limit before the period cannot begin an interval that reaches it.
    const std::chrono::year_month_day from{period.First -
                                           std::chrono::days(quality::kMaxInterpolationGapDays)};
    // No ORDER BY: sorting the clinic's entries of six months in SQLite costs more than the whole
    // walk; each patient's few rows are put in order below.
    TStatement st = db.Prepare(
        std::string(kActiveClinicPatients) +
        ", patient(id, name, ssn, goal) AS MATERIALIZED (SELECT a.id, a.name, a.ssn, "
        "COALESCE((SELECT g.goal FROM flowsheet_entries g WHERE g.patient_id = a.id AND g.inr_date < ?2 "
        "AND trim(g.goal) <> '' ORDER BY g.inr_date DESC, g.id DESC LIMIT 1), a.goal) FROM active a) "
        "SELECT p.id, p.name, p.ssn, p.goal, f.inr_date, f.id, f.inr_value, f.goal FROM patient p "
        "CROSS JOIN flowsheet_entries f ON f.patient_id = p.id AND f.inr_date >= ?2 AND f.inr_date <= ?3");
    st.Bind(1, clinic).Bind(2, IsoDate(from)).Bind(3, IsoDate(today));
    // The patient is the outer loop (CROSS JOIN keeps it there), so each patient's rows come one
    // after another: a patient is assessed as soon as the next one's rows begin.
    std::vector<TPoorControlLine> lines;
    std::string buffer;
    TPatientRows patient;
    bool any = false;
    const auto assess = [&] {
        if (auto line = Assess(patient.Id, patient, period, buffer))
            lines.push_back(std::move(*line));
    };
    while (st.Step()) {
        const std::int64_t id = st.Int(0);
        if (!any || id != patient.Id) {
            if (any)
                assess();
            any = true;
            patient.Id = id;
            patient.Name = st.Text(1);
            patient.Ssn = st.Text(2);
            patient.Goal = st.Text(3);
            patient.Entries.clear();
        }
        patient.Entries.push_back({st.Text(4), st.Int(5), st.Text(6), st.Text(7)});
    }
    if (any)
        assess();
    // Lowest TTR first, no TTR after every TTR, then by name (compared in place: a clinic can
    // have thousands of lines).
    const auto name = [&buffer](const TPoorControlLine& l) {
        return std::string_view(buffer).substr(l.Name, l.NameSize);
    };
    std::sort(lines.begin(), lines.end(), [&name](const TPoorControlLine& a, const TPoorControlLine& b) {
        if (a.Ttr.has_value() != b.Ttr.has_value())
            return a.Ttr.has_value();
        if (a.Ttr && *a.Ttr != *b.Ttr)
            return *a.Ttr < *b.Ttr;
        const auto an = name(a), bn = name(b);
        return an != bn ? an < bn : a.Id < b.Id;
    });
    std::string reply;
    std::size_t size = 0;
    for (const TPoorControlLine& l : lines)
        size += l.TextSize + 2;
    reply.reserve(size);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            reply += "\r\n";
        reply.append(buffer, lines[i].Text, lines[i].TextSize);
    }
    return reply;
}

} // namespace

void RegisterPoorControlProcedures(TProcedureTable& table) {
    table.Add("KDTV2 POORCTL", &PoorControl, TAccess::ApplicationContext);
}
