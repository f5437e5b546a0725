/*
 * Works out from a flowsheet how well the INR was kept within goal, and shows the result in a
 * label. Entries are dated, put in day order and paired with the goal in force; the quality
 * library then receives the readings, the period and, separately, the goal changes. The text
 * functions put its assessment into words, and the label displays the time-in-range text and can
 * speak it.
 */
#include "app/flowsheet/TimeInRange.h"

#include <algorithm>

namespace {

// Needs a valid date: an invalid QDate reports year, month and day as 0, which is no calendar day.
// ReadFlowsheet drops undated entries before it calls this, but `today` reaches it unchecked, so
// the caller must pass a valid one.
quality::TDay DayOf(const QDate& date) {
    using namespace std::chrono;
    return sys_days(year(date.year()) / month(static_cast<unsigned>(date.month())) /
                    day(static_cast<unsigned>(date.day())));
}

// The readings and, when `goalChanges` is given, every goal recorded with a visit, dated.
std::vector<quality::TInrReading> ReadFlowsheet(const TFlowsheetRecord& record, const QString& currentGoal,
                                                std::vector<quality::TGoalChange>* goalChanges) {
    struct TDated {
        QDate Date;
        QString Inr;
        QString Goal;
    };
    std::vector<TDated> dated;
    dated.reserve(static_cast<std::size_t>(record.Entries.size()));
    for (const TFlowsheetEntry& entry : record.Entries) {
        TFlowsheetEntry::TReading reading = entry.Reading();
        const QDate date = ParseDisplayDate(reading.DateText);
        if (date.isValid())
            dated.push_back({date, std::move(reading.Inr), std::move(reading.Goal)});
    }
    // The reply is in entry order; a result entered late still counts on its own day.
    std::stable_sort(dated.begin(), dated.end(),
                     [](const TDated& a, const TDated& b) { return a.Date < b.Date; });
    std::vector<quality::TInrReading> readings;
    readings.reserve(dated.size());
    QString goal = currentGoal;
    // Read again only when it changes: most visits repeat the goal before them.
    auto goalRange = quality::ParseGoalRange(goal.toStdString());
    for (const TDated& d : dated) {
        const QString& entryGoal = d.Goal;
        // A blank goal is no change: with goals "2-3", blank and "2.5-3.5", the second visit is
        // still read against "2-3".
        if (!entryGoal.trimmed().isEmpty()) {
            if (entryGoal != goal) {
                goal = entryGoal;
                goalRange = quality::ParseGoalRange(goal.toStdString());
            }
            // A goal set at a visit without an INR holds from that day, not from the next result.
            if (goalChanges)
                goalChanges->push_back({DayOf(d.Date), goalRange});
        }
        // Comes after the goal step, so a reading gets the goal of its own visit. An unreadable
        // INR gives no reading, though its goal has already been taken.
        const auto inr = quality::ParseInrBound(d.Inr.toStdString());
        if (inr)
            readings.push_back({DayOf(d.Date), *inr, goalRange});
    }
    return readings;
}

} // namespace

std::vector<quality::TInrReading> FlowsheetReadings(const TFlowsheetRecord& record,
                                                    const QString& currentGoal) {
    return ReadFlowsheet(record, currentGoal, nullptr);
}

quality::TControlAssessment AssessFlowsheetControl(const TFlowsheetRecord& record, const QString& currentGoal,
                                                   const QDate& today) {
    std::vector<quality::TGoalChange> goalChanges;
    const auto readings = ReadFlowsheet(record, currentGoal, &goalChanges);
    return quality::AssessControl(readings, quality::LastMonths(DayOf(today), quality::kQualityPeriodMonths),
                                  goalChanges);
}

QString TimeInRangeText(const quality::TControlAssessment& assessment) {
    const auto percent = assessment.Ttr.Percent();
    const QString figure = percent ? QString::number(quality::ShownPercent(*percent)) + QStringLiteral(" %")
                                   : QStringLiteral("None");
    return QStringLiteral("TTR (Rosendaal), last 6 months: ") + figure;
}

QString PoorControlText(const quality::TControlAssessment& assessment) {
    if (!assessment.PoorControl())
        return {};
    return QStringLiteral("Poor control: ") +
           QString::fromStdString(quality::CriteriaText(assessment.Criteria));
}

TTimeInRangeLabel::TTimeInRangeLabel(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("lblTTR"));
    setAccessibleName(QStringLiteral("Time in therapeutic range"));
}

void TTimeInRangeLabel::ShowAssessment(const quality::TControlAssessment& assessment) {
    setEnabled(true);
    setText(TimeInRangeText(assessment));
    // The text is set first, because text() is what gets spoken.
    if (FSpeech.Active())
        FSpeech.Say(text());
}

void TTimeInRangeLabel::GreyOut() {
    setEnabled(false);
}
