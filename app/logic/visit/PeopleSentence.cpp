/*
 * Turns the lines of a memo into one sentence naming persons. The text is first split by
 * MemoLines, whose dropped final break keeps an empty last person out, and PeopleSentence then
 * joins the lines.
 */
#include "app/logic/visit/PeopleSentence.h"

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

std::optional<QString> PeopleSentence(const QStringList& lines) {
    if (lines.isEmpty() || lines.first().isEmpty())
        return std::nullopt;
    QString sentence;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        // Punctuation already typed is kept and not doubled: "Ann," and "& Bob." give "Ann, &
        // Bob.", and a lone "Ann" gives "Ann.".
        if (i < lines.size() - 1) {
            if (!line.endsWith(QLatin1Char(',')))
                line += QLatin1Char(',');
            line += QLatin1Char(' ');
        } else {
            if (lines.size() > 1 && !line.startsWith(QLatin1Char('&')))
                line = QStringLiteral(" & ") + line;
            if (!line.endsWith(QLatin1Char('.')))
                line += QLatin1Char('.');
        }
        sentence += line;
    }
    return sentence;
}

} // namespace visit
