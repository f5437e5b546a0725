/*
 * Wraps plain strings as call arguments and hands them to the foundation call layer.
 */
#include "app/RemoteCalls.h"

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
    // The reply is read from the shared broker, so this must directly follow the call; without a
    // broker the answer is an empty list.
    const TTelvar* broker = SharedBroker();
    return broker ? broker->Results() : QStringList();
}

QString CallLine(const QString& procedure, const QStringList& literals) {
    return CallRemoteLine(procedure, LiteralArgs(literals));
}

} // namespace app
