// The chart's INR points without the chart: PlotInr merging and index shifting, the
// outside INR merge into the header, CompareInrDates.
#include "app/flowsheet/InrSeries.h"

#include "FlowsheetReplies.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

using TSource = TInrSeries::TSource;

// One case plots its Results in the order given into a new series. Marks are the expected mark
// texts, one for each point, so an empty list means that nothing was plotted.
struct TPlotCase {
    const char* Name;
    std::vector<std::pair<const char*, TSource>> Results; // all at one time
    QStringList Marks;
};

TEST(PlotInr, MergesResultsOfOneTimeAndValue) {
    // The number without its qualifier decides whether results belong together: "10" and ">10" are
    // both 10 and become "10 / >10", in order of arrival. The limits look at the number too, so
    // ">999" is dropped like "999". A qualifier counts only in front, which makes "10>" no number.
    // Below 0 the source decides: "-1" is plotted from outside but not from a local result.
    const TPlotCase cases[] = {
        {"qualifier joins the same value",
         {{"10", TSource::Local}, {">10", TSource::Local}},
         {u"10 / >10"_s}},
        {"identical results give one mark", {{"2.5", TSource::Local}, {"2.5", TSource::Local}}, {u"2.5"_s}},
        {"a different value is a second point",
         {{"2.5", TSource::Local}, {"2.6", TSource::Local}},
         {u"2.5"_s, u"2.6"_s}},
        {"both qualifiers", {{"<1", TSource::Local}, {"1", TSource::Outside}}, {u"<1 / 1"_s}},
        {"local below 0 is not plotted", {{"-1", TSource::Local}}, {}},
        {"outside below 0 is", {{"-1", TSource::Outside}}, {u"-1"_s}},
        {"999 is never plotted", {{"999", TSource::Local}, {">999", TSource::Outside}}, {}},
        {"no number", {{"pending", TSource::Local}, {"", TSource::Outside}, {"10>", TSource::Local}}, {}},
    };
    for (const TPlotCase& c : cases) {
        TInrSeries series;
        for (const auto& [value, source] : c.Results)
            series.PlotInr(QString::fromLatin1(value), u"46010.5"_s, u"12/21/2025"_s, source);
        QStringList marks;
        for (const tSeriesValues& record : series.SeriesValues())
            marks.append(record.SeriesValue);
        EXPECT_EQ(marks, c.Marks) << c.Name;
    }
}

TEST(PlotInr, MergingLooksAtTheTimeTextNotOnlyItsNumber) {
    TInrSeries series;
    series.PlotInr(u"2.5"_s, u"46010.5"_s, u"a"_s, TSource::Local);
    // As a number this is the same time as 46010.5, yet the differing text keeps the equal values
    // apart as two points.
    series.PlotInr(u"2.5"_s, u"46010.50"_s, u"a"_s, TSource::Local);
    EXPECT_EQ(series.Count(), 2);
    // A third result of the same value merges into the first whole mark only when it differs.
    series.PlotInr(u">2.5"_s, u"46010.5"_s, u"a"_s, TSource::Local);
    series.PlotInr(u"2.5"_s, u"46010.5"_s, u"a"_s, TSource::Local);
    // Point 0 goes from "2.5" to "2.5 / >2.5". The last "2.5" is compared with that whole mark,
    // not with its parts, so it differs and is added again.
    EXPECT_EQ(series.MarkText(0), u"2.5 / >2.5 / 2.5"_s);
}

TEST(PlotInr, PointsStayInTimeOrderAndLaterIndicesShift) {
    TInrSeries series;
    series.PlotInr(u"2.0"_s, u"100"_s, u"d100"_s, TSource::Local);
    series.PlotInr(u"3.0"_s, u"300"_s, u"d300"_s, TSource::Local);
    series.PlotInr(u"2.5"_s, u"200"_s, u"d200"_s, TSource::Outside);
    series.PlotInr(u"1.5"_s, u"50"_s, u"d50"_s, TSource::Local);
    // A second result at 200 of another value goes after the one already there.
    series.PlotInr(u"4.0"_s, u"200"_s, u"d200b"_s, TSource::Local);
    const std::vector<tSeriesValues> values = series.SeriesValues();
    ASSERT_EQ(values.size(), 5u);
    const QStringList expected{u"1.5"_s, u"2.0"_s, u"2.5"_s, u"4.0"_s, u"3.0"_s};
    // An insertion moves up the index of every point behind it, so index and position must agree
    // at the end. The 3.0 at time 300 starts at index 1 and is pushed to 2 by 2.5, to 3 by 1.5 and
    // to 4 by 4.0.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(values[i].SeriesIndex, i);
        EXPECT_EQ(values[i].SeriesValue, expected[i]) << i;
        EXPECT_EQ(series.MarkText(i), expected[i]);
    }
    EXPECT_EQ(series.Points()[3].Label, u"d200b"_s);
    EXPECT_DOUBLE_EQ(series.Points()[3].Y, 4.0);
    EXPECT_EQ(values[2].SeriesDTH, u"200"_s);
    EXPECT_EQ(values[2].SeriesFloat, u"2.5"_s);
}

