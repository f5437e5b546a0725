/*
 * Packs literal arguments into the broker's parameter list for calls that return lines, and passes
 * Qt text through the wire scrambler.
 */
#include "SignOnCalls.h"

#include "broker/Telvar.h"
#include "broker/wire/Scramble.h"

namespace signon {

QStringList CallForLines(TTelvar& broker, const QString& procedure, const QStringList& literals) {
    // Arguments left from an earlier, longer call must not follow the new ones.
    broker.Param().Clear();
    for (int i = 0; i < literals.size(); ++i) {
        TParamRecord& record = broker.Param()[i];
        record.PType = TParamType::literal;
        record.Value = literals.at(i);
    }
    broker.SetRemoteProcedure(procedure);
    QStringList lines;
    broker.lstCall(lines);
    return lines;
}

QString Scramble(const QString& text) {
    // A named local, because the view below points into it.
    const QByteArray plain = text.toLatin1();
    return QString::fromLatin1(
        ScrambleText(std::string_view(plain.constData(), static_cast<size_t>(plain.size()))));
}

} // namespace signon
