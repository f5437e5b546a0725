/*
 * Places a mark's text around its marker and works out how far to widen the date axis. MarkTextBox
 * lists six boxes in order of preference and uses SegmentCrosses to reject those the line runs
 * through.
 */
#include "app/logic/ChartMarks.h"

#include <QLineF>

#include <cmath>

namespace app {

namespace {

// Half the marker and a small gap between marker and text.
constexpr double kMarkerHalf = 3;
constexpr double kGap = 2;

} // namespace

bool SegmentCrosses(QPointF a, QPointF b, const QRectF& box) {
    // Needed for a segment lying wholly inside the box, which meets none of the four edges.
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

QRectF MarkTextBox(QPointF point, std::optional<QPointF> previous, std::optional<QPointF> next, QSizeF text,
                   const QRectF& plot) {
    const double w = text.width();
    const double h = text.height();
    // Pixel y grows downwards: for a point at y 100 and text 12 high, the upper box runs from 83
    // to 95 and the lower one starts at 105.
    const double above = point.y() - kMarkerHalf - kGap - h;
    const double below = point.y() + kMarkerHalf + kGap;
    const double centred = point.x() - w / 2;
    const double right = point.x() + kMarkerHalf + kGap;
    const double left = point.x() - kMarkerHalf - kGap - w;
    const QRectF candidates[] = {
        {centred, above, w, h}, {centred, below, w, h}, {right, above, w, h},
        {left, above, w, h},    {right, below, w, h},   {left, below, w, h},
    };
    auto clear = [&](const QRectF& box) {
        return !(previous && SegmentCrosses(*previous, point, box)) &&
               !(next && SegmentCrosses(point, *next, box));
    };
    for (const QRectF& box : candidates)
        if (clear(box) && plot.contains(box))
            return box;
    // Staying clear of the line matters more than staying inside the plot, so the plot test is
    // dropped first.
    for (const QRectF& box : candidates)
        if (clear(box))
            return box;
    return candidates[0];
}

int DateAxisPaddingDays(double spanDays, double plotWidth, double margin) {
    // Also keeps the divisor below above zero.
    if (plotWidth <= 2 * margin || spanDays <= 0)
        return 1;
    // The padding itself widens the axis: margin / plotWidth of the padded span, on each side.
    const double share = margin / plotWidth;
    // For 90 days, 800 pixels and a margin of 100, the share is 0.125, the padded span 120 and the
    // result 15 days.
    const double padded = spanDays / (1 - 2 * share);
    return std::max(1, static_cast<int>(std::ceil(padded * share)));
}

} // namespace app
