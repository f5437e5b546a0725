/*
 * Relays loopback TCP connections to a target port and holds each chunk for the delay before
 * passing it on. One thread accepts clients, and each connection gets two pump threads, one per
 * direction. All pumps share the round-trip count and the flag of who spoke last, so the count
 * covers the proxy as a whole, not one connection.
 */
#include "DelayProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <stdexcept>

namespace {

std::mutex GSocketsLock;

int ConnectLoopback(unsigned short port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(s);
        return -1;
    }
    // Small writes would otherwise wait in the kernel to be merged, adding time beyond the set
    // delay.
    const int on = 1;
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return s;
}

} // namespace

TDelayProxy::TDelayProxy(unsigned short targetPort, std::chrono::milliseconds delay)
    : FTargetPort(targetPort), FDelay(delay) {
    FListener = ::socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    ::setsockopt(FListener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(FListener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(FListener, 8) != 0)
        throw std::runtime_error("the delay proxy cannot listen");
    // The bind left the port at 0, so the system chose a free one; it is read back here.
    socklen_t length = sizeof address;
    ::getsockname(FListener, reinterpret_cast<sockaddr*>(&address), &length);
    FPort = ntohs(address.sin_port);
    FAcceptor = std::thread([this] { AcceptLoop(); });
}

TDelayProxy::~TDelayProxy() {
    FStopping = true;
    ::shutdown(FListener, SHUT_RDWR);
    ::close(FListener);
    {
        std::lock_guard lock(GSocketsLock);
        for (int s : FSockets)
            ::shutdown(s, SHUT_RDWR);
    }
    // The acceptor is joined first because it alone adds to FPumps and FSockets; after that both
    // lists can be walked without the lock.
    FAcceptor.join();
    for (std::thread& pump : FPumps)
        pump.join();
    // Closed only after the pumps have ended, so no pump can use a descriptor number the system
    // has given out again.
    for (int s : FSockets)
        ::close(s);
}

void TDelayProxy::AcceptLoop() {
    while (!FStopping) {
        pollfd wait{FListener, POLLIN, 0};
        // The 100 ms limit makes the loop look at FStopping again even when no client comes.
        if (::poll(&wait, 1, 100) <= 0)
            continue;
        const int client = ::accept(FListener, nullptr, nullptr);
        if (client < 0)
            continue;
        const int server = ConnectLoopback(FTargetPort);
        if (server < 0) {
            ::close(client);
            continue;
        }
        std::lock_guard lock(GSocketsLock);
        FSockets.push_back(client);
        FSockets.push_back(server);
        FPumps.emplace_back([this, client, server] { Pump(client, server, true); });
        FPumps.emplace_back([this, client, server] { Pump(server, client, false); });
    }
}

void TDelayProxy::Pump(int from, int to, bool fromClient) {
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::recv(from, buffer, sizeof buffer, 0);
        if (got <= 0)
            break;
        // The exchange counts a run of client chunks once. The flag starts true, so client,
        // client, server, client counts 2.
        if (fromClient && FServerSpokeLast.exchange(false))
            ++FRoundTrips;
        if (!fromClient)
            FServerSpokeLast = true;
        std::this_thread::sleep_for(FDelay);
        // A send may take only part of the chunk, so the rest is offered again.
        for (ssize_t sent = 0; sent < got;) {
            const ssize_t n = ::send(to, buffer + sent, size_t(got - sent), MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += n;
        }
    }
    ::shutdown(to, SHUT_WR);
}
