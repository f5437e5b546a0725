#include "app/flowsheet/InrChart.h"

#include "app/logic/ChartMarks.h"
#include "base/Clock.h"
#include "base/DateTexts.h"

#include "quality/ControlQuality.h"

#include <QAreaSeries>
#include <QDateTimeAxis>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QGraphicsItem>
#include <QHash>
#include <QLineSeries>
#include <QPainter>
#include <QPen>
#include <QStyleOptionGraphicsItem>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// At most this many steps along the date axis; longer histories step by more weeks.
constexpr int kMaxDateSteps = 6;

QDateTime DayToDateTime(double day) {
    return QDateTime::fromMSecsSinceEpoch(ChartDaysToMSecs(day), Qt::UTC);
}

} // namespace

// The marks of all points, drawn by one item: a black square of 6 pixels on each point and its
// mark text beside it where the line does not cross it (above when it can). Only the marks
// inside the exposed area are painted.
class TInrMarkLayer : public QGraphicsItem {
public:
    explicit TInrMarkLayer(QGraphicsItem* parent) : QGraphicsItem(parent) {
        setFlag(ItemUsesExtendedStyleOption);
        FFont.setPointSizeF(std::max(6.0, FFont.pointSizeF() - 1));
    }

    void SetTexts(QStringList texts) {
        FTexts = std::move(texts);
        const QFontMetricsF metrics(FFont);
        FWidths.resize(FTexts.size());
        // A long history repeats a few dozen texts: each is measured once.
        QHash<QString, qreal> measured;
        for (qsizetype i = 0; i < FTexts.size(); ++i) {
            auto at = measured.constFind(FTexts[i]);
            if (at == measured.constEnd())
                at = measured.insert(FTexts[i], metrics.horizontalAdvance(FTexts[i]));
            FWidths[i] = *at;
        }
    }
    const QStringList& Texts() const { return FTexts; }

    // Where the points are (in the chart's coordinates, in the order of the texts: the line's
    // order) and the plot area the texts should stay in, asked for when the marks are next
    // needed: a window being laid out resizes the chart several times before it is painted.
    void SetGeometrySource(std::function<QList<QPointF>()> anchors, std::function<QRectF()> plot) {
        FAnchorsOf = std::move(anchors);
        FPlotOf = std::move(plot);
    }
    void Place() {
        prepareGeometryChange();
        FPlaced = false;
        update();
    }
    const QList<QRectF>& TextBoxes() const {
        EnsurePlaced();
        return FBoxes;
    }
    const QList<QPointF>& Anchors() const {
        EnsurePlaced();
        return FAnchors;
    }
    qreal TextWidth(qsizetype i) const { return i >= 0 && i < FWidths.size() ? FWidths[i] : 0; }

    // The whole chart: marks stay near their points, and the points are inside it.
    QRectF boundingRect() const override { return parentItem() ? parentItem()->boundingRect() : QRectF(); }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*) override {
        EnsurePlaced();
        const QFontMetricsF metrics(FFont);
        painter->setFont(FFont);
        painter->setPen(Qt::black);
        for (qsizetype i = 0; i < FBoxes.size(); ++i) {
            const QRectF marker = MarkerBox(i);
            if (option->exposedRect.intersects(marker))
                painter->fillRect(marker, Qt::black);
            // A text that found no place of its own is left out (an empty box).
            if (!FBoxes[i].isEmpty() && option->exposedRect.intersects(FBoxes[i]))
                painter->drawText(QPointF(FBoxes[i].left(), FBoxes[i].top() + metrics.ascent()), FTexts[i]);
        }
    }

private:
    QRectF MarkerBox(qsizetype i) const { return QRectF(FAnchors[i].x() - 3, FAnchors[i].y() - 3, 6, 6); }

    void EnsurePlaced() const {
        if (FPlaced)
            return;
        FPlaced = true;
        const QList<QPointF> anchors = FAnchorsOf ? FAnchorsOf() : QList<QPointF>();
        FAnchors = anchors.mid(0, std::min(anchors.size(), FTexts.size()));
        const QFontMetricsF metrics(FFont);
        QList<QSizeF> sizes;
        sizes.reserve(FAnchors.size());
        for (qsizetype i = 0; i < FAnchors.size(); ++i)
            sizes.append(QSizeF(FWidths[i], metrics.height()));
        FBoxes = app::PlaceMarkTexts(FAnchors, sizes, FPlotOf ? FPlotOf() : QRectF());
    }

    QFont FFont;
    QStringList FTexts;
    QList<qreal> FWidths;
    std::function<QList<QPointF>()> FAnchorsOf;
    std::function<QRectF()> FPlotOf;
    mutable bool FPlaced = false;
    mutable QList<QPointF> FAnchors;
    mutable QList<QRectF> FBoxes;
};

