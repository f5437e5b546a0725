#include "app/flowsheet/InrChart.h"

#include "base/Clock.h"

#include <QDateTimeAxis>
#include <QFocusEvent>
#include <QGraphicsSimpleTextItem>
#include <QLineSeries>
#include <QPen>
#include <QScatterSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

// At most this many steps along the date axis; longer histories step by more weeks.
constexpr int kMaxDateSteps = 6;

QDateTime DayToDateTime(double day) {
    return QDateTime::fromMSecsSinceEpoch(ChartDaysToMSecs(day), Qt::UTC);
}

} // namespace

TInrChart::TInrChart(QWidget* parent) : QChartView(parent) {
    setObjectName(QStringLiteral("chtINR"));
    setRenderHint(QPainter::Antialiasing);
    setFocusPolicy(Qt::ClickFocus);
    setAccessibleName(QStringLiteral("INR chart"));
    QChart* inrChart = new QChart();
    inrChart->legend()->hide();
    inrChart->setTitle(QStringLiteral("INR"));

    FLine = new QLineSeries(inrChart);
    FLine->setPen(QPen(QColor(Qt::black), 1.5));
    FMarkers = new QScatterSeries(inrChart);
    FMarkers->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    FMarkers->setMarkerSize(6);
    FMarkers->setColor(QColor(Qt::black));
    FMarkers->setBorderColor(QColor(Qt::black));
    inrChart->addSeries(FLine);
    inrChart->addSeries(FMarkers);

    FAxisX = new QDateTimeAxis(inrChart);
    FAxisX->setFormat(QStringLiteral("M/d/yyyy"));
    FAxisX->setTruncateLabels(false);
    FAxisY = new QValueAxis(inrChart);
    FAxisY->setLabelFormat(QStringLiteral("%.0f"));
    FAxisY->setTruncateLabels(false);
    inrChart->addAxis(FAxisX, Qt::AlignBottom);
    inrChart->addAxis(FAxisY, Qt::AlignLeft);
    for (QXYSeries* series : {static_cast<QXYSeries*>(FLine), static_cast<QXYSeries*>(FMarkers)}) {
        series->attachAxis(FAxisX);
        series->attachAxis(FAxisY);
    }
    setChart(inrChart);
    connect(inrChart, &QChart::plotAreaChanged, this, [this] { PlaceMarks(); });
    Redraw();
}

TInrChart::~TInrChart() = default;

void TInrChart::PlotLocalInrs(const QStringList& reply) {
    ::PlotLocalInrs(FSeries, reply);
    // A local result above 7 raises the axis too, so no result is drawn outside the chart.
    for (const TInrPoint& point : FSeries.Points())
        RaiseAxis(point.Y);
    Redraw();
}

TOutsideInrMerge TInrChart::MergeOutsideInrs(const QStringList& reply, const QString& headerDate,
                                             const QString& headerValue) {
    const TOutsideInrMerge merge = ::MergeOutsideInrs(FSeries, reply, headerDate, headerValue);
    if (merge.AxisMaximum)
        RaiseAxis(*merge.AxisMaximum);
    Redraw();
    return merge;
}

void TInrChart::SetGoal(const QString& goal) {
    chart()->setTitle(goal.isEmpty() ? QStringLiteral("INR")
                                     : QStringLiteral("INR  (Goal: ") + goal + QLatin1Char(')'));
}

QString TInrChart::Title() const {
    return chart()->title();
}

double TInrChart::AxisMinimum() const {
    return FAxisY->min();
}

double TInrChart::AxisMaximum() const {
    return FAxisY->max();
}

QDateTime TInrChart::DateAxisMinimum() const {
    return FAxisX->min();
}

QDateTime TInrChart::DateAxisMaximum() const {
    return FAxisX->max();
}

int TInrChart::DateAxisStepDays() const {
    return FStepDays;
}

QStringList TInrChart::MarkTexts() const {
    QStringList texts;
    for (const QGraphicsSimpleTextItem* mark : FMarks)
        texts.append(mark->text());
    return texts;
}

void TInrChart::RaiseAxis(double value) {
    if (value > FAxisMaximum)
        FAxisMaximum = value;
}

void TInrChart::Redraw() {
    QList<QPointF> points;
    points.reserve(FSeries.Count());
    for (const TInrPoint& point : FSeries.Points())
        points.append(QPointF(double(ChartDaysToMSecs(point.X)), point.Y));
    FLine->replace(points);
    FMarkers->replace(points);
    FAxisY->setRange(0, FAxisMaximum);
    // Steps of 1 from 0; a raised maximum that is no whole number gets its own last tick.
    FAxisY->setTickCount(static_cast<int>(std::ceil(FAxisMaximum)) + 1);

    // Whole days from the first result, in steps of whole weeks.
    double first = std::floor(FSeries.Count() > 0 ? FSeries.Points().front().X : 0);
    double last = FSeries.Count() > 0 ? FSeries.Points().back().X : 0;
    if (FSeries.Count() == 0) {
        const QDate today = Today();
        first = QDate(1899, 12, 30).daysTo(today) - 7;
        last = first + 7;
    }
    const double span = std::max(1.0, std::ceil(last) - first);
    const int weeks = static_cast<int>(std::ceil(span / 7));
    FStepDays = 7 * std::max(1, (weeks + kMaxDateSteps - 1) / kMaxDateSteps);
    const int steps = std::max(1, static_cast<int>(std::ceil(span / FStepDays)));
    FAxisX->setRange(DayToDateTime(first), DayToDateTime(first + double(steps) * FStepDays));
    FAxisX->setTickCount(steps + 1);

    qDeleteAll(FMarks);
    FMarks.clear();
    for (const TInrPoint& point : FSeries.Points()) {
        auto* mark = new QGraphicsSimpleTextItem(point.Values.SeriesValue, chart());
        QFont font = mark->font();
        font.setPointSizeF(std::max(6.0, font.pointSizeF() - 1));
        mark->setFont(font);
        FMarks.append(mark);
    }
    PlaceMarks();
}

void TInrChart::PlaceMarks() {
    const std::vector<TInrPoint>& points = FSeries.Points();
    for (int i = 0; i < FMarks.size() && i < static_cast<int>(points.size()); ++i) {
        const QPointF at =
            chart()->mapToPosition(QPointF(double(ChartDaysToMSecs(points[i].X)), points[i].Y), FLine);
        const QRectF box = FMarks[i]->boundingRect();
        FMarks[i]->setPos(at.x() - box.width() / 2, at.y() - box.height() - 4);
    }
}

void TInrChart::resizeEvent(QResizeEvent* event) {
    QChartView::resizeEvent(event);
    PlaceMarks();
}

QStringList TInrChart::SpokenDescription() const {
    QStringList spoken{QStringLiteral("This chart plots INR as a function of time.")};
    if (FSeries.Count() == 0) {
        spoken.append(QStringLiteral("There are no INR values to report."));
        return spoken;
    }
    for (const TInrPoint& point : FSeries.Points()) {
        spoken.append(QStringLiteral("The INR value was ") + point.Values.SeriesValue);
        spoken.append(QStringLiteral("on ") + point.Label);
    }
    return spoken;
}

void TInrChart::focusInEvent(QFocusEvent* event) {
    QChartView::focusInEvent(event);
    if (!FSpeech.Active())
        return;
    for (const QString& text : SpokenDescription())
        FSpeech.Say(text);
}
