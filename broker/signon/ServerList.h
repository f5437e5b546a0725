#pragma once
// The known servers as the server choice shows them: lines "server,port=sshuser" made of the
// stored entries of the machine and the user.
#include "broker/settings/ServerListSettings.h"

#include <QString>
#include <QStringList>

namespace signon {

struct ServerChoice {
    QString Server;
    QString Port;
    QString SshUser;
};

// "server,port=sshuser": server up to the first ",", port the second ","-part of the text
// before the first "=", SSH user after the first "=".
ServerChoice ParseServerLine(const QString& line);

// Machine lines first, then each user line not already present (compared ignoring case).
QStringList MergeServerLines(const QStringList& machineLines, const QStringList& userLines);

// The entries as lines "server,port=sshuser".
QStringList ServerLines(const QList<TStoredServer>& entries);

// A name made only of ".", ":", digits and "A"-"F" is an address already and is not looked up.
bool IsLiteralAddress(const QString& name);

inline constexpr int kOutcomeOk = 1;
inline constexpr int kOutcomeCancel = 2;

} // namespace signon