TInrChart::TInrChart(QWidget* parent) : QChartView(parent) {
    setObjectName(QStringLiteral("chtINR"));
    setRenderHint(QPainter::Antialiasing);
    setFocusPolicy(Qt::ClickFocus);
    setAccessibleName(QStringLiteral("INR chart"));
    QChart* inrChart = new QChart();
    inrChart->legend()->hide();
    inrChart->setTitle(QStringLiteral("INR"));

    // The goal band goes in first, so the line and its marks are drawn over it.
    FGoalLow = new QLineSeries(inrChart);
    FGoalHigh = new QLineSeries(inrChart);
    FGoalArea = new QAreaSeries(FGoalHigh, FGoalLow);
    FGoalArea->setPen(Qt::NoPen);
    FGoalArea->setBrush(QColor(46, 160, 67, 56)); // a light green the black line reads well on
    FGoalArea->setVisible(false);
    inrChart->addSeries(FGoalArea);

    FLine = new QLineSeries(inrChart);
    // A one-pixel cosmetic pen is drawn without building a stroke outline: a line of tens of
    // thousands of points paints in a fraction of the time a wider pen takes.
    QPen linePen(QColor(Qt::black), 1);
    linePen.setCosmetic(true);
    FLine->setPen(linePen);
    inrChart->addSeries(FLine);

    FAxisX = new QDateTimeAxis(inrChart);
    FAxisX->setFormat(DisplayDateFormat());
    FAxisX->setTruncateLabels(false);
    FAxisY = new QValueAxis(inrChart);
    FAxisY->setLabelFormat(QStringLiteral("%.0f"));
    FAxisY->setTruncateLabels(false);
    inrChart->addAxis(FAxisX, Qt::AlignBottom);
    inrChart->addAxis(FAxisY, Qt::AlignLeft);
    FLine->attachAxis(FAxisX);
    FLine->attachAxis(FAxisY);
    FGoalArea->attachAxis(FAxisX);
    FGoalArea->attachAxis(FAxisY);
    FBaseRightMargin = inrChart->margins().right();
    setChart(inrChart);
    FMarks = new TInrMarkLayer(inrChart);
    FMarks->setZValue(100); // above the series, as the marks of a point are
    FMarks->SetGeometrySource([this] { return MarkAnchors(); }, [this] { return chart()->plotArea(); });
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
    FTitle =
        goal.isEmpty() ? QStringLiteral("INR") : QStringLiteral("INR  (Goal: ") + goal + QLatin1Char(')');
    // The chart draws its title as rich text, which would fold the two blanks into one.
    chart()->setTitle(FTitle.toHtmlEscaped().replace(QStringLiteral("  "), QStringLiteral("&nbsp; ")));
    const std::optional<quality::TGoalRange> range = quality::ParseGoalRange(goal.toStdString());
    FGoalBand = range ? std::optional(std::pair(range->Low, range->High)) : std::nullopt;
    UpdateGoalBand();
}

void TInrChart::UpdateGoalBand() {
    FGoalArea->setVisible(FGoalBand.has_value());
    if (!FGoalBand)
        return;
    const double first = double(FAxisX->min().toMSecsSinceEpoch());
    const double last = double(FAxisX->max().toMSecsSinceEpoch());
    FGoalLow->replace({QPointF(first, FGoalBand->first), QPointF(last, FGoalBand->first)});
    FGoalHigh->replace({QPointF(first, FGoalBand->second), QPointF(last, FGoalBand->second)});
}

void TInrChart::KeepLastDateInside() {
    // The last tick's date is centred on the plot's right edge: half of it stands beyond.
    const QFontMetricsF metrics(FAxisX->labelsFont());
    const QString last = FAxisX->max().toString(FAxisX->format());
    const int needed = static_cast<int>(std::ceil(metrics.horizontalAdvance(last) / 2)) + 6;
    QMargins margins = chart()->margins();
    const int right = std::max(FBaseRightMargin, needed);
    if (margins.right() != right) {
        margins.setRight(right);
        chart()->setMargins(margins);
    }
}

