#pragma once
// Builders of "KDTV1 FLOWTT", "KDTV INR" and "KDTV1 OUTINR" reply lines for the tests,
// laid out as the server writes them.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

struct TTestEntry {
    QDate Date;
    QString Id;
    QString Inr = QStringLiteral("2.5");
    QString Location = QStringLiteral("KWMC||");
    QString Strength = QStringLiteral("5");
    QString WeeklyDose = QStringLiteral("35");
    QString Schedule = QStringLiteral("5|5|5|5|5|5|5");
    QString Notice = QStringLiteral("Phone");
    QString EnteredBy = QStringLiteral("PROVIDER,ONE");
    QString Timing = QStringLiteral("0");
    QStringList Comments;
    QStringList Complications;
};

inline QString ShortDateText(const QDate& date) {
    return date.toString(QStringLiteral("MM/dd/yyyy"));
}

// Days since 30 December 1899 at noon, the chart's time scale.
inline QString ChartDay(const QDate& date, double fraction = 0.5) {
    return QString::number(QDate(1899, 12, 30).daysTo(date) + fraction, 'f', 4);
}

inline QStringList EntryGroup(const TTestEntry& e) {
    const QString header = QString::number(e.Comments.size()) + QLatin1Char(',') +
                           QString::number(e.Complications.size()) + QLatin1Char('|') + ShortDateText(e.Date);
    const QStringList pieces{header,       e.Id,       e.Inr,    e.Location, e.Strength,
                             e.WeeklyDose, e.Schedule, e.Notice, QString(),  e.EnteredBy,
                             QString(),    QString(),  e.Timing};
    QStringList lines{pieces.join(QLatin1Char('^'))};
    lines += e.Comments;
    lines += e.Complications;
    return lines;
}

// A flowsheet of `count` entries, one every 14 days up to `newest`, ids 1..count.
inline QStringList FlowsheetOf(int count, const QDate& newest) {
    QStringList reply;
    for (int i = 0; i < count; ++i) {
        TTestEntry entry;
        entry.Date = newest.addDays(-14 * (count - 1 - i));
        entry.Id = QString::number(i + 1);
        entry.Inr = QString::number(2.0 + (i % 5) * 0.3, 'f', 1);
        entry.Comments = {QStringLiteral("Visit %1").arg(i + 1), QStringLiteral("Next draw: in 2 weeks")};
        if (i % 4 == 3)
            entry.Complications = {QStringLiteral("MB:Minor Bleed")};
        reply += EntryGroup(entry);
    }
    return reply;
}

// One "KDTV INR" line: value^^date^chart day.
inline QString LocalInrLine(const QString& value, const QDate& date, double fraction = 0.5) {
    return value + QStringLiteral("^^") + ShortDateText(date) + QLatin1Char('^') + ChartDay(date, fraction);
}

// One "KDTV1 OUTINR" line: value^chart day^date.
inline QString OutsideInrLine(const QString& value, const QDate& date) {
    return value + QLatin1Char('^') + ChartDay(date) + QLatin1Char('^') + ShortDateText(date);
}
