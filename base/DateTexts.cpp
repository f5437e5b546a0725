/*
 * Converts dates between the server's month/day/year texts and the workstation's short form, with
 * QDate as the step between. Server texts are read by ReadMonthDayYear and typed ones by QLocale;
 * two-digit years then go through NearestCentury. A failed read travels on as an invalid QDate,
 * which the text-to-text functions take as the sign to keep the original text. The only state kept
 * between calls is a per-thread cache of the display format taken apart, rebuilt when the locale
 * or its short format differs.
 */
#include "base/DateTexts.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Two-digit years are of this century unless that puts them far ahead.
QDate NearestCentury(QDate date) {
    if (!date.isValid())
        return date;
    // Two-digit years arrive here as 19xx. With 2026 as the current year, 27 comes as 1927 and
    // becomes 2027, while 80 becomes 2080, lies beyond 2076 and goes back to 1980.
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
            // At most four digits a part, so a long run of digits is refused before the number
            // could overflow.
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
    // Set only once the shape has passed; the early returns leave it alone, so callers start it at
    // false.
    twoDigitYear = digits[2] == 2;
    // The shape test lets 13/45/2027 through; QDate refuses it by coming out invalid.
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
        // A shorter run of y outside quotes becomes four, so "M/d/yy" gives "M/d/yyyy"; a y inside
        // quotes is literal text and is copied.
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

namespace {

// A display format taken apart once: day and month numbers, month names and four-digit years
// between literal texts. Formats with anything else (day names, quoted texts, other digits than
// 0-9) are written by the locale.
struct TNumericFormat {
    enum class TPart : char { Literal, Day, Day2, Month, Month2, MonthName, Year4 };
    QString Format;
    QLocale Locale;
    QString ShortFormat;
    QString MonthNames[2][12]; // short, long
    // The text beside a part is the literal itself, or "s" or "l" for a short or long month name;
    // it is empty for the number parts.
    std::vector<std::pair<TPart, QString>> Parts;
    bool Numeric = false;
};

TNumericFormat MakeNumericFormat(const QLocale& locale) {
    TNumericFormat f;
    f.Locale = locale;
    f.ShortFormat = locale.dateFormat(QLocale::ShortFormat);
    f.Format = DisplayDateFormat(locale);
    // AppendNumber writes the digits 0-9 only, so a locale with other digits must not take the
    // fast path.
    f.Numeric = locale.zeroDigit() == QStringLiteral("0");
    using TPart = TNumericFormat::TPart;
    // Each run of one character becomes one part: "dd.MM.yyyy" gives Day2, ".", Month2, ".",
    // Year4. The loop stops at the first thing it can't express, so Parts may be incomplete and is
    // usable only while Numeric holds.
    for (qsizetype i = 0; i < f.Format.size() && f.Numeric;) {
        const QChar c = f.Format[i];
        qsizetype run = 1;
        while (i + run < f.Format.size() && f.Format[i + run] == c)
            ++run;
        if (c == QLatin1Char('d') && run <= 2)
            f.Parts.emplace_back(run == 1 ? TPart::Day : TPart::Day2, QString());
        else if (c == QLatin1Char('M') && run <= 2)
            f.Parts.emplace_back(run == 1 ? TPart::Month : TPart::Month2, QString());
        else if (c == QLatin1Char('M') && run <= 4)
            f.Parts.emplace_back(TPart::MonthName, QString(run == 3 ? QLatin1Char('s') : QLatin1Char('l')));
        else if (c == QLatin1Char('y') && run == 4)
            f.Parts.emplace_back(TPart::Year4, QString());
        else if (c.isLetter() || c == QLatin1Char('\''))
            f.Numeric = false;
        else
            f.Parts.emplace_back(TPart::Literal, f.Format.mid(i, run));
        i += run;
    }
    for (int month = 1; month <= 12; ++month) {
        f.MonthNames[0][month - 1] = locale.monthName(month, QLocale::ShortFormat);
        f.MonthNames[1][month - 1] = locale.monthName(month, QLocale::LongFormat);
    }
    return f;
}

// Digits come out lowest first and are then added in reverse: 7 with two digits is stored as "70"
// and written "07". The buffer holds four, so the value must lie in 0 to 9999 and `digits` must
// not exceed 4.
void AppendNumber(QString& text, int value, int digits) {
    char buffer[4];
    int n = 0;
    do {
        buffer[n++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0 || n < digits);
    while (n > 0)
        text += QLatin1Char(buffer[--n]);
}

} // namespace

QString DisplayDateText(const QDate& date, const QLocale& locale) {
    if (!date.isValid())
        return {};
    // The format is worked out once per locale: a long history shows tens of thousands of dates.
    static thread_local TNumericFormat cached;
    // An empty Format means nothing is cached yet. The short format is compared as well as the
    // locale, so a changed format isn't served from old parts.
    if (cached.Format.isEmpty() || cached.Locale != locale ||
        cached.ShortFormat != locale.dateFormat(QLocale::ShortFormat))
        cached = MakeNumericFormat(locale);
    // The year range also keeps AppendNumber within its four-character buffer.
    if (!cached.Numeric || date.year() < 1000 || date.year() > 9999)
        return locale.toString(date, cached.Format);
    using TPart = TNumericFormat::TPart;
    QString text;
    text.reserve(12);
    for (const auto& [part, literal] : cached.Parts) {
        switch (part) {
        case TPart::Literal:
            text += literal;
            break;
        case TPart::Day:
        case TPart::Day2:
            AppendNumber(text, date.day(), part == TPart::Day2 ? 2 : 1);
            break;
        case TPart::Month:
        case TPart::Month2:
            AppendNumber(text, date.month(), part == TPart::Month2 ? 2 : 1);
            break;
        case TPart::MonthName:
            text += cached.MonthNames[literal == u"s" ? 0 : 1][date.month() - 1];
            break;
        case TPart::Year4:
            AppendNumber(text, date.year(), 4);
            break;
        }
    }
    return text;
}

QDate ReadDisplayDate(const QString& text, const QLocale& locale) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    // The four-digit form is tried first and returned as read, so a typed 1927 stays 1927; only
    // the two-digit fallback may change century.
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
    // Starting at 1 means a leading "@" is not a cut, so "@09:30" fails as a date instead of
    // becoming empty. "1/4/27@09:30" is cut to "1/4/27".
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
    // Must find the same cut as ReadServerDate, or part of the date would be repeated or lost
    // before the time.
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
        // A digit or slash directly after a letter or digit doesn't start a date, which keeps
        // codes such as "A12" as they are.
        if (!inDate(line[i]) || (i > 0 && line[i - 1].isLetterOrNumber())) {
            result += line[i++];
            continue;
        }
        qsizetype end = i;
        while (end < line.size() && inDate(line[end]))
            ++end;
        const QStringView token = QStringView(line).mid(i, end - i);
        bool twoDigitYear = false;
        // A letter directly after the run also rules it out as a date.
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
            // With no column after the date there is nothing to align; trailing blanks are copied
            // unchanged by the next rounds.
            i = end;
        }
    }
    return result;
}