QString TInrChart::Title() const {
    return FTitle;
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
    return FMarks->Texts();
}

void TInrChart::RaiseAxis(double value) {
    if (value > FAxisMaximum)
        FAxisMaximum = value;
}

void TInrChart::Redraw() {
    FLinePoints.clear();
    FLinePoints.reserve(FSeries.Count());
    for (const TInrPoint& point : FSeries.Points())
        FLinePoints.append(QPointF(double(ChartDaysToMSecs(point.X)), point.Y));
    FAxisY->setRange(0, FAxisMaximum);
    // Steps of 1 from 0; a raised maximum that is no whole number gets its own last tick.
    FAxisY->setTickCount(static_cast<int>(std::ceil(FAxisMaximum)) + 1);

    QStringList texts;
    texts.reserve(static_cast<qsizetype>(FSeries.Count()));
    for (const TInrPoint& point : FSeries.Points())
        texts.append(point.Values.SeriesValue);
    FMarks->SetTexts(std::move(texts));
    ApplyDateAxis();
    DrawLine();
    PlaceMarks();
}

void TInrChart::DrawLine() {
    // Two columns a pixel keep the antialiased line as it would be drawn from every point.
    const int columns = 2 * std::max(400, static_cast<int>(chart()->plotArea().width()));
    const QList<QPointF> drawn =
        app::LinePointsForColumns(FLinePoints, double(FAxisX->min().toMSecsSinceEpoch()),
                                  double(FAxisX->max().toMSecsSinceEpoch()), columns);
    if (drawn != FLine->points())
        FLine->replace(drawn);
}

void TInrChart::ApplyDateAxis() {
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
    // The first and last points stand clear of the axes, marker and mark text whole: whole days
    // before and after them, as many as the plot's width needs, in a number that keeps every
    // tick on a whole day (the days between ticks grow by 2 * padding / steps).
    const qsizetype count = static_cast<qsizetype>(FSeries.Count());
    const double margin = 5 + std::max({7.0, FMarks->TextWidth(0) / 2, FMarks->TextWidth(count - 1) / 2});
    const double plotWidth = chart()->plotArea().width() > 4 * margin ? chart()->plotArea().width() : 400;
    const int unit = steps % 2 == 0 ? steps / 2 : steps;
    int padding = app::DateAxisPaddingDays(double(steps) * FStepDays, plotWidth, margin);
    padding = (padding + unit - 1) / unit * unit;
    FPaddingDays = padding;
    FStepDays += 2 * padding / steps;
    FAxisX->setRange(DayToDateTime(first - padding),
                     DayToDateTime(first - padding + double(steps) * FStepDays));
    FAxisX->setTickCount(steps + 1);
    UpdateGoalBand();
    KeepLastDateInside();
}

void TInrChart::PlaceMarks() {
    FMarks->Place();
}

QList<QPointF> TInrChart::MarkAnchors() const {
    const std::vector<TInrPoint>& points = FSeries.Points();
    QList<QPointF> anchors;
    anchors.reserve(static_cast<qsizetype>(points.size()));
    for (const TInrPoint& point : points)
        anchors.append(chart()->mapToPosition(QPointF(double(ChartDaysToMSecs(point.X)), point.Y), FLine));
    return anchors;
}

void TInrChart::resizeEvent(QResizeEvent* event) {
    QChartView::resizeEvent(event);
    // A narrower plot needs more days of padding for the same pixels.
    ApplyDateAxis();
    DrawLine();
    PlaceMarks();
}

QList<QRectF> TInrChart::MarkTextBoxes() const {
    return FMarks->TextBoxes();
}

QList<QPointF> TInrChart::MarkPositions() const {
    return FMarks->Anchors();
}

QRectF TInrChart::PlotArea() const {
    return chart()->plotArea();
}

QStringList TInrChart::SpokenDescription() const {
    QStringList spoken{QStringLiteral("This chart plots INR as a function of time.")};
    if (FSeries.Count() == 0) {
        spoken.append(QStringLiteral("There are no INR values to report."));
        return spoken;
    }
    for (const TInrPoint& point : FSeries.Points()) {
        spoken.append(QStringLiteral("The INR value was ") + point.Values.SeriesValue);
        spoken.append(QStringLiteral("on ") + DisplayServerDate(point.Label));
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
