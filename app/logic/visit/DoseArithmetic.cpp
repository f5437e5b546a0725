/*
 * Reads the grid's day texts as single-precision numbers, computes a column or a weekly sum from
 * them and writes the results as text. ReadNumberText tries the server's number form before the
 * workstation's; ComputeColumn and SumDays both hand their float total to FormatTotal. Rounding to
 * a number of decimals works on the digits in RoundDecimalText, not on the binary value, so it
 * follows the digits that FormatShortest gives. LocaliseDecimal comes last, because
 * RoundDecimalText understands only "." as the point.
 */
#include "app/logic/visit/DoseArithmetic.h"

#include "base/TextConvert.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>

namespace {

// The decimal point of a day field: the workstation's, with "." always understood too.
qsizetype DecimalPointAt(const QString& text, const QLocale& locale) {
    // A "." wins even where the locale has another point, so text written by FormatGeneral is
    // split at the same place on every workstation.
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point >= 0)
        return point;
    const QString localPoint = locale.decimalPoint();
    return localPoint.isEmpty() ? -1 : text.indexOf(localPoint);
}

// A plain decimal in the locale's form: group separators between thousands, its point.
QString LocaliseDecimal(const QString& plain, const QLocale& locale, bool grouped) {
    QString integer = plain;
    QString fraction;
    const qsizetype point = plain.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        integer = plain.left(point);
        fraction = plain.mid(point + 1);
    }
    // The sign comes off first so that only digits are counted for grouping; otherwise "-123"
    // would become "-,123".
    bool negative = integer.startsWith(QLatin1Char('-'));
    if (negative)
        integer.remove(0, 1);
    if (grouped) {
        const QString group = locale.groupSeparator();
        // Working from the right keeps the remaining positions valid: "1234567" gets a separator
        // at 4, then at 1, which gives "1,234,567" where the separator is a comma.
        for (qsizetype at = integer.size() - 3; at > 0; at -= 3)
            integer.insert(at, group);
    }
    QString result = (negative ? QStringLiteral("-") : QString()) + integer;
    if (!fraction.isEmpty())
        result += locale.decimalPoint() + fraction;
    return result;
}

} // namespace

double ReadNumberText(const QString& text, double fallback) {
    // The server's form first: "." as the point and no group separators ("1,5" is no number here).
    static const QLocale server = [] {
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::RejectGroupSeparator);
        return c;
    }();
    bool ok = false;
    const double value = server.toDouble(text.trimmed(), &ok);
    if (ok && std::isfinite(value))
        return value;
    return TextToNumberDef(text, fallback);
}

float ReadDoseNumber(const QString& text) {
    return static_cast<float>(ReadNumberText(text, 0.0));
}

QString FormatShortest(float value) {
    char buffer[64];
    // Without a precision, to_chars writes the fewest digits that read back as the same float, so
    // 0.3f gives "0.3". It writes no terminator, hence the length taken from result.ptr below.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (result.ec != std::errc())
        return QString::number(double(value), 'g', 7);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    if (text == QStringLiteral("-0"))
        text = QStringLiteral("0");
    return text;
}

QString FormatGeneral(float value) {
    return QString::number(double(value), 'g', 15);
}

std::optional<QString> RoundDecimalText(const QString& text, int decimals) {
    QString body = text.trimmed();
    bool negative = false;
    if (body.startsWith(QLatin1Char('-'))) {
        negative = true;
        body.remove(0, 1);
    }
    QString integer = body;
    QString fraction;
    const qsizetype point = body.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        integer = body.left(point);
        fraction = body.mid(point + 1);
    }
    // An empty text, "-" and "." hold no digit and are refused, whereas ".5" goes on as "0.5".
    if (integer.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    if (integer.isEmpty())
        integer = QStringLiteral("0");
    for (const QString* part : {&integer, &fraction}) {
        for (const QChar c : *part) {
            // isDigit also accepts the digits of other scripts; the upper bound leaves only 0 to
            // 9, which the carry below relies on.
            if (!c.isDigit() || c.unicode() > '9')
                return std::nullopt;
        }
    }
    // Only the first dropped digit decides, and it must be read before the next line cuts the
    // fraction to length.
    const bool roundUp = fraction.size() > decimals && fraction.at(decimals) >= QLatin1Char('5');
    fraction = fraction.left(decimals).leftJustified(decimals, QLatin1Char('0'));
    // Work on the digits as one number so a carry runs through the point.
    QString digits = integer + fraction;
    // "9.996" at two decimals has the digits "999" here. Each 9 turns to 0 and passes the carry
    // left until none is left, so a 1 goes in front: "1000", split again as "10.00".
    if (roundUp) {
        qsizetype at = digits.size() - 1;
        while (at >= 0) {
            if (digits.at(at) == QLatin1Char('9')) {
                digits[at] = QLatin1Char('0');
                --at;
                continue;
            }
            digits[at] = QChar(digits.at(at).unicode() + 1);
            break;
        }
        if (at < 0)
            digits.prepend(QLatin1Char('1'));
    }
    QString whole = digits.left(digits.size() - decimals);
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    QString result = whole;
    if (decimals > 0)
        result += QLatin1Char('.') + digits.right(decimals);
    // A value that rounds to zero loses its sign: "-0.001" at two decimals gives "0.00", not
    // "-0.00".
    const bool zero = !result.contains(QRegularExpression(QStringLiteral("[1-9]")));
    if (negative && !zero)
        result.prepend(QLatin1Char('-'));
    return result;
}

