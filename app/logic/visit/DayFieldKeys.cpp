/*
 * Filters keystrokes and whole texts for a visit's entry fields. The day and lab filters first
 * build the text the key would produce, then count its fraction digits, so a key replacing a
 * selection is judged by the result. The phone, location and goal filters look at the key alone
 * and keep no check on the text as a whole.
 */
#include "app/logic/visit/DayFieldKeys.h"

#include <QRegularExpression>

namespace visit {

namespace {

bool IsAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool IsDecimalPoint(QChar key, const QLocale& locale) {
    const QString point = locale.decimalPoint();
    return point.size() == 1 && key == point.at(0);
}

// Digits after the decimal point of the text; -1 when it has none.
int FractionDigits(const QString& text, QChar point) {
    const qsizetype at = text.indexOf(point);
    return at < 0 ? -1 : int(text.size() - at - 1);
}

} // namespace

QString TextAfterKey(const TFieldEdit& edit, QChar key) {
    // Both bounds keep the replacement inside the text, and the length depends on the clamped
    // start: for "12.5" with start 3 and length 9, only the "5" is replaced.
    const int start = qBound(0, edit.SelectionStart, int(edit.Text.size()));
    const int length = qBound(0, edit.SelectionLength, int(edit.Text.size()) - start);
    QString text = edit.Text;
    text.replace(start, length, QString(key));
    return text;
}

bool DayFieldAccepts(const TFieldEdit& edit, QChar key, const QLocale& locale) {
    if (key == kBackspace)
        return true;
    const QChar point = locale.decimalPoint().size() == 1 ? locale.decimalPoint().at(0) : QLatin1Char('.');
    if (IsDecimalPoint(key, locale))
        return !edit.Text.contains(point);
    if (!IsAsciiDigit(key))
        return false;
    // With "1.25", a 7 typed at the end gives "1.257" and is refused, while a 7 over the selected
    // "2" gives "1.75" and passes. Text without a point counts as -1 and passes.
    return FractionDigits(TextAfterKey(edit, key), point) <= 2;
}

bool DayFieldTextAccepted(const QString& text, const QLocale& locale) {
    const QChar point = locale.decimalPoint().size() == 1 ? locale.decimalPoint().at(0) : QLatin1Char('.');
    int points = 0;
    for (const QChar c : text) {
        if (c == point)
            ++points;
        else if (!IsAsciiDigit(c))
            return false;
    }
    // Empty text passes with no points and a count of -1; "12." passes with 0 digits.
    return points <= 1 && FractionDigits(text, point) <= 2;
}

bool LabValueAccepts(const TFieldEdit& edit, QChar key, int fractionDigits, const QLocale& locale) {
    if (key == kBackspace)
        return true;
    if (!IsAsciiDigit(key) && !IsDecimalPoint(key, locale))
        return false;
    // Escaped because a bare "." in the pattern would match any character.
    const QString point = QRegularExpression::escape(locale.decimalPoint());
    // "5", "5." and ".5" match, but a point alone does not.
    const QRegularExpression number(QStringLiteral("^(\\d+(%1\\d*)?|%1\\d+)$").arg(point));
    const QString result = TextAfterKey(edit, key);
    if (!number.match(result).hasMatch())
        return false;
    return FractionDigits(result, locale.decimalPoint().at(0)) <= fractionDigits;
}

bool PhoneAccepts(QChar key) {
    return key == kBackspace || IsAsciiDigit(key) || QStringLiteral("()-Xx").contains(key);
}

bool LocationAccepts(QChar key) {
    return key == kBackspace || key == QLatin1Char(' ') || key == QLatin1Char(',') || IsAsciiDigit(key) ||
           (key >= QLatin1Char('A') && key <= QLatin1Char('Z')) ||
           (key >= QLatin1Char('a') && key <= QLatin1Char('z'));
}

QString CleanLocationText(const QString& text) {
    QString clean = text;
    // A "\r\n" pair ends up as one blank, not two.
    clean.replace(QLatin1Char('\n'), QLatin1Char(' '));
    clean.remove(QLatin1Char('\r'));
    return clean;
}

bool GoalKeyAccepts(QChar key, const QLocale& locale) {
    return key == kBackspace || key == QLatin1Char('\r') || key == QLatin1Char('-') || IsAsciiDigit(key) ||
           key == QLatin1Char('O') || key == QLatin1Char('o') || IsDecimalPoint(key, locale);
}

bool GoalRangeKeyAccepts(QChar key, const QLocale& locale) {
    return key == kBackspace || IsAsciiDigit(key) || IsDecimalPoint(key, locale);
}

} // namespace visit
