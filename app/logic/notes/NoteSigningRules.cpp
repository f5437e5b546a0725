/*
 * Small stateless rules that turn keys, dates, typed names and replies into the strings and
 * yes-or-no answers used for signing and ordering. None of them talks to the server or keeps
 * anything between calls.
 */
#include "app/logic/notes/NoteSigningRules.h"

#include "app/pages/PageKit.h"
#include "base/Pieces.h"
#include "base/TextConvert.h"

namespace notes {

QString OrderProviderNeeded(const TOrderKeys& keys) {
    // Kdes settles the matter alone; without it, both Kdelse and Provider are needed to avoid
    // choosing a provider.
    if (keys.Kdes)
        return QStringLiteral("0");
    if (!keys.Kdelse || !keys.Provider)
        return QStringLiteral("1");
    return QStringLiteral("0");
}

QList<QPair<QString, QString>> NoteTextEntries(const QStringList& lines) {
    QList<QPair<QString, QString>> entries;
    entries.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        entries.append({QStringLiteral("\"TEXT\",") + QString::number(i + 1) + QStringLiteral(",0"),
                        CleanDisplayText(lines.at(i), 8)});
    return entries;
}

QString OrderDateParameter(const QDate& drawDate, bool timeShown, const QTime& drawTime) {
    QString when = app::ShortDateText(drawDate);
    if (timeShown)
        when += u'@' + drawTime.toString(QStringLiteral("HH:mm"));
    return when;
}

QString CosignerSearchText(const QString& typed) {
    // "smith" searches for "SMI". The qMin is needed because chopped must not be asked to remove
    // more than the text holds; one or two letters give an empty search.
    return typed.toUpper().chopped(qMin<qsizetype>(2, typed.size()));
}

bool IsChosenPerson(const QString& id) {
    return !id.isEmpty() && id != u"0" && id != u"-1";
}

bool IsAcceptedReply(const QString& line) {
    bool number = false;
    // "57^" is accepted; "0", "-1^text" and a first piece that is no number are refused.
    const double value = PieceOf(line, u'^', 1).toDouble(&number);
    return number && value > 0;
}

} // namespace notes
