#include "app/logic/CommandLine.h"

#include "app/logic/PieceText.h"

#include <QRegularExpression>

namespace app {

QString PatientIdFromArguments(const QStringList& arguments) {
    QString patient;
    for (const QString& argument : arguments) {
        if (!argument.contains(u'=') || Pc(argument, 1, u'=').toUpper() != u"D")
            continue;
        patient = Pc(argument, 2, u'=');
        patient.removeIf([](QChar c) { return c.unicode() < 32; });
    }
    return patient;
}

QString EntryDateFrom(const QString& text) {
    // Only the first 8 characters make the short date; a date written with a four-digit
    // year would be cut to a wrong one, so it is taken whole.
    static const QRegularExpression fullYear(QStringLiteral("^\\d{1,2}/\\d{1,2}/\\d{4}"));
    const QRegularExpressionMatch match = fullYear.match(text);
    if (match.hasMatch())
        return match.captured(0);
    return text.left(8);
}

} // namespace app
