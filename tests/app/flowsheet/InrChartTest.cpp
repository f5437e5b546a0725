// The INR chart draws the markers and mark texts of all its points with one item: a history of
// any length adds no items to the chart's scene, however often it is drawn again, and every point
// keeps its mark text in order.
#include "app/flowsheet/InrChart.h"

#include "FlowsheetReplies.h"

#include <QApplication>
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