// Plotting a whole reply at once gives what plotting it result by result gives: the same points
// in the same order with the same mark texts, merged results included, whatever the order of
// the results and onto points already there.
TEST(PlotInr, AWholeReplyAtOnceIsTheSameAsOneByOne) {
    // The values cover merging (2.5, >2.5, 2.50), the limits (-1, 999) and text without a number.
    // The times have one moment in two spellings, one with blanks around it and one that is no
    // number.
    const char* values[] = {"2.5", ">2.5", "10", ">10", "<1", "-1", "999", "x", "2.50", "3"};
    const char* times[] = {"100.5", "100.50", "99", "101.25", "100.5", " 98 ", "bad"};
    std::vector<TInrResult> results;
    for (int i = 0; i < 400; ++i) {
        // A spread that repeats times and values out of order.
        const int v = (i * 7 + i / 3) % 10;
        // Plain arithmetic instead of random numbers, so a failure can be repeated. For i = 0, 1,
        // 2, 3 the value indices are 0, 7, 4, 2 and the time indices 0, 5, 3, 1.
        const int t = (i * 5 + i / 7) % 7;
        results.push_back(
            {QString::fromLatin1(values[v]), QString::fromLatin1(times[t]), u"d"_s + QString::number(i)});
    }
    // Each result has its own label (d0, d1 and so on), so comparing these texts also shows which
    // result a point got its label from, not just that equal points exist.
    const auto marks = [](const TInrSeries& series) {
        QStringList texts;
        for (const TInrPoint& point : series.Points())
            texts << QString::number(point.X) + u':' + point.Values.SeriesValue + u':' + point.Label;
        return texts;
    };
    // Both sources are run because they differ for values below 0: the "-1" results give points
    // only as outside ones.
    for (const TSource source : {TSource::Local, TSource::Outside}) {
        TInrSeries oneByOne, atOnce;
        // A few points there before, as the local results are when the outside ones come.
        for (TInrSeries* series : {&oneByOne, &atOnce}) {
            series->PlotInr(u"2.5"_s, u"100.5"_s, u"before"_s, TSource::Local);
            series->PlotInr(u"4"_s, u"99"_s, u"before"_s, TSource::Local);
        }
        for (const TInrResult& result : results)
            oneByOne.PlotInr(result.Value, result.Time, result.DateLabel, source);
        atOnce.PlotAll(results, source);
        EXPECT_EQ(marks(atOnce), marks(oneByOne));
        // Two series that had both ignored the results would also be equal; this makes sure that
        // points were added to the two set up before.
        EXPECT_GT(atOnce.Count(), 5);
    }
}

TEST(PlotInr, LocalLinesArePlottedOldestFirstFromTheirPieces) {
    const QDate day(2026, 12, 1);
    TInrSeries series;
    // Newest first, as the server sends them.
    PlotLocalInrs(series, {LocalInrLine(u"3.1"_s, day.addDays(14)), LocalInrLine(u"-1"_s, day.addDays(7)),
                           LocalInrLine(u"2.2"_s, day)});
    // Three lines give two points, since the local "-1" is left out. The line given last is the
    // oldest and becomes point 0.
    ASSERT_EQ(series.Count(), 2);
    EXPECT_EQ(series.Points()[0].Label, ShortDateText(day));
    EXPECT_EQ(series.Points()[1].Values.SeriesValue, u"3.1"_s);
    // X comes from the fourth piece of the line, the chart day, while the label checked above is
    // the third piece, the date.
    EXPECT_DOUBLE_EQ(series.Points()[1].X, ChartDay(day.addDays(14)).toDouble());
}

// Newer is the expected comparison result: 2 when the outside date is later than the header's, 1
// when it is not, and no value when there is no header date to compare with. Replaces tells
// whether the merge hands back a new header date and value.
struct TMergeCase {
    const char* Name;
    const char* HeaderDate;
    int OutsideDayOffset; // newest outside result, days after 12/10/2026
    std::optional<int> Newer;
    bool Replaces;
};

