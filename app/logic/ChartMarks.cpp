/*
 * Works out pixel boxes for the texts beside a chart line's points, thins long lines before
 * drawing, and sizes the padding of a date axis. Both placing functions take six places from
 * Candidates and drop those ClearOfLine finds crossed by the line. PlaceMarkTexts also checks each
 * box against the texts placed earlier in the same call, so the order of the anchors decides who
 * gets a contested place. Nothing is kept between calls.
 */
#include "app/logic/ChartMarks.h"

#include <QHash>
#include <QLineF>

#include <algorithm>
#include <array>

#include <cmath>

namespace app {

namespace {

// Half the marker and a small gap between marker and text.
constexpr double kMarkerHalf = 3;
constexpr double kGap = 2;
constexpr double kTextSpace = 1.5;

} // namespace

bool SegmentCrosses(QPointF a, QPointF b, const QRectF& box) {
    // A segment lying wholly inside the box meets none of its edges, so the end points are tested
    // before the edges are.
    if (box.contains(a) || box.contains(b))
        return true;
    const QLineF segment(a, b);
    const QLineF edges[] = {{box.topLeft(), box.topRight()},
                            {box.topRight(), box.bottomRight()},
                            {box.bottomRight(), box.bottomLeft()},
                            {box.bottomLeft(), box.topLeft()}};
    for (const QLineF& edge : edges)
        if (segment.intersects(edge, nullptr) == QLineF::BoundedIntersection)
            return true;
    return false;
}

namespace {

// The places a point's text may take, in the order they are tried.
std::array<QRectF, 6> Candidates(QPointF point, QSizeF text) {
    const double w = text.width();
    const double h = text.height();
    // For a point at (100, 50) and a text 20 by 10, above is 35, so the box ends at 45, five
    // pixels over the point; left is 75, so that box ends at 95.
    const double above = point.y() - kMarkerHalf - kGap - h;
    const double below = point.y() + kMarkerHalf + kGap;
    const double centred = point.x() - w / 2;
    const double right = point.x() + kMarkerHalf + kGap;
    const double left = point.x() - kMarkerHalf - kGap - w;
    return {{
        {centred, above, w, h},
        {centred, below, w, h},
        {right, above, w, h},
        {left, above, w, h},
        {right, below, w, h},
        {left, below, w, h},
    }};
}

// A missing neighbour, as at either end of the line, counts as clear.
bool ClearOfLine(const QRectF& box, QPointF point, std::optional<QPointF> previous,
                 std::optional<QPointF> next) {
    return !(previous && SegmentCrosses(*previous, point, box)) &&
           !(next && SegmentCrosses(point, *next, box));
}

// The texts placed so far, filed by the square cells of the plot they touch, so a new text is
// checked only against its neighbours.
class TPlacedTexts {
public:
    bool Overlaps(const QRectF& box) const {
        bool overlaps = false;
        ForCells(box, [&](qint64 cell) {
            const auto it = FCells.constFind(cell);
            if (it == FCells.constEnd())
                return false;
            // QRectF::intersects is false for boxes that merely share an edge, so touching texts
            // do not count as overlapping.
            for (const QRectF& placed : *it)
                if (placed.intersects(box))
                    return overlaps = true;
            return false;
        });
        return overlaps;
    }
    void Add(const QRectF& box) {
        ForCells(box, [&](qint64 cell) {
            // The box is filed under every cell it touches; with one cell alone, a neighbour
            // reaching in from another cell would be missed.
            FCells[cell].append(box);
            return false;
        });
    }

private:
    static constexpr double kCell = 32;
    // Visits the cells a box touches until `visit` returns true.
    template <typename F> static void ForCells(const QRectF& box, F&& visit) {
        // Rounding down rather than towards zero keeps cells equally wide on both sides of zero:
        // -5 falls in cell -1, not 0. A box from 30 to 50 touches cells 0 and 1.
        const qint64 left = qint64(std::floor(box.left() / kCell)),
                     right = qint64(std::floor(box.right() / kCell));
        const qint64 top = qint64(std::floor(box.top() / kCell)),
                     bottom = qint64(std::floor(box.bottom() / kCell));
        for (qint64 x = left; x <= right; ++x)
            for (qint64 y = top; y <= bottom; ++y)
                if (visit((x << 32) ^ (y & 0xffffffff)))
                    return;
    }
    QHash<qint64, QList<QRectF>> FCells;
};

} // namespace

QRectF MarkTextBox(QPointF point, std::optional<QPointF> previous, std::optional<QPointF> next, QSizeF text,
                   const QRectF& plot) {
    const std::array<QRectF, 6> candidates = Candidates(point, text);
    // Staying clear of the line outranks staying inside the plot, so the second pass accepts a
    // clear box that sticks out. Unlike PlaceMarkTexts, this always returns a box, even a crossed
    // one.
    for (const QRectF& box : candidates)
        if (ClearOfLine(box, point, previous, next) && plot.contains(box))
            return box;
    for (const QRectF& box : candidates)
        if (ClearOfLine(box, point, previous, next))
            return box;
    return candidates[0];
}

QList<QRectF> PlaceMarkTexts(const QList<QPointF>& anchors, const QList<QSizeF>& texts, const QRectF& plot) {
    // Surplus anchors or texts are ignored, and each box starts empty, which is what a skipped
    // point keeps.
    const qsizetype count = std::min(anchors.size(), texts.size());
    QList<QRectF> boxes(count);
    TPlacedTexts placed;
    for (qsizetype i = 0; i < count; ++i) {
        const QPointF point = anchors[i];
        const std::optional<QPointF> previous = i > 0 ? std::optional<QPointF>(anchors[i - 1]) : std::nullopt;
        const std::optional<QPointF> next =
            i + 1 < count ? std::optional<QPointF>(anchors[i + 1]) : std::nullopt;
        // A point the chart could not place (no plot yet) gets no text.
        if (!std::isfinite(point.x()) || !std::isfinite(point.y()) || std::abs(point.x()) > 1e6 ||
            std::abs(point.y()) > 1e6)
            continue;
        const std::array<QRectF, 6> candidates = Candidates(point, texts[i]);
        // Texts keep a pixel of space between them, so two never read as one ("2.93").
        auto free = [&](const QRectF& box) {
            // Only the box being tried is widened, not the stored ones, so the gap between
            // neighbours is at least 1.5 pixels rather than 3.
            return !placed.Overlaps(box.adjusted(-kTextSpace, 0, kTextSpace, 0)) &&
                   ClearOfLine(box, point, previous, next);
        };
        const QRectF* chosen = nullptr;
        for (const QRectF& box : candidates)
            if (plot.contains(box) && free(box)) {
                chosen = &box;
                break;
            }
        if (!chosen)
            for (const QRectF& box : candidates)
                if (free(box)) {
                    chosen = &box;
                    break;
                }
        if (chosen) {
            boxes[i] = *chosen;
            placed.Add(*chosen);
        }
    }
    return boxes;
}

QList<QPointF> LinePointsForColumns(const QList<QPointF>& points, double first, double last, int columns) {
    // Up to four points are kept per column, so with 100 columns a line of 400 points or fewer is
    // returned as it is. An empty or reversed range is caught here too, before the division.
    if (columns < 1 || points.size() <= 4 * qsizetype(columns) || !(last > first))
        return points;
    QList<QPointF> kept;
    kept.reserve(4 * qsizetype(columns) + 8);
    const double scale = columns / (last - first);
    // With first 0, last 100 and 50 columns, x = 3 gives column 1. Points outside the range get
    // columns below 0 or from 50 up and are thinned like the rest, not dropped.
    auto columnOf = [&](double x) { return qint64(std::floor((x - first) * scale)); };
    qsizetype start = 0;
    while (start < points.size()) {
        const qint64 column = columnOf(points[start].x());
        qsizetype end = start + 1;
        qsizetype low = start, high = start;
        // A group is a run of neighbouring points in one column, so the points must be in x order
        // for a column to form a single group.
        for (; end < points.size() && columnOf(points[end].x()) == column; ++end) {
            if (points[end].y() < points[low].y())
                low = end;
            if (points[end].y() > points[high].y())
                high = end;
        }
        // Sorting restores line order and brings repeated indexes together: start 10, low 12, high
        // 10 and last 14 become 10, 10, 12, 14, and points 10, 12 and 14 are kept.
        qsizetype picked[] = {start, low, high, end - 1};
        std::sort(std::begin(picked), std::end(picked));
        for (qsizetype i = 0; i < 4; ++i)
            if (i == 0 || picked[i] != picked[i - 1])
                kept.append(points[picked[i]]);
        start = end;
    }
    return kept;
}

int DateAxisPaddingDays(double spanDays, double plotWidth, double margin) {
    // At half the plot or more, the two margins would make the divisor below zero or negative.
    if (plotWidth <= 2 * margin || spanDays <= 0)
        return 1;
    // The padding itself widens the axis: margin / plotWidth of the padded span, on each side.
    const double share = margin / plotWidth;
    // For 100 days on 500 pixels with a margin of 25, share is 0.05, the padded span about 111.1
    // days, and the padding 5.56, rounded up to 6.
    const double padded = spanDays / (1 - 2 * share);
    return std::max(1, static_cast<int>(std::ceil(padded * share)));
}

} // namespace app
