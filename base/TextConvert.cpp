/*
 * Turns free text into a number or into one display line, in two functions that share no state.
 * The first parses the trimmed text as a whole and answers the caller's fallback when that fails.
 * The second copies character by character into a new string, then tidies its end.
 */
#include "base/TextConvert.h"

#include <QLocale>

#include <cmath>

double TextToNumberDef(const QString& text, double fallback) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return fallback;
    bool ok = false;
    // Group separators are refused: "2,5" typed where the point is "." must not become 25.
    QLocale locale = QLocale::system();
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    const double value = locale.toDouble(trimmed, &ok);
    // Infinity and not-a-number are not numbers a user can mean.
    if (!ok || !std::isfinite(value))
        return fallback;
    return value;
}

QString CleanDisplayText(const QString& text, int tabWidth) {
    // The remainder below would divide by zero for a width of 0.
    if (tabWidth < 1)
        tabWidth = 1;
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (code == 9) {
            // Columns count from the output so far: at width 8, 3 characters written give 5 blanks
            // and 8 written give 8.
            const qsizetype blanks = tabWidth - result.size() % tabWidth;
            result.append(QString(blanks, u' '));
        } else if (code == 10 || code == 13) {
            result.append(u' ');
        } else if (code < 32) {
            continue;
        } else if (code <= 127) {
            result.append(c);
        } else if (code <= 159) {
            result.append(u'?');
        } else if (code == 160) {
            result.append(u' ');
        } else {
            result.append(c);
        }
    }
    if (result.endsWith(u' ')) {
        qsizetype end = result.size();
        while (end > 0 && result[end - 1].unicode() <= 32)
            --end;
        result.truncate(end);
        result.append(u' ');
    }
    return result;
}
