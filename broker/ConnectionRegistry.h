#pragma once
// The connections of every broker of the process: one list keyed by the socket number,
// one keyed by server + "/" + port, each entry pointing at its broker. Brokers that share a
// socket (a temporary broker of CreateContext) appear once each; the goodbye goes out only
// when the last broker on a socket leaves. Touched only on the user-interface thread.
#include <QString>

class TTelvar;

namespace ConnectionRegistry {

void Register(TTelvar& broker);
void Unregister(TTelvar& broker);
// How many registered brokers use this socket.
int BrokersOnSocket(int socket);
// How many registered brokers are connected to server + "/" + port.
int BrokersOnServer(const QString& server, int port);
// Whether the lists exist (they are created at the first connect and freed when empty).
bool Exists();

} // namespace ConnectionRegistry
