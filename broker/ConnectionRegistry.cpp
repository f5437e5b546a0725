/*
 * Keeps two parallel lists of connected brokers so that callers can count who shares a socket or a
 * server. Keys are taken when Register runs, and the entries are bare pointers, so a broker must
 * be unregistered before it is destroyed.
 */
#include "broker/ConnectionRegistry.h"

#include "broker/Telvar.h"

#include <map>
#include <memory>

namespace {

struct TRegistry {
    std::multimap<QString, TTelvar*> BySocket;
    std::multimap<QString, TTelvar*> ByServer;
};

std::unique_ptr<TRegistry> gRegistry;

QString SocketKey(int socket) {
    return QString::number(socket);
}

QString ServerKey(const QString& server, int port) {
    // BROKERSERVER with port 9200 gives "BROKERSERVER/9200"; the case of the name counts.
    return server + u'/' + QString::number(port);
}

// Matches by pointer and not by key, because a broker's socket or server may have changed since it
// was listed and its old key would then not be found.
void RemoveFrom(std::multimap<QString, TTelvar*>& list, TTelvar* broker) {
    for (auto it = list.begin(); it != list.end();) {
        it = it->second == broker ? list.erase(it) : std::next(it);
    }
}

} // namespace

namespace ConnectionRegistry {

void Register(TTelvar& broker) {
    if (!gRegistry) {
        gRegistry = std::make_unique<TRegistry>();
    }
    // A broker is never listed twice (a reconnect registers it again).
    RemoveFrom(gRegistry->BySocket, &broker);
    RemoveFrom(gRegistry->ByServer, &broker);
    gRegistry->BySocket.emplace(SocketKey(broker.Socket()), &broker);
    gRegistry->ByServer.emplace(ServerKey(broker.Server(), broker.ListenerPort()), &broker);
}

void Unregister(TTelvar& broker) {
    if (!gRegistry) {
        return;
    }
    RemoveFrom(gRegistry->BySocket, &broker);
    RemoveFrom(gRegistry->ByServer, &broker);
    if (gRegistry->BySocket.empty() && gRegistry->ByServer.empty()) {
        gRegistry.reset();
    }
}

int BrokersOnSocket(int socket) {
    return gRegistry ? static_cast<int>(gRegistry->BySocket.count(SocketKey(socket))) : 0;
}

int BrokersOnServer(const QString& server, int port) {
    return gRegistry ? static_cast<int>(gRegistry->ByServer.count(ServerKey(server, port))) : 0;
}

bool Exists() {
    return gRegistry != nullptr;
}

} // namespace ConnectionRegistry
