#include "base/DateTexts.h"

#include <algorithm>

namespace {

// Two-digit years are of this century unless that puts them far ahead.
QDate NearestCentury(QDate date) {
    if (!date.isValid())
        return date;
    if (date.year() < 2000)
        date = date.addYears(100);
    if (date.year() > QDate::currentDate().year() + 50)
        date = date.addYears(-100);
    return date;
}

// Reads "M/d/yyyy" or "M/d/yy" digit by digit (this runs for every entry of a long history).
QDate ReadMonthDayYear(QStringView text, bool& twoDigitYear) {
    int parts[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int part = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('/')) {
            if (++part > 2)
                return {};
        } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            if (++digits[part] > 4)
                return {};
            parts[part] = parts[part] * 10 + (c.unicode() - u'0');
        } else {
            return {};
        }
    }
    if (part != 2 || digits[0] < 1 || digits[0] > 2 || digits[1] < 1 || digits[1] > 2 ||
        (digits[2] != 4 && digits[2] != 2))
        return {};
    twoDigitYear = digits[2] == 2;
    return QDate(twoDigitYear ? 1900 + parts[2] : parts[2], parts[0], parts[1]);
}

} // namespace

QString DisplayDateFormat(const QLocale& locale) {
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    QString result;
    result.reserve(format.size() + 2);
    bool quoted = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            result += c;
            ++i;
            continue;
        }
        if (!quoted && c == QLatin1Char('y')) {
            qsizetype run = 0;
            while (i + run < format.size() && format[i + run] == QLatin1Char('y'))
                ++run;
            result += run >= 4 ? format.mid(i, run) : QStringLiteral("yyyy");
            i += run;
            continue;
        }
        result += c;
        ++i;
    }
    return result;
}

QString DisplayDateText(const QDate& date, const QLocale& locale) {
    if (!date.isValid())
        return {};
    // The format is worked out once per locale: a long history shows tens of thousands of dates.
    static thread_local QString cachedLocale;
    static thread_local QString cachedFormat;
    const QString name = locale.name() + QLatin1Char('|') + locale.dateFormat(QLocale::ShortFormat);
    if (name != cachedLocale) {
        cachedLocale = name;
        cachedFormat = DisplayDateFormat(locale);
    }
    return locale.toString(date, cachedFormat);
}

QDate ReadDisplayDate(const QString& text, const QLocale& locale) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    const QDate full = locale.toDate(trimmed, DisplayDateFormat(locale));
    if (full.isValid())
        return full;
    // A two-digit year as the workstation's own short form writes it.
    return NearestCentury(locale.toDate(trimmed, locale.dateFormat(QLocale::ShortFormat)));
}

QString ServerDateFromTyped(const QString& typed, const QLocale& locale) {
    const QDate date = ReadDisplayDate(typed, locale);
    return date.isValid() ? ServerDateText(date) : typed;
}

QString ServerDateText(const QDate& date) {
    return date.isValid() ? date.toString(QStringLiteral("MM/dd/yyyy")) : QString();
}

QDate ReadServerDate(const QString& text) {
    QStringView trimmed = QStringView(text).trimmed();
    for (qsizetype i = 1; i < trimmed.size(); ++i) {
        if (trimmed[i] == QLatin1Char('@') || trimmed[i] == QLatin1Char(' ')) {
            trimmed.truncate(i);
            break;
        }
    }
    bool twoDigitYear = false;
    const QDate date = ReadMonthDayYear(trimmed, twoDigitYear);
    return twoDigitYear ? NearestCentury(date) : date;
}

QString DisplayServerDate(const QString& serverText, const QLocale& locale) {
    const QDate date = ReadServerDate(serverText);
    if (!date.isValid())
        return serverText;
    // A time after the date ("@09:30" or " 09:30") stays as it came.
    const QString trimmed = serverText.trimmed();
    qsizetype end = 1;
    while (end < trimmed.size() && trimmed[end] != QLatin1Char('@') && trimmed[end] != QLatin1Char(' '))
        ++end;
    return DisplayDateText(date, locale) + trimmed.mid(end);
}

QString DisplayServerDatesIn(const QString& line, const QLocale& locale) {
    const auto inDate = [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('/');
    };
    QString result;
    result.reserve(line.size() + 8);
    qsizetype i = 0;
    while (i < line.size()) {
        if (!inDate(line[i]) || (i > 0 && line[i - 1].isLetterOrNumber())) {
            result += line[i++];
            continue;
        }
        qsizetype end = i;
        while (end < line.size() && inDate(line[end]))
            ++end;
        const QStringView token = QStringView(line).mid(i, end - i);
        bool twoDigitYear = false;
        QDate date =
            (end < line.size() && line[end].isLetter()) ? QDate() : ReadMonthDayYear(token, twoDigitYear);
        if (twoDigitYear)
            date = NearestCentury(date);
        if (!date.isValid()) {
            result += token;
            i = end;
            continue;
        }
        const QString shown = DisplayDateText(date, locale);
        result += shown;
        qsizetype blanks = 0;
        while (end + blanks < line.size() && line[end + blanks] == QLatin1Char(' '))
            ++blanks;
        const bool atEnd = end + blanks == line.size();
        if (blanks > 0 && !atEnd) {
            // The blanks after the date pad its column: keep the column's width, and one blank.
            const qsizetype kept = std::max<qsizetype>(1, blanks + token.size() - shown.size());
            result += QString(kept, QLatin1Char(' '));
            i = end + blanks;
        } else {
            i = end;
        }
    }
    return result;
}
