// The chart's mark texts and date axis as a clinician reads them: no text is crossed by the line,
// the first and last points stand whole inside the plot, at the widths the window is used at.
#include "app/logic/ChartMarks.h"
#include "app/flowsheet/FlowsheetPage.h"

#include "FlowsheetReplies.h"
#include "gui/GuiHarness.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

TEST(ChartMarks, TextGoesWhereTheLineLeavesRoom) {
    const QSizeF text(20, 12);
    const QRectF plot(0, 0, 400, 300);
    struct Case {
        const char* Name;
        QPointF Point;
        std::optional<QPointF> Previous, Next;
        bool Above; // else below
    } cases[] = {
        {"peak", {100, 100}, QPointF(60, 200), QPointF(140, 200), true},
        {"low point", {100, 200}, QPointF(60, 100), QPointF(140, 100), false},
        {"flat", {100, 150}, QPointF(60, 150), QPointF(140, 150), true},
        {"first, falling", {100, 100}, std::nullopt, QPointF(140, 200), true},
        {"first, rising", {100, 200}, std::nullopt, QPointF(140, 100), false},
        // At the top of the plot the text goes below, clear of the line.
        {"peak at the top", {100, 8}, QPointF(60, 200), QPointF(140, 200), false},
    };
    for (const Case& c : cases) {
        const QRectF box = app::MarkTextBox(c.Point, c.Previous, c.Next, text, plot);
        EXPECT_EQ(box.bottom() <= c.Point.y(), c.Above) << c.Name;
        if (c.Previous) {
            EXPECT_FALSE(app::SegmentCrosses(*c.Previous, c.Point, box)) << c.Name;
        }
        if (c.Next) {
            EXPECT_FALSE(app::SegmentCrosses(c.Point, *c.Next, box)) << c.Name;
        }
    }
    // A steep climb through the point: the text moves to the side.
    const QRectF side = app::MarkTextBox({100, 150}, QPointF(95, 290), QPointF(105, 10), text, plot);
    EXPECT_FALSE(app::SegmentCrosses({95, 290}, {100, 150}, side));
    EXPECT_FALSE(app::SegmentCrosses({100, 150}, {105, 10}, side));

    EXPECT_EQ(app::DateAxisPaddingDays(42, 600, 15), 2);
    EXPECT_GE(
        app::DateAxisPaddingDays(42, 300, 15) * 300.0 / (42 + 2 * app::DateAxisPaddingDays(42, 300, 15)), 15);
    EXPECT_EQ(app::DateAxisPaddingDays(0, 600, 15), 1);
}

TEST(ChartMarks, LowPointsAndTheEndsReadWholeAtEveryWidth) {
    EnsureGuiApplication();
    // The shape of patient 100's history: low values between higher ones, the first on the axis.
    const char* values[] = {"2.4", "1.7", "3.6", "1.8", "1.9", "2.1", "3.0", "2.0", "2.6", "1.9"};
    QStringList reply;
    const QDate first(2026, 3, 2);
    for (int i = 0; i < 10; ++i)
        reply.prepend(LocalInrLine(QString::fromLatin1(values[i]), first.addDays(14 * i)));
    // 1400 is about the chart's width in a window on a 1920-pixel screen.
    for (const int width : {640, 1100, 1400}) {
        TFlowsheetPage page;
        TInrChart* chart = page.Chart();
        page.LoadLocalInrs(reply);
        chart->resize(width, 360);
        chart->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(chart));
        QApplication::processEvents();

        const QList<QPointF> points = chart->MarkPositions();
        const QList<QRectF> boxes = chart->MarkTextBoxes();
        const QRectF plot = chart->PlotArea();
        ASSERT_EQ(points.size(), 10);
        ASSERT_EQ(boxes.size(), 10);
        for (int i = 0; i < points.size(); ++i) {
            const std::string where = std::to_string(width) + " point " + std::to_string(i);
            if (i > 0) {
                EXPECT_FALSE(app::SegmentCrosses(points[i - 1], points[i], boxes[i])) << where;
            }
            if (i + 1 < points.size()) {
                EXPECT_FALSE(app::SegmentCrosses(points[i], points[i + 1], boxes[i])) << where;
            }
            EXPECT_TRUE(plot.contains(QRectF(points[i] - QPointF(3, 3), QSizeF(6, 6))))
                << where << ": marker";
            EXPECT_TRUE(plot.contains(boxes[i])) << where << ": text";
        }
        // The padded axis still has its ticks on whole days.
        EXPECT_GT(chart->DateAxisPaddingDays(), 0);
        EXPECT_EQ(chart->DateAxisMinimum().date(), first.addDays(-chart->DateAxisPaddingDays()));
        EXPECT_EQ(chart->DateAxisMinimum().daysTo(chart->DateAxisMaximum()) % chart->DateAxisStepDays(), 0);
        EXPECT_EQ(chart->DateAxisMinimum().time(), QTime(0, 0));
    }
}

