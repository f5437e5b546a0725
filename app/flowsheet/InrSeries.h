#pragma once

// The INR points of the chart, without the chart: PlotInr with its merging of results
// of the same time and value, the outside INR merge and CompareInrDates.
//
// Points are kept in ascending time order; a record's SeriesIndex is its place in that
// order. A result equal in time text and numeric text to an existing point adds its
// value text to that point's mark ("10 / >10") instead of a second point.

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// One plotted INR point.
struct tSeriesValues {
    int SeriesIndex = 0;
    QString SeriesValue; // mark text: the INR as received, merged results joined by " / "
    QString SeriesDTH;   // the point's time as received (chart time scale)
    QString SeriesFloat; // the numeric INR text (qualifier removed)
};

struct TInrPoint {
    double X = 0; // days since 30 December 1899, fraction = time of day
    double Y = 0;
    QString Label; // the date label
    tSeriesValues Values;
};

// The numeric part of an INR text: after a ">" qualifier, then after a "<" one.
QString InrNumericText(const QString& value);
// The INR as a plottable number: nothing when not a number, when it reads as 999
// (the "no value" mark) or is not finite.
std::optional<double> PlottableInr(const QString& value);

// One result as a reply gives it.
struct TInrResult {
    QString Value;
    QString Time;
    QString DateLabel;
};

class TInrSeries {
public:
    enum class TSource { Local, Outside };

    // PlotInr: one result into the series. Local results below 0 are not plotted.
    // Returns true when a point was added or merged.
    bool PlotInr(const QString& value, const QString& time, const QString& dateLabel, TSource source);
    // PlotInr for each result in turn, with the same outcome, in time that grows with the
    // number of points (a long history has tens of thousands).
    void PlotAll(const std::vector<TInrResult>& results, TSource source);

    const std::vector<TInrPoint>& Points() const { return FPoints; }
    int Count() const { return static_cast<int>(FPoints.size()); }
    // SeriesValues in record order of the points (SeriesIndex = position).
    std::vector<tSeriesValues> SeriesValues() const;
    // The mark text of the point at index; empty when there is none.
    QString MarkText(int index) const;
    void Clear() { FPoints.clear(); }

private:
    std::vector<TInrPoint> FPoints;
};

// Local INRs ("KDTV INR", newest first): plotted from the last line to the first with
// value piece 1, time piece 4, date piece 3.
void PlotLocalInrs(TInrSeries& series, const QStringList& reply);

// The outcome of merging the "KDTV1 OUTINR" reply.
struct TOutsideInrMerge {
    // Largest numeric outside value above 7, when any.
    std::optional<double> AxisMaximum;
    // Set when the last reply line has an INR.
    std::optional<QDate> OutsideInrDate;
    // 2 when the newest outside INR is dated after the header's last INR, else 1; unset
    // when the header had no date.
    std::optional<int> OutsideInrNewer;
    // The header's last INR date and value to show, when they change.
    std::optional<QString> HeaderInrDate;
    std::optional<QString> HeaderInrValue;
};

// Plots the outside results from the last line to the first (value piece 1, time piece 2,
// date piece 3; even below 0) and decides whether the newest one replaces the header's
// last INR (headerDate/headerValue: what the header shows now).
TOutsideInrMerge MergeOutsideInrs(TInrSeries& series, const QStringList& reply, const QString& headerDate,
                                  const QString& headerValue);

// 2 when a is after b by calendar day; 1 when a is the same day as b or before it.
int CompareInrDates(const QDate& a, const QDate& b);

// CompareInrDates with the empty-date rule: an empty a takes the header's last INR date
// (when that is not empty), and the header's date and value then become the previous INR.
struct TInrDateComparison {
    int Result = 1;
    std::optional<QDate> PreviousInrDate;
    QString PreviousInrValue;
};
TInrDateComparison CompareInrDates(const QDate& a, const QDate& b, const QString& headerDate,
                                   const QString& headerValue);

// Turns a chart-scale day number into a moment (UTC, so no day is lost to a clock change).
qint64 ChartDaysToMSecs(double days);
