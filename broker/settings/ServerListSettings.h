#pragma once
// The known servers: entries "server,port" with the SSH user name as their data, kept for the
// machine and for the user under "Broker/Servers" of the settings store.
#include <QList>
#include <QString>

struct TStoredServer {
    QString ServerAndPort; // the entry's name, "server,port"
    QString SshUser;       // its data
};

// The entries of both parts as they are stored, each part in its stored order; the user part
// without the machine's entries showing through.
struct TStoredServers {
    QList<TStoredServer> Machine;
    QList<TStoredServer> User;
};

TStoredServers ReadStoredServers();

// Adds or replaces a user entry; false when the user part cannot be written.
bool WriteUserServerEntry(const QString& serverAndPort, const QString& sshUser);
