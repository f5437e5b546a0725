#pragma once
// The known servers: entries "server,port" with the SSH user name as their data, kept for the
// machine and for the user under "Broker/Servers" of the Zelvo settings.
#include <QSettings>
#include <QString>
#include <QStringList>

#include <memory>

namespace signon {

struct ServerChoice {
    QString Server;
    QString Port;
    QString SshUser;
};

// The Zelvo settings of one scope (machine = SystemScope, user = UserScope).
std::unique_ptr<QSettings> OpenZelvoSettings(QSettings::Scope scope);

// "server,port=sshuser": server up to the first ",", port the second ","-part of the text
// before the first "=", SSH user after the first "=".
ServerChoice ParseServerLine(const QString& line);

// Machine lines first, then each user line not already present (compared ignoring case).
QStringList MergeServerLines(const QStringList& machineLines, const QStringList& userLines);

// The entries of one scope as lines "server,port=sshuser".
QStringList ReadServerLines(QSettings::Scope scope);
// Adds or replaces a user entry; false when the user part cannot be written.
bool WriteUserServerEntry(const QString& serverAndPort, const QString& sshUser);

// A name made only of ".", ":", digits and "A"-"F" is an address already and is not looked up.
bool IsLiteralAddress(const QString& name);

inline constexpr int kOutcomeOk = 1;
inline constexpr int kOutcomeCancel = 2;

} // namespace signon
