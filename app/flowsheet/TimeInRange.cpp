#include "app/flowsheet/TimeInRange.h"

#include <algorithm>

namespace {

quality::TDay DayOf(const QDate& date) {
    using namespace std::chrono;
    return sys_days(year(date.year()) / month(static_cast<unsigned>(date.month())) /
                    day(static_cast<unsigned>(date.day())));
}

} // namespace

std::vector<quality::TInrReading> FlowsheetReadings(const TFlowsheetRecord& record,
                                                    const QString& currentGoal) {
    struct TDated {
        QDate Date;
        const TFlowsheetEntry* Entry;
    };
    std::vector<TDated> dated;
    for (const TFlowsheetEntry& entry : record.Entries) {
        const QDate date = ParseDisplayDate(entry.DateText());
        if (date.isValid())
            dated.push_back({date, &entry});
    }
    // The reply is in entry order; a result entered late still counts on its own day.
    std::stable_sort(dated.begin(), dated.end(),
                     [](const TDated& a, const TDated& b) { return a.Date < b.Date; });
    std::vector<quality::TInrReading> readings;
    QString goal = currentGoal;
    for (const TDated& d : dated) {
        if (!d.Entry->Goal().trimmed().isEmpty())
            goal = d.Entry->Goal();
        const auto inr = quality::ParseInrBound(d.Entry->Inr().toStdString());
        if (inr)
            readings.push_back({DayOf(d.Date), *inr, quality::ParseGoalRange(goal.toStdString())});
    }
    return readings;
}

quality::TControlAssessment AssessFlowsheetControl(const TFlowsheetRecord& record, const QString& currentGoal,
                                                   const QDate& today) {
    return quality::AssessControl(FlowsheetReadings(record, currentGoal),
                                  quality::LastMonths(DayOf(today), quality::kQualityPeriodMonths));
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
    if (FSpeech.Active())
        FSpeech.Say(text());
}

void TTimeInRangeLabel::GreyOut() {
    setEnabled(false);
}