namespace {

bool AnyTwoOverlap(const QList<QRectF>& boxes) {
    for (qsizetype i = 0; i < boxes.size(); ++i)
        for (qsizetype j = i + 1; j < boxes.size(); ++j)
            // Touching texts read as one: a pixel of space at least.
            if (!boxes[i].isEmpty() && !boxes[j].isEmpty() &&
                boxes[i].adjusted(-1, 0, 1, 0).intersects(boxes[j]))
                return true;
    return false;
}

} // namespace

TEST(ChartMarks, TextsThatWouldOverlapAreLeftOutAndTheRestStay) {
    const QRectF plot(0, 0, 600, 300);
    const QSizeF text(20, 12);
    struct Case {
        const char* Name;
        int Points;
        double Step; // pixels between points
        bool AllPlaced;
    } cases[] = {
        {"sparse: every text has room", 10, 50, true},
        {"dense: a point every pixel", 300, 1, false},
        {"crowded at one x", 40, 0, false},
    };
    for (const Case& c : cases) {
        QList<QPointF> anchors;
        QList<QSizeF> sizes;
        for (int i = 0; i < c.Points; ++i) {
            anchors.append(QPointF(40 + i * c.Step, 150 + (i % 5) * 6));
            sizes.append(text);
        }
        const QList<QRectF> boxes = app::PlaceMarkTexts(anchors, sizes, plot);
        ASSERT_EQ(boxes.size(), c.Points) << c.Name;
        EXPECT_FALSE(AnyTwoOverlap(boxes)) << c.Name;
        const auto placed =
            std::count_if(boxes.begin(), boxes.end(), [](const QRectF& b) { return !b.isEmpty(); });
        EXPECT_EQ(placed == c.Points, c.AllPlaced) << c.Name;
        EXPECT_GT(placed, 0) << c.Name;
        for (qsizetype i = 0; i < boxes.size(); ++i) {
            if (boxes[i].isEmpty())
                continue;
            if (i > 0) {
                EXPECT_FALSE(app::SegmentCrosses(anchors[i - 1], anchors[i], boxes[i])) << c.Name;
            }
            if (i + 1 < boxes.size()) {
                EXPECT_FALSE(app::SegmentCrosses(anchors[i], anchors[i + 1], boxes[i])) << c.Name;
            }
        }
    }
}

TEST(ChartMarks, ALineOfManyPointsKeepsEachColumnsEndsAndExtremes) {
    QList<QPointF> points;
    for (int i = 0; i < 10000; ++i)
        points.append(QPointF(i, (i * 37) % 101 + (i == 5003 ? 500 : 0) - (i == 7001 ? 500 : 0)));
    const QList<QPointF> drawn = app::LinePointsForColumns(points, 0, 10000, 100);
    EXPECT_LE(drawn.size(), 400);
    EXPECT_EQ(drawn.first(), points.first());
    EXPECT_EQ(drawn.last(), points.last());
    EXPECT_TRUE(drawn.contains(points[5003])); // the highest
    EXPECT_TRUE(drawn.contains(points[7001])); // the lowest
    for (qsizetype i = 1; i < drawn.size(); ++i)
        EXPECT_LT(drawn[i - 1].x(), drawn[i].x());
    // Few points are drawn as they are.
    const QList<QPointF> few = points.mid(0, 300);
    EXPECT_EQ(app::LinePointsForColumns(few, 0, 300, 100), few);
}