TEST(OutsideInrMerge, NewestOutsideResultReplacesTheHeaderOnlyWhenLater) {
    const QDate headerDay(2026, 12, 10);
    const TMergeCase cases[] = {
        {"same day keeps the header", "12/10/2026", 0, 1, false},
        {"a day later replaces it", "12/10/2026", 1, 2, true},
        {"earlier keeps it", "12/10/2026", -3, 1, false},
        {"no header date: taken directly", "", -30, std::nullopt, true},
    };
    for (const TMergeCase& c : cases) {
        TInrSeries series;
        const QDate outside = headerDay.addDays(c.OutsideDayOffset);
        // Oldest first, the reverse of the local reply. The differing values show which line was
        // used: a replaced header must have the 3.6 of the last line, not 2.0.
        const QStringList reply{OutsideInrLine(u"2.0"_s, outside.addDays(-20)),
                                OutsideInrLine(u"3.6"_s, outside)};
        const TOutsideInrMerge merge =
            MergeOutsideInrs(series, reply, QString::fromLatin1(c.HeaderDate), u"2.8"_s);
        EXPECT_EQ(series.Count(), 2) << c.Name;
        EXPECT_EQ(merge.OutsideInrDate, outside) << c.Name;
        EXPECT_EQ(merge.OutsideInrNewer, c.Newer) << c.Name;
        EXPECT_EQ(merge.HeaderInrDate.has_value(), c.Replaces) << c.Name;
        if (c.Replaces) {
            EXPECT_EQ(*merge.HeaderInrDate, ShortDateText(outside)) << c.Name;
            EXPECT_EQ(*merge.HeaderInrValue, u"3.6"_s) << c.Name;
        }
        // The largest value here is 3.6, not above 7, so the merge asks for no other axis maximum.
        EXPECT_FALSE(merge.AxisMaximum.has_value()) << c.Name;
    }
}

TEST(OutsideInrMerge, ValuesAboveSevenRaiseTheAxisToTheLargest) {
    TInrSeries series;
    const QDate day(2026, 11, 1);
    const TOutsideInrMerge merge =
        MergeOutsideInrs(series,
                         {OutsideInrLine(u"8.5"_s, day), OutsideInrLine(u">12"_s, day.addDays(7)),
                          OutsideInrLine(u"-2"_s, day.addDays(14))},
                         u"11/01/2026"_s, u"2.0"_s);
    // ">12" counts as 12, and the largest value is taken rather than the last, which is -2. That
    // one is still plotted, being an outside result, so there are three points.
    EXPECT_EQ(merge.AxisMaximum, 12.0);
    EXPECT_EQ(series.Count(), 3);
}

TEST(OutsideInrMerge, EmptyReplyOrEmptyNewestValueChangesNothing) {
    TInrSeries series;
    // No line at all, one empty line, and a line with a date but no value. All three go into the
    // same series, so the single count at the end covers them together.
    for (const QStringList& reply :
         {QStringList{}, QStringList{QString()}, QStringList{u"^46000^12/01/2025"_s}}) {
        const TOutsideInrMerge merge = MergeOutsideInrs(series, reply, u"12/10/2026"_s, u"2.8"_s);
        EXPECT_FALSE(merge.OutsideInrDate.has_value());
        EXPECT_FALSE(merge.HeaderInrDate.has_value());
    }
    EXPECT_EQ(series.Count(), 0);
}

TEST(CompareInrDates, ComparesByCalendarDay) {
    const QDate day(2026, 12, 10);
    // The result is 2 only when the first day is later than the second, and 1 otherwise, equal
    // days included. A missing first day gives 1, and a missing second day gives 2 when the first
    // is there.
    EXPECT_EQ(CompareInrDates(day.addDays(1), day), 2);
    EXPECT_EQ(CompareInrDates(day, day), 1);
    EXPECT_EQ(CompareInrDates(day.addDays(-1), day), 1);
    EXPECT_EQ(CompareInrDates(QDate(), day), 1);
    EXPECT_EQ(CompareInrDates(day, QDate()), 2);
}

TEST(CompareInrDates, AnEmptyDateTakesTheHeadersDate) {
    const QDate day(2026, 12, 10);
    // The missing date is replaced by the header's 12/10/2026 before comparing, and that is later
    // than 12/09, hence 2. The date and value taken over come back in PreviousInrDate and
    // PreviousInrValue.
    TInrDateComparison comparison = CompareInrDates(QDate(), day.addDays(-1), u"12/10/2026"_s, u"2.7"_s);
    EXPECT_EQ(comparison.Result, 2);
    EXPECT_EQ(comparison.PreviousInrDate, day);
    EXPECT_EQ(comparison.PreviousInrValue, u"2.7"_s);
    // 30 December 1899 is day 0 of the chart's time scale and is treated as an empty date too. The
    // header's day then equals the second date, which gives 1.
    comparison = CompareInrDates(QDate(1899, 12, 30), day, u"12/10/2026"_s, u"2.7"_s);
    EXPECT_EQ(comparison.Result, 1);
    EXPECT_EQ(comparison.PreviousInrDate, day);
    // A real date is compared as it is; an empty header leaves the empty date empty.
    comparison = CompareInrDates(day, day.addDays(-1), u"01/01/2020"_s, u"2.7"_s);
    EXPECT_EQ(comparison.Result, 2);
    EXPECT_FALSE(comparison.PreviousInrDate.has_value());
    comparison = CompareInrDates(QDate(), day, QString(), QString());
    EXPECT_EQ(comparison.Result, 1);
    EXPECT_FALSE(comparison.PreviousInrDate.has_value());
}

} // namespace
