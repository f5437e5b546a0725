// The INR chart draws the markers and mark texts of all its points with one item: a history of
// any length adds no items to the chart's scene, however often it is drawn again, and every point
// keeps its mark text in order.
#include "app/flowsheet/InrChart.h"

#include "FlowsheetReplies.h"
#include "base/DateTexts.h"

#include <QAbstractAxis>
#include <QApplication>
#include <QChart>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QImage>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

TEST(InrChartTest, ALongHistoryAddsNoItemsAndKeepsEveryMark) {
    TInrChart chart;
    chart.resize(640, 300);
    chart.show();
    const QDate first(2020, 1, 6);
    const auto history = [&](double fraction) {
        QStringList lines;
        for (int i = 0; i < 2000; ++i)
            lines.prepend(
                LocalInrLine(QString::number(1.5 + (i % 20) / 10.0, 'f', 1), first.addDays(i), fraction));
        return lines;
    };
    chart.PlotLocalInrs(history(0.25));
    QApplication::processEvents();
    const qsizetype items = chart.scene()->items().size();

    // As many points again over the same days (the axes stay as they are): not one item more.
    chart.PlotLocalInrs(history(0.75));
    chart.MergeOutsideInrs({OutsideInrLine(QStringLiteral("3.3"), first.addDays(2000))}, QString(),
                           QString());
    chart.resize(800, 360); // a new plot area places the marks again
    QApplication::processEvents();
    EXPECT_EQ(chart.Series().Count(), 4001);
    EXPECT_EQ(chart.scene()->items().size(), items);
    const QStringList marks = chart.MarkTexts();
    ASSERT_EQ(marks.size(), 4001);
    EXPECT_EQ(marks.first(), QStringLiteral("1.5"));
    EXPECT_EQ(marks.last(), QStringLiteral("3.3"));

    // No two mark texts overlap: where the points crowd, some go without a text.
    QList<QRectF> boxes = chart.MarkTextBoxes();
    boxes.removeIf([](const QRectF& box) { return box.isEmpty(); });
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_LT(boxes.size(), 4001);
    std::sort(boxes.begin(), boxes.end(),
              [](const QRectF& a, const QRectF& b) { return a.left() < b.left(); });
    for (qsizetype i = 0; i < boxes.size(); ++i)
        for (qsizetype j = i + 1; j < boxes.size() && boxes[j].left() < boxes[i].right(); ++j)
            EXPECT_FALSE(boxes[i].intersects(boxes[j])) << i << " and " << j;

    // The marks are painted: the chart shows black pixels (line, markers, texts) in its plot.
    const QImage image = chart.grab().toImage();
    int dark = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            dark += qGray(image.pixel(x, y)) < 64 ? 1 : 0;
    EXPECT_GT(dark, 100);
}

} // namespace

namespace {

// The goal range is drawn as a band behind the line, and the date of the last tick stands whole
// inside the chart at the widths the chart has in a 1024-pixel and a 1280-pixel window.
TEST(InrChartTest, TheGoalIsABandBehindTheLineAndTheLastDateIsNotCut) {
    for (const int width : {430, 520, 700}) {
        TInrChart chart;
        chart.resize(width, 300);
        chart.show();
        QStringList lines;
        const QDate first(2026, 9, 28);
        for (int i = 0; i < 8; ++i)
            lines.prepend(LocalInrLine(QString::number(1.6 + 0.3 * (i % 4), 'f', 1), first.addDays(14 * i)));
        chart.PlotLocalInrs(lines);
        EXPECT_FALSE(chart.GoalBand().has_value());
        chart.SetGoal(QStringLiteral("2.0-3.0"));
        ASSERT_TRUE(chart.GoalBand().has_value());
        EXPECT_EQ(*chart.GoalBand(), std::pair(2.0, 3.0));
        QApplication::processEvents();

        const QImage image = chart.grab().toImage();
        const QRectF plot = chart.PlotArea();
        const auto* axis = chart.chart()->axes(Qt::Horizontal).first();
        // Inside the band (between 2 and 3, away from the line and marks at the plot's left
        // edge) the background is tinted; below it, it is not.
        const auto tinted = [&](double inr) {
            const QPointF at = chart.chart()->mapToPosition(
                QPointF(double(chart.DateAxisMinimum().toMSecsSinceEpoch()) + 3600000.0, inr));
            const QColor c = image.pixelColor(QPoint(int(at.x()) + 2, int(at.y())));
            return c.green() > c.red() + 20;
        };
        EXPECT_TRUE(tinted(2.5)) << width;
        EXPECT_FALSE(tinted(1.0)) << width;
        EXPECT_FALSE(tinted(4.5)) << width;

        // Half the last date's label stands right of the plot: it must fit in the chart.
        const QFontMetricsF metrics(axis->labelsFont());
        const QString last = chart.DateAxisMaximum().toString(DisplayDateFormat());
        EXPECT_LE(plot.right() + metrics.horizontalAdvance(last) / 2, chart.width() - 1) << width;

        // No goal range: no band.
        chart.SetGoal(QString());
        EXPECT_FALSE(chart.GoalBand().has_value());
    }
}

} // namespace