int TotalDecimals(float total) {
    const std::optional<QString> twoDecimals = RoundDecimalText(FormatShortest(total), 2);
    if (!twoDecimals)
        return 2;
    // The digits are read after rounding, so a total of 35.996 counts as "36.00" and shows no
    // decimals.
    const int n = twoDecimals->right(2).toInt();
    if (n == 0)
        return 0;
    if (n <= 9)
        return 1;
    return n % 10 == 0 ? 1 : 2;
}

QString FormatTotal(float total, const QLocale& locale) {
    if (!std::isfinite(total))
        return QString();
    const std::optional<QString> plain = RoundDecimalText(FormatShortest(total), TotalDecimals(total));
    return plain ? LocaliseDecimal(*plain, locale, true) : QString();
}

QString NormaliseDayFieldText(const QString& text, const QLocale& locale) {
    if (text.isEmpty())
        return QStringLiteral("0");
    const qsizetype point = DecimalPointAt(text, locale);
    if (point < 0)
        return text;
    qsizetype digits = 0;
    for (qsizetype at = point + 1; at < text.size() && text.at(at).isDigit(); ++at)
        ++digits;
    // With no or one fraction digit the text stays exactly as typed, its decimal point included.
    if (digits < 2)
        return text;
    QString plain = text;
    plain.replace(point, 1, QStringLiteral("."));
    std::optional<QString> rounded = RoundDecimalText(plain, 2);
    // Very small values arrive in exponent form, which RoundDecimalText refuses.
    // "9.99999974737875e-06" is read as a number, rewritten as "0.00001", rounded to "0.00" and
    // finally shown as "0".
    if (!rounded)
        rounded = RoundDecimalText(FormatShortest(ReadDoseNumber(text)), 2);
    if (!rounded)
        return text;
    // Two zero decimals are noise from the arithmetic ("2.0000001"): show the whole number.
    if (rounded->endsWith(QStringLiteral(".00")))
        rounded->chop(3);
    // No group separators here: the server form in ReadNumberText refuses them when the field is
    // read again.
    return LocaliseDecimal(*rounded, locale, false);
}

QString SumDays(const TDayTexts& days, const QLocale& locale) {
    float total = 0;
    for (const QString& day : days)
        total += ReadDoseNumber(day);
    return FormatTotal(total, locale);
}

namespace {

template <typename Operation>
TDoseColumn ComputeColumn(const TDayTexts& from, float pillStrength, const QLocale& locale,
                          Operation operation) {
    TDoseColumn column;
    // The negated test also catches NaN, which compares false with everything. The texts and the
    // total are then empty, so Computed must be checked before they are used.
    if (!(pillStrength > 0) || !std::isfinite(pillStrength)) {
        column.Computed = false;
        return column;
    }
    float total = 0;
    for (int day = 0; day < DaysInWeek; ++day) {
        const float value = operation(ReadDoseNumber(from[day]), pillStrength);
        column.Days[day] = FormatGeneral(value);
        // The total adds the values before any field rounds its text. With 10 mg each day and a
        // strength of 7.5 the tablets total is 9.33, while SumDays over seven texts of "1.33"
        // gives 9.31.
        total += value;
    }
    column.Total = FormatTotal(total, locale);
    return column;
}

} // namespace

TDoseColumn TabletsFromMilligrams(const TDayTexts& milligrams, float pillStrength, const QLocale& locale) {
    return ComputeColumn(milligrams, pillStrength, locale,
                         [](float mg, float strength) { return mg / strength; });
}

TDoseColumn MilligramsFromTablets(const TDayTexts& tablets, float pillStrength, const QLocale& locale) {
    return ComputeColumn(tablets, pillStrength, locale,
                         [](float count, float strength) { return count * strength; });
}
