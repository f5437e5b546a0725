/*
 * Keeps the list of INR points behind a chart and decides whether an outside laboratory result
 * replaces the last INR shown in a header. PlotLocalInrs and MergeOutsideInrs cut reply lines into
 * results and hand them to PlotAll, which joins a result to a point with the same time and number
 * text or adds a new point. PlotInr does the same for a single result. Both rely on the points
 * being sorted by X and leave them so, which is why a point's place is worked out only when
 * SeriesValues is called.
 */
#include "app/flowsheet/InrSeries.h"

#include "app/flowsheet/FlowsheetRecord.h"
#include "app/flowsheet/RecordDelimiters.h"
#include "app/logic/visit/DoseArithmetic.h"
#include "base/Pieces.h"

#include <QHash>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>

namespace {

using app::flowsheet::kCaret;
// The number a result that is no number reads as; such a result is never plotted.
constexpr double kNoValue = 999;
// Day number of 1 January 1970 on the chart's scale (days since 30 December 1899).
constexpr double kUnixEpochDay = 25569;

QDate EmptyDate() {
    return QDate(1899, 12, 30);
}

// Plain decimal text ("-12.345"): read directly, as a long history has tens of thousands of
// them; anything else is left to the general readers. Nothing when the text is not that plain.
std::optional<double> PlainDecimal(QStringView text) {
    char buffer[32] = {};
    // At most 31 characters are taken; a longer text goes to the general readers.
    if (text.isEmpty() || text.size() >= qsizetype(sizeof buffer))
        return std::nullopt;
    bool digit = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9')
            digit = true;
        else if (!(c == u'.' || (c == u'-' && i == 0)))
            return std::nullopt;
        buffer[i] = char(c);
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(buffer, buffer + text.size(), value);
    // The whole text must be used: "1.2.3" passes the character check, but reading stops at the
    // second point, so it is refused. "-" and "." are refused for want of a digit.
    if (!digit || ec != std::errc() || end != buffer + text.size())
        return std::nullopt;
    return value;
}

std::optional<double> ChartTime(const QString& time) {
    if (const std::optional<double> plain = PlainDecimal(time))
        return plain;
    bool ok = false;
    const double value = time.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

QString InrNumericText(const QString& value) {
    QString numeric = value;
    // ">10" has an empty piece 1 and "10" as piece 2, so taking piece 2 drops the qualifier.
    if (numeric.contains(QLatin1Char('>')))
        numeric = PieceOf(numeric, QLatin1Char('>'), 2);
    if (numeric.contains(QLatin1Char('<')))
        numeric = PieceOf(numeric, QLatin1Char('<'), 2);
    return numeric;
}

std::optional<double> PlottableInr(const QString& value) {
    const QString numeric = InrNumericText(value);
    const std::optional<double> plain = PlainDecimal(numeric);
    const double number = plain ? *plain : ReadNumberText(numeric, kNoValue);
    // A result that really says 999 is dropped like an unreadable one, since both arrive here as
    // kNoValue.
    if (number == kNoValue || !std::isfinite(number))
        return std::nullopt;
    return number;
}

bool TInrSeries::PlotInr(const QString& value, const QString& time, const QString& dateLabel,
                         TSource source) {
    const std::optional<double> inr = PlottableInr(value);
    // A local -1 is dropped here, while the same number from an outside laboratory is plotted.
    if (!inr || (source == TSource::Local && *inr < 0))
        return false;
    const std::optional<double> x = ChartTime(time);
    if (!x)
        return false;
    const QString numeric = InrNumericText(value);

    // Results of one time share an x; among those, the same time text and value text is
    // the same point.
    auto byX = [](const TInrPoint& point, double at) { return point.X < at; };
    // The binary search needs FPoints in ascending X. It lands on the first point of this time and
    // the loop passes the others that share it, so without a match it stops where the new point
    // belongs.
    auto first = std::lower_bound(FPoints.begin(), FPoints.end(), *x, byX);
    auto it = first;
    for (; it != FPoints.end() && it->X == *x; ++it) {
        tSeriesValues& existing = it->Values;
        if (existing.SeriesDTH == time && existing.SeriesFloat == numeric) {
            // With "10" on file, ">10" at the same time also has the numeric text "10", and the
            // mark becomes "10 / >10"; a repeated "10" leaves the mark "10" alone.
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
    point.Values = {0, value, time, numeric};
    FPoints.insert(it, point);
    return true;
}

void TInrSeries::PlotAll(const std::vector<TInrResult>& results, TSource source) {
    // A point is found by its time text and numeric text (the same time text is the same x).
    auto key = [](const QString& time, const QString& numeric) -> QString { return time + kCaret + numeric; };
    // Where a point lives while the batch runs: >= 0 an index into FPoints, < 0 -(index + 1)
    // into the new points.
    QHash<QString, qsizetype> found;
    found.reserve(static_cast<qsizetype>(FPoints.size() + results.size()));
    // Existing points go in first, so a result can join one of them as well as a point added
    // earlier in the batch.
    for (std::size_t i = 0; i < FPoints.size(); ++i)
        found.insert(key(FPoints[i].Values.SeriesDTH, FPoints[i].Values.SeriesFloat), qsizetype(i));
    std::vector<TInrPoint> added;
    for (const TInrResult& result : results) {
        const std::optional<double> inr = PlottableInr(result.Value);
        if (!inr || (source == TSource::Local && *inr < 0))
            continue;
        const std::optional<double> x = ChartTime(result.Time);
        if (!x)
            continue;
        const QString numeric = InrNumericText(result.Value);
        const QString k = key(result.Time, numeric);
        const auto at = found.constFind(k);
        if (at != found.constEnd()) {
            // The first new point is stored as -1 and the second as -2, so -*at - 1 gives back 0
            // and 1. The indices hold because FPoints is not reordered during the loop and the new
            // points only grow at the end.
            tSeriesValues& existing =
                *at >= 0 ? FPoints[std::size_t(*at)].Values : added[std::size_t(-*at - 1)].Values;
            if (existing.SeriesValue != result.Value)
                existing.SeriesValue += QStringLiteral(" / ") + result.Value;
            continue;
        }
        found.insert(k, -qsizetype(added.size()) - 1);
        added.push_back({*x, *inr, result.DateLabel, {0, result.Value, result.Time, numeric}});
    }
    // Joined results have already changed their marks in place, so without new points there is
    // nothing to reorder.
    if (added.empty())
        return;
    // A new point goes after the points of its time already there and after those of the
    // batch plotted before it: a stable sort, then a merge that takes the old points first.
    auto byX = [](const TInrPoint& a, const TInrPoint& b) { return a.X < b.X; };
    std::stable_sort(added.begin(), added.end(), byX);
    std::vector<TInrPoint> merged;
    merged.reserve(FPoints.size() + added.size());
    // On equal X std::merge takes from its first range, so the old points must be passed first.
    // Their strings are moved out, which is fine because FPoints is replaced as a whole right
    // after.
    std::merge(std::make_move_iterator(FPoints.begin()), std::make_move_iterator(FPoints.end()),
               std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()),
               std::back_inserter(merged), byX);
    FPoints = std::move(merged);
}

std::vector<tSeriesValues> TInrSeries::SeriesValues() const {
    std::vector<tSeriesValues> values;
    values.reserve(FPoints.size());
    for (std::size_t i = 0; i < FPoints.size(); ++i) {
        tSeriesValues record = FPoints[i].Values;
        // The stored index stays 0, because a later insertion would shift it; the place is filled
        // into the copy.
        record.SeriesIndex = static_cast<int>(i);
        values.push_back(record);
    }
    return values;
}

QString TInrSeries::MarkText(int index) const {
    return index >= 0 && index < Count() ? FPoints[index].Values.SeriesValue : QString();
}

void PlotLocalInrs(TInrSeries& series, const QStringList& reply) {
    std::vector<TInrResult> results;
    results.reserve(static_cast<std::size_t>(reply.size()));
    for (qsizetype i = reply.size() - 1; i >= 0; --i) {
        QStringView pieces[4];
        FirstPieces(reply.at(i), kCaret, pieces);
        results.push_back({pieces[0].toString(), pieces[3].toString(), pieces[2].toString()});
    }
    series.PlotAll(results, TInrSeries::TSource::Local);
}

TOutsideInrMerge MergeOutsideInrs(TInrSeries& series, const QStringList& reply, const QString& headerDate,
                                  const QString& headerValue) {
    TOutsideInrMerge merge;
    std::vector<TInrResult> results;
    results.reserve(static_cast<std::size_t>(reply.size()));
    for (qsizetype i = reply.size() - 1; i >= 0; --i) {
        const QString& line = reply.at(i);
        const QString value = PieceOf(line, kCaret, 1);
        results.push_back({value, PieceOf(line, kCaret, 2), PieceOf(line, kCaret, 3)});
        const std::optional<double> inr = PlottableInr(value);
        // Outside values 6.5, 9.2 and 8 taken in turn leave the maximum unset, then at 9.2, then
        // still at 9.2.
        if (inr && *inr > 7)
            merge.AxisMaximum = std::max(merge.AxisMaximum.value_or(*inr), *inr);
    }
    series.PlotAll(results, TInrSeries::TSource::Outside);
    if (reply.isEmpty())
        return merge;
    // last() needs a line to exist, hence the return above. If this line has no value, the date
    // and header fields stay unset.
    const QString& newest = reply.last();
    const QString value = PieceOf(newest, kCaret, 1);
    if (value.isEmpty())
        return merge;
    const QString dateText = PieceOf(newest, kCaret, 3);
    merge.OutsideInrDate = ParseDisplayDate(dateText);
    if (!headerDate.isEmpty()) {
        // If the outside date is empty, the comparison puts the header's date in its place; both
        // sides are then the same day, the result is 1 and the header stays.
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
    // An invalid date counts as 30 December 1899, so a later real date beats a missing one, and
    // two missing dates give 1.
    const QDate left = a.isValid() ? a : EmptyDate();
    const QDate right = b.isValid() ? b : EmptyDate();
    return left > right ? 2 : 1;
}

TInrDateComparison CompareInrDates(const QDate& a, const QDate& b, const QString& headerDate,
                                   const QString& headerValue) {
    TInrDateComparison comparison;
    QDate left = a;
    // Any date in 1899 counts as empty, EmptyDate() included.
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
    // Day 25569.5 is half a day past the epoch and gives 43200000. The product is rounded because
    // a day fraction may have no exact binary form, and truncating could land a millisecond early.
    return static_cast<qint64>(std::llround((days - kUnixEpochDay) * 86400000.0));
}
