/*
 * Serves scripted replies on a loopback TCP port, with one thread accepting connections and one
 * more for each connection. A session collects bytes until ParseRequest finds a whole request,
 * records it, asks the handler for an action and then sends, trickles or holds the reply. Handlers
 * run on session threads, so whatever they share with the test needs its own locking. FLock guards
 * the handler, the recorded requests, the socket and session lists and the one held reply; it is
 * released before handlers run, before replies are sent and before threads are joined.
 */
#include "ScriptedPeer.h"

#include "broker/wire/Reply.h"
#include "broker/wire/Scramble.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace {

void SendAll(int socket, const std::string& bytes, bool trickle, int delayMs = 0) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        if (delayMs > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        }
        // Without trickle the loop offers all that is left and repeats after a partial send. With
        // trickle a 5-byte reply takes five sends, each after its own pause.
        const std::size_t piece = trickle ? 1 : bytes.size() - sent;
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise
        // SIGPIPE would end the whole test process.
        const ssize_t n = send(socket, bytes.data() + sent, piece, MSG_NOSIGNAL);
        if (n <= 0) {
            return;
        }
        sent += static_cast<std::size_t>(n);
    }
}

// CR LF stands between lines only: "a" and "b" give "a\r\nb", with nothing after the last. No
// lines and one empty line both give an empty text.
std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        out += (i == 0 ? "" : "\r\n") + lines[i];
    }
    return out;
}

} // namespace

PeerAction ReplyLines(const std::vector<std::string>& lines) {
    return PeerAction{BuildReply(Joined(lines))};
}

PeerAction ReplyData(const std::string& data, const std::string& security, const std::string& application) {
    return PeerAction{BuildReply(data, security, application)};
}

PeerAction ReplyError(const std::string& message) {
    return PeerAction{BuildErrorReply(message)};
}

