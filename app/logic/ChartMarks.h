#pragma once
// Where the chart writes a point's mark text: beside its marker, never crossed by the line to
// the points before and after it, and inside the plot area where that is possible.
#include <QList>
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

// The text boxes of all points in line order (anchors and text sizes of the same length): each
// the first of MarkTextBox's places that the line does not cross and that overlaps no text
// placed before it, inside `plot` when one is; a text with no such place is left out (an empty
// box) and its point keeps only its marker. Time grows with the number of points.
QList<QRectF> PlaceMarkTexts(const QList<QPointF>& anchors, const QList<QSizeF>& texts, const QRectF& plot);

// The points of a line as drawn `columns` columns wide over x from `first` to `last`: when there
// are more points than columns, each column keeps its first, lowest, highest and last point in
// their order, which draws the same picture from a few points per column; else all points.
QList<QPointF> LinePointsForColumns(const QList<QPointF>& points, double first, double last, int columns);

// True when the segment from `a` to `b` passes through the box.
bool SegmentCrosses(QPointF a, QPointF b, const QRectF& box);

// Days to add before the first and after the last result so that a point's marker and half
// its text stand inside the plot: `margin` pixels on a plot `plotWidth` pixels wide showing
// `spanDays` days; whole days, at least one.
int DateAxisPaddingDays(double spanDays, double plotWidth, double margin);

} // namespace app
