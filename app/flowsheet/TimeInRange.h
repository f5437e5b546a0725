#pragma once
// Time in therapeutic range and the poor-control flags for the loaded flowsheet. The rules are
// those of the quality library (the server's clinic report uses the same); here the flowsheet's
// entries become dated readings with the goal in force at each.

#include "app/flowsheet/FlowsheetRecord.h"
#include "app/flowsheet/InrChart.h"

#include "quality/ControlQuality.h"

#include <QDate>
#include <QLabel>
#include <QString>

// The readings of a flowsheet, local and outside laboratories alike: every entry with a dated,
// readable INR. Entries are taken in date order (entry order within a day); each carries the
// goal recorded with it, or the last one recorded before it, or, before any, `currentGoal`
// (the record's). A goal recorded with a visit without an INR is carried by the later readings.
std::vector<quality::TInrReading> FlowsheetReadings(const TFlowsheetRecord& record,
                                                    const QString& currentGoal);

// The assessment over the last six months up to `today`. Every goal recorded with a visit is
// also passed as a dated goal change, so one set at a visit without an INR holds from that day.
quality::TControlAssessment AssessFlowsheetControl(const TFlowsheetRecord& record, const QString& currentGoal,
                                                   const QDate& today);

// "TTR (Rosendaal), last 6 months: NN %", or "... : None" when no day could be counted.
QString TimeInRangeText(const quality::TControlAssessment& assessment);
// "Poor control: " + the criteria met; empty when none is.
QString PoorControlText(const quality::TControlAssessment& assessment);

// objectName "lblTTR": the figure beside percent in goal. Greyed out when the goal changes, as
// the percent figure is, until it is computed again.
class TTimeInRangeLabel : public QLabel {
    Q_OBJECT
public:
    explicit TTimeInRangeLabel(QWidget* parent = nullptr);

    void SetSpeech(const TSpeechHooks& hooks) { FSpeech = hooks; }
    // Shows the figure (enabled again) and says it when a screen reader runs.
    void ShowAssessment(const quality::TControlAssessment& assessment);
    void GreyOut();

private:
    TSpeechHooks FSpeech;
};