TScriptedPeer::TScriptedPeer(THandler handler) : FHandler(std::move(handler)) {
    FListen = ::socket(AF_INET, SOCK_STREAM, 0);
    if (FListen < 0) {
        throw std::runtime_error("test peer: no socket");
    }
    int on = 1;
    setsockopt(FListen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, so tests running in parallel do not collide;
    // getsockname below reads back which one it was.
    address.sin_port = 0;
    if (bind(FListen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(FListen, 16) != 0) {
        ::close(FListen);
        throw std::runtime_error("test peer: cannot listen");
    }
    socklen_t length = sizeof address;
    getsockname(FListen, reinterpret_cast<sockaddr*>(&address), &length);
    FPort = ntohs(address.sin_port);
    // The thread starts last, when the socket is listening and FPort is set. A client may connect
    // as soon as the constructor returns.
    FAcceptThread = std::thread([this] { AcceptLoop(); });
}

TScriptedPeer::~TScriptedPeer() {
    // The flag is set before the listening socket is shut down, so that the accept call this wakes
    // sees it and leaves the loop instead of trying again.
    FStopping = true;
    shutdown(FListen, SHUT_RDWR);
    ::close(FListen);
    {
        const std::lock_guard<std::mutex> hold(FLock);
        for (int s : FOpenSockets) {
            // Shutting a socket down wakes a session blocked in recv. The session closes the
            // descriptor itself.
            shutdown(s, SHUT_RDWR);
        }
    }
    if (FAcceptThread.joinable()) {
        // The accept thread is joined first because it adds to FSessions; after that the list no
        // longer changes. FLock is free by now, since each session takes it once more to finish.
        FAcceptThread.join();
    }
    for (std::thread& t : FSessions) {
        if (t.joinable()) {
            t.join();
        }
    }
}

void TScriptedPeer::SetHandler(THandler handler) {
    const std::lock_guard<std::mutex> hold(FLock);
    // Takes effect with the next request parsed; a handler already running keeps the copy its
    // session took.
    FHandler = std::move(handler);
}

std::vector<PeerRequest> TScriptedPeer::Requests() const {
    const std::lock_guard<std::mutex> hold(FLock);
    return FRequests;
}

std::vector<PeerRequest> TScriptedPeer::RequestsOf(const std::string& procedure) const {
    std::vector<PeerRequest> out;
    for (const PeerRequest& r : Requests()) {
        if (r.Request.Procedure == procedure) {
            out.push_back(r);
        }
    }
    return out;
}

int TScriptedPeer::CountOf(const std::string& procedure) const {
    return static_cast<int>(RequestsOf(procedure).size());
}

void TScriptedPeer::ReleaseHeld() {
    std::optional<std::pair<int, std::string>> held;
    {
        std::unique_lock<std::mutex> hold(FLock);
        // Covers both orders: a reply already held is taken at once, and one still to come is
        // waited for up to 10 seconds. If none comes, the call returns without sending.
        FChanged.wait_for(hold, std::chrono::seconds(10), [this] { return FHeld.has_value(); });
        held.swap(FHeld);
    }
    if (held) {
        SendAll(held->first, held->second, false);
    }
}

void TScriptedPeer::AcceptLoop() {
    while (!FStopping) {
        const int s = accept(FListen, nullptr, nullptr);
        if (s < 0) {
            if (FStopping) {
                return;
            }
            continue;
        }
        int on = 1;
        // Without TCP_NODELAY the system may gather small writes, and trickled bytes could reach
        // the client in larger pieces.
        setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        const int connection = ++FConnections;
        // Held until the socket is listed and the thread stored, so a session that ends at once
        // cannot remove its socket from the list before it has been added.
        const std::lock_guard<std::mutex> hold(FLock);
        FOpenSockets.push_back(s);
        FSessions.emplace_back([this, s, connection] { Serve(s, connection); });
    }
}

void TScriptedPeer::Serve(int socket, int connection) {
    std::string buffer;
    char chunk[65536];
    bool open = true;
    while (open && !FStopping) {
        const ssize_t n = recv(socket, chunk, sizeof chunk, 0);
        if (n <= 0) {
            break;
        }
        buffer.append(chunk, static_cast<std::size_t>(n));
        // One recv may bring part of a request or several, so the buffer is parsed until only an
        // incomplete rest remains, which waits for more bytes.
        for (;;) {
            TParseOutcome parsed = ParseRequest(buffer);
            if (parsed.Status == TParseStatus::Incomplete) {
                break;
            }
            if (parsed.Status == TParseStatus::Malformed) {
                SendAll(socket, BuildErrorReply("bad request: " + parsed.Fault), false);
                // With nothing consumed there is no known start for the next request. Dropping the
                // buffer keeps the loop from parsing the same bytes forever.
                if (parsed.Consumed == 0) {
                    buffer.clear();
                    break;
                }
                buffer.erase(0, parsed.Consumed);
                continue;
            }
            THandler handler;
            {
                const std::lock_guard<std::mutex> hold(FLock);
                // Recorded before the handler runs, so by the time a client has its reply the
                // request already shows in Requests().
                FRequests.push_back({parsed.Request, buffer.substr(0, parsed.Consumed), connection});
                handler = FHandler;
            }
            FChanged.notify_all();
            buffer.erase(0, parsed.Consumed);
            std::optional<PeerAction> action = handler ? handler(parsed.Request) : std::nullopt;
            if (!action) {
                switch (parsed.Request.Kind) {
                case TRequestKind::Connect:
                    action = ReplyData("accept");
                    break;
                case TRequestKind::Goodbye:
                    action = ReplyData("");
                    action->CloseAfter = true;
                    break;
                case TRequestKind::Call:
                    action = ReplyData("");
                    break;
                }
            }
            if (action->Hold) {
                const std::lock_guard<std::mutex> hold(FLock);
                // There is room for one held reply; a second one replaces it, whichever connection
                // it is for.
                FHeld.emplace(socket, action->Bytes);
                FChanged.notify_all();
            } else {
                SendAll(socket, action->Bytes, action->Trickle, action->TrickleDelayMs);
            }
            if (action->CloseAfter) {
                // Requests still in the buffer are dropped unanswered.
                open = false;
                break;
            }
        }
    }
    shutdown(socket, SHUT_RDWR);
    const std::lock_guard<std::mutex> hold(FLock);
    // The held reply goes with its connection, because the system may give the same descriptor
    // number to a later one. For the same reason the socket leaves the list before it is closed.
    if (FHeld && FHeld->first == socket) {
        FHeld.reset();
    }
    FOpenSockets.erase(std::remove(FOpenSockets.begin(), FOpenSockets.end(), socket), FOpenSockets.end());
    ::close(socket);
}
