/*
 * Splits a memo's text into lines: "Ann\r\nBob\r\n" gives "Ann" and "Bob", a lone "\n" gives one
 * empty line, and empty text gives none.
 */
#include "app/logic/visit/MemoLines.h"

namespace visit {

QStringList MemoLines(const QString& text) {
    if (text.isEmpty())
        return {};
    QString body = text;
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = body.split(QLatin1Char('\n'));
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace visit
