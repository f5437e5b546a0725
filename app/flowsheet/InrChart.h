#pragma once

// The INR chart of the Demographics page (objectName "chtINR"): one black line with small
// square markers and a mark at each point showing its mark text, a left axis fixed from 0
// to 7 (raised by results above 7), a date axis in the workstation's short date form in steps
// of a whole number of weeks, no legend. Title "INR" until a goal is known, then
// "INR  (Goal: 2.0-3.0)", and the goal range drawn as a band behind the line.

#include "app/flowsheet/InrSeries.h"

#include <QChartView>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class QAreaSeries;
class QLineSeries;
class TInrMarkLayer;
class QValueAxis;
class QDateTimeAxis;

// Screen-reader hooks the main window supplies (the accessibility layer); unset hooks
// mean no screen reader.
struct TSpeechHooks {
    std::function<bool()> ScreenReaderActive;
    std::function<void(const QString&)> Speak;
    bool Active() const { return ScreenReaderActive && ScreenReaderActive(); }
    void Say(const QString& text) const {
        if (Speak)
            Speak(text);
    }
};

inline constexpr double kInrAxisMaximum = 7.0;

class TInrChart : public QChartView {
    Q_OBJECT
public:
    explicit TInrChart(QWidget* parent = nullptr);
    ~TInrChart() override;

    TInrSeries& Series() { return FSeries; }
    const TInrSeries& Series() const { return FSeries; }

    // Step 14: the "KDTV INR" lines, plotted last line first.
    void PlotLocalInrs(const QStringList& reply);
    // Step 19: the "KDTV1 OUTINR" lines; see MergeOutsideInrs.
    TOutsideInrMerge MergeOutsideInrs(const QStringList& reply, const QString& headerDate,
                                      const QString& headerValue);

    void SetGoal(const QString& goal);
    QString Title() const;
    // The goal range the band behind the line shows; nothing when the goal is no range.
    std::optional<std::pair<double, double>> GoalBand() const { return FGoalBand; }
    double AxisMinimum() const;
    double AxisMaximum() const;
    // Dates of the first and last tick of the date axis, and the days between ticks.
    QDateTime DateAxisMinimum() const;
    QDateTime DateAxisMaximum() const;
    int DateAxisStepDays() const;
    // Mark texts in point order, as drawn; where each point and its text are drawn, in the
    // chart's coordinates, and the plot area.
    QStringList MarkTexts() const;
    QList<QRectF> MarkTextBoxes() const;
    QList<QPointF> MarkPositions() const;
    QRectF PlotArea() const;
    // Days the date axis reaches before the first and after the last result.
    int DateAxisPaddingDays() const { return FPaddingDays; }

    void SetSpeech(const TSpeechHooks& hooks) { FSpeech = hooks; }
    // What the chart says on focus with a screen reader running.
    QStringList SpokenDescription() const;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Redraw();
    void RaiseAxis(double value);
    void PlaceMarks();
    QList<QPointF> MarkAnchors() const;
    // The line from the points, as many as the plot's width can show.
    void DrawLine();
    void ApplyDateAxis();
    // The band over the whole date axis; the right margin wide enough for the last date.
    void UpdateGoalBand();
    void KeepLastDateInside();

    TInrSeries FSeries;
    QLineSeries* FLine = nullptr;
    QAreaSeries* FGoalArea = nullptr;
    QLineSeries* FGoalLow = nullptr;
    QLineSeries* FGoalHigh = nullptr;
    std::optional<std::pair<double, double>> FGoalBand;
    int FBaseRightMargin = 0;
    QList<QPointF> FLinePoints; // every point, on the chart's scale
    QValueAxis* FAxisY = nullptr;
    QDateTimeAxis* FAxisX = nullptr;
    // The square marker and the mark text of every point are drawn by this one item, placed anew
    // as the plot area changes: a long history costs one item, not one or two per point (made
    // again on every redraw).
    TInrMarkLayer* FMarks = nullptr;
    double FAxisMaximum = kInrAxisMaximum;
    int FStepDays = 7;
    int FPaddingDays = 0;
    QString FTitle = QStringLiteral("INR");
    TSpeechHooks FSpeech;
};
