/*
 * Turns reply lines, cut into pieces at "^", into chart points sorted by time, and works out what
 * an outside reply changes in the header and on the axis. Both reply functions walk from the last
 * line to the first and hand each line to PlotInr, which drops unreadable results, merges equal
 * ones and inserts the rest in order. The outside merge then looks at the last line again, as the
 * newest result, and compares its date with the header's.
 */
#include "app/flowsheet/InrSeries.h"

#include "app/flowsheet/FlowsheetRecord.h"
#include "app/logic/visit/DoseArithmetic.h"
#include "base/Pieces.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr QChar kCaret = QLatin1Char('^');
// The number a result that is no number reads as; such a result is never plotted.
constexpr double kNoValue = 999;
// Day number of 1 January 1970 on the chart's scale (days since 30 December 1899).
constexpr double kUnixEpochDay = 25569;

// Stands in for an invalid date, so that a comparison has a day on both sides and real results
// come after it.
QDate EmptyDate() {
    return QDate(1899, 12, 30);
}

std::optional<double> ChartTime(const QString& time) {
    bool ok = false;
    const double value = time.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

QString InrNumericText(const QString& value) {
    QString numeric = value;
    // ">10" splits into an empty piece 1 and "10" as piece 2; text without a qualifier passes
    // through unchanged.
    if (numeric.contains(QLatin1Char('>')))
        numeric = PieceOf(numeric, QLatin1Char('>'), 2);
    if (numeric.contains(QLatin1Char('<')))
        numeric = PieceOf(numeric, QLatin1Char('<'), 2);
    return numeric;
}

std::optional<double> PlottableInr(const QString& value) {
    const double number = ReadNumberText(InrNumericText(value), kNoValue);
    if (number == kNoValue || !std::isfinite(number))
        return std::nullopt;
    return number;
}

bool TInrSeries::PlotInr(const QString& value, const QString& time, const QString& dateLabel,
                         TSource source) {
    const std::optional<double> inr = PlottableInr(value);
    if (!inr || (source == TSource::Local && *inr < 0))
        return false;
    const std::optional<double> x = ChartTime(time);
    if (!x)
        return false;
    const QString numeric = InrNumericText(value);

    // Results of one time share an x; among those, the same time text and value text is
    // the same point.
    auto byX = [](const TInrPoint& point, double at) { return point.X < at; };
    // Finds the first point at or after the new time. With points at 45000, 45001 and 45001, a new
    // 45001 starts at index 1 and, if nothing merges, is inserted at index 3.
    auto first = std::lower_bound(FPoints.begin(), FPoints.end(), *x, byX);
    auto it = first;
    for (; it != FPoints.end() && it->X == *x; ++it) {
        tSeriesValues& existing = it->Values;
        // Texts are compared, not numbers: times "45000.5" and "45000.50" share an x but stay two
        // points. A ">10" arriving at the time of a "10" has the same numeric text and joins its
        // mark.
        if (existing.SeriesDTH == time && existing.SeriesFloat == numeric) {
            if (existing.SeriesValue != value)
                existing.SeriesValue += QStringLiteral(" / ") + value;
            return true;
        }
    }
    // A new point goes after the points of the same time; later points move up by one.
    TInrPoint point;
    point.X = *x;
    point.Y = *inr;
    point.Label = dateLabel;
    // The index stays 0 here because a later insertion may shift the point; SeriesValues fills it
    // in from the position.
    point.Values = {0, value, time, numeric};
    FPoints.insert(it, point);
    return true;
}

std::vector<tSeriesValues> TInrSeries::SeriesValues() const {
    std::vector<tSeriesValues> values;
    values.reserve(FPoints.size());
    for (std::size_t i = 0; i < FPoints.size(); ++i) {
        tSeriesValues record = FPoints[i].Values;
        record.SeriesIndex = static_cast<int>(i);
        values.push_back(record);
    }
    return values;
}

QString TInrSeries::MarkText(int index) const {
    return index >= 0 && index < Count() ? FPoints[index].Values.SeriesValue : QString();
}

void PlotLocalInrs(TInrSeries& series, const QStringList& reply) {
    // Going backwards plots the oldest line first, so different results of one time stand oldest
    // first. Lines that PlotInr rejects are skipped.
    for (qsizetype i = reply.size() - 1; i >= 0; --i) {
        const QString& line = reply.at(i);
        series.PlotInr(PieceOf(line, kCaret, 1), PieceOf(line, kCaret, 4), PieceOf(line, kCaret, 3),
                       TInrSeries::TSource::Local);
    }
}

TOutsideInrMerge MergeOutsideInrs(TInrSeries& series, const QStringList& reply, const QString& headerDate,
                                  const QString& headerValue) {
    TOutsideInrMerge merge;
    for (qsizetype i = reply.size() - 1; i >= 0; --i) {
        const QString& line = reply.at(i);
        const QString value = PieceOf(line, kCaret, 1);
        series.PlotInr(value, PieceOf(line, kCaret, 2), PieceOf(line, kCaret, 3),
                       TInrSeries::TSource::Outside);
        const std::optional<double> inr = PlottableInr(value);
        // value_or starts the maximum with the first value above 7: 8 followed by 9.5 gives 9.5,
        // while 7 itself leaves it unset.
        if (inr && *inr > 7)
            merge.AxisMaximum = std::max(merge.AxisMaximum.value_or(*inr), *inr);
    }
    if (reply.isEmpty())
        return merge;
    const QString& newest = reply.last();
    const QString value = PieceOf(newest, kCaret, 1);
    if (value.isEmpty())
        return merge;
    const QString dateText = PieceOf(newest, kCaret, 3);
    // Set even when the date is invalid, so the dereference in the comparison below always has a
    // value.
    merge.OutsideInrDate = ParseDisplayDate(dateText);
    if (!headerDate.isEmpty()) {
        // An invalid outside date takes the header's own date, ties with it and gives 1, so an
        // undated result does not replace a dated header.
        const TInrDateComparison comparison =
            CompareInrDates(*merge.OutsideInrDate, ParseDisplayDate(headerDate), headerDate, headerValue);
        merge.OutsideInrNewer = comparison.Result;
        if (comparison.Result == 2) {
            merge.HeaderInrDate = dateText;
            merge.HeaderInrValue = value;
        }
    } else {
        merge.HeaderInrDate = dateText;
        merge.HeaderInrValue = value;
    }
    return merge;
}

int CompareInrDates(const QDate& a, const QDate& b) {
    const QDate left = a.isValid() ? a : EmptyDate();
    const QDate right = b.isValid() ? b : EmptyDate();
    // Equal days give 1, and so do two invalid dates, since both become 30 December 1899.
    return left > right ? 2 : 1;
}

TInrDateComparison CompareInrDates(const QDate& a, const QDate& b, const QString& headerDate,
                                   const QString& headerValue) {
    TInrDateComparison comparison;
    QDate left = a;
    // The scale's zero day, 30 December 1899, is a valid QDate but means "no date", hence the
    // check on the year.
    const bool empty = !a.isValid() || a.year() == 1899;
    if (empty && !headerDate.isEmpty()) {
        left = ParseDisplayDate(headerDate);
        comparison.PreviousInrDate = left;
        comparison.PreviousInrValue = headerValue;
    }
    comparison.Result = CompareInrDates(left, b);
    return comparison;
}

qint64 ChartDaysToMSecs(double days) {
    // Day 45000.5 is 19431.5 days after the epoch, or 1678881600000 ms. Rounding keeps a fraction
    // that binary cannot hold exactly from landing a millisecond early.
    return static_cast<qint64>(std::llround((days - kUnixEpochDay) * 86400000.0));
}
