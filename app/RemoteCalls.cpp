/*
 * Turns literal parameters into call arguments, sends them through the foundation call layer and
 * returns the reply as lines or one line; clearing appointments uses the one-line form.
 */
#include "app/RemoteCalls.h"

#include "base/MessageBox.h"
#include "base/Pieces.h"
#include "broker/SharedBroker.h"
#include "broker/Telvar.h"
#include "foundation/remote/RemoteCall.h"

namespace app {

static TCallArgs LiteralArgs(const QStringList& literals) {
    TCallArgs args;
    args.reserve(literals.size());
    for (const QString& value : literals)
        args.emplace_back(value);
    return args;
}

QStringList CallLines(const QString& procedure, const QStringList& literals) {
    CallRemote(procedure, LiteralArgs(literals));
    // Looked up after the call, whose reply lines it holds; without a broker the answer is an
    // empty list.
    const TTelvar* broker = SharedBroker();
    return broker ? broker->Results() : QStringList();
}

QString CallLine(const QString& procedure, const QStringList& literals) {
    return CallRemoteLine(procedure, LiteralArgs(literals));
}

void ClearFutureAppointments(const QString& patientId, const QString& clinicName) {
    const QString reply = CallLine(QStringLiteral("KDTV1 TERASE"), {patientId, clinicName});
    // A reply of "0^text" shows the text with the CAC line; another first piece shows nothing.
    if (PieceOf(reply, u'^', 1) == u"0")
        ShowMessageBox(PieceOf(reply, u'^', 2) + QStringLiteral("\r\nPlease notify your CAC."),
                       QStringLiteral("Clinic Parameter Undefined"), kMbWarning);
}

} // namespace app
