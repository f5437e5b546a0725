#pragma once
// Where the chart writes a point's mark text: beside its marker, never crossed by the line to
// the points before and after it, and inside the plot area where that is possible.
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace app {

// The box of the text for `point` (all in pixels): above the marker when the line leaves it
// free, else below, else above or below to the side; the first of those inside `plot` and clear
// of the line, else the first clear one, else above.
QRectF MarkTextBox(QPointF point, std::optional<QPointF> previous, std::optional<QPointF> next, QSizeF text,
                   const QRectF& plot);

// True when the segment from `a` to `b` passes through the box.
bool SegmentCrosses(QPointF a, QPointF b, const QRectF& box);

// Days to add before the first and after the last result so that a point's marker and half
// its text stand inside the plot: `margin` pixels on a plot `plotWidth` pixels wide showing
// `spanDays` days; whole days, at least one.
int DateAxisPaddingDays(double spanDays, double plotWidth, double margin);

} // namespace app
