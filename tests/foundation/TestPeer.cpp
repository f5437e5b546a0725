/*
 * Plays a broker server on a free loopback port, so that tests can run real sign-ons and calls
 * without an outside server. The constructor opens the port, installs answers for the sign-on
 * procedures and starts one thread. That thread accepts a connection, cuts the incoming bytes into
 * requests, looks up a handler by procedure name and sends back its lines, an error or nothing at
 * all. Tests add or replace handlers and read the recorded requests from their own thread, so both
 * are guarded by FMutex.
 */
#include "TestPeer.h"

#include "broker/wire/Reply.h"
#include "broker/wire/Scramble.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace {

// Line ends go between lines only: two lines a and b give a, CR LF, b. No lines and one empty line
// both give empty text.
std::string Join(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += "\r\n";
        text += lines[i];
    }
    return text;
}

// A send may take only part of the bytes, so the rest is sent in further rounds. MSG_NOSIGNAL
// turns a closed connection into a failed result instead of a signal that would end the test
// process.
bool SendAll(int socket, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += std::size_t(n);
    }
    return true;
}

std::string FirstArgument(const TParsedRequest& request) {
    return request.Arguments.empty() ? std::string() : request.Arguments.front().Value;
}

} // namespace

TTestPeer::TTestPeer() {
    FListener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (FListener < 0 || ::bind(FListener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(FListener, 8) != 0 ||
        ::getsockname(FListener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("test peer cannot listen");
    FPort = ntohs(address.sin_port);

    // The sign-on sequence of a user with the fixed codes and a single division.
    On("JVS SIGNON SETUP", std::vector<std::string>{"TESTPEER", "ROU", "VAH", "", "", "0"});
    On("JVS AV CODE", [](const TParsedRequest& r) -> TAnswer {
        // The argument arrives scrambled and is compared in plain form, access and verify code
        // joined by a semicolon.
        const bool ok = UnscrambleText(FirstArgument(r)) == std::string(kAccess) + ";" + kVerify;
        return {{ok ? "77" : "0", "0", "0", ok ? "" : "Not a valid ACCESS CODE/VERIFY CODE pair.", "0", "0"},
                {},
                false};
    });
    On("JVS DIVISION GET", std::vector<std::string>{"0"});
    On("JVS GET USER INFO",
       std::vector<std::string>{"77", "PEER,USER", "User Peer", "500^TEST^500", "NURSE", "", "", "", "300"});
    On("QKB GET BROKER INFO", std::vector<std::string>{"300"});
    On("QKB IM HERE", std::vector<std::string>{"1"});
    On("QKB CREATE CONTEXT", [](const TParsedRequest& r) -> TAnswer {
        const std::string name = UnscrambleText(FirstArgument(r));
        return {{name.empty() || name == kContext ? "1" : "0"}, {}, false};
    });
    // Started last, since the thread uses the listener set up above.
    FThread = std::thread([this] { Serve(); });
}

TTestPeer::~TTestPeer() {
    // Set before the listener is shut down, so a thread woken by that finds the flag already true.
    // Joining afterwards keeps it from using members that are gone.
    FStopping = true;
    ::shutdown(FListener, SHUT_RDWR);
    ::close(FListener);
    FThread.join();
}

void TTestPeer::On(const std::string& procedure, THandler handler) {
    const std::lock_guard lock(FMutex);
    // A later handler replaces the earlier one, which is how tests override the sign-on answers
    // above.
    FHandlers[procedure] = std::move(handler);
}

void TTestPeer::On(const std::string& procedure, std::vector<std::string> lines) {
    On(procedure, [lines = std::move(lines)](const TParsedRequest&) { return TAnswer{lines, {}, false}; });
}

std::vector<TParsedRequest> TTestPeer::Requests() const {
    const std::lock_guard lock(FMutex);
    return FRequests;
}

TTestPeer::TAnswer TTestPeer::Answer(const TParsedRequest& request) {
    // The handler is copied under the lock and run outside it, so it may itself call On or
    // Requests.
    THandler handler;
    {
        const std::lock_guard lock(FMutex);
        // Recorded before the lookup, so requests for unknown procedures are listed too.
        FRequests.push_back(request);
        const auto found = FHandlers.find(request.Procedure);
        if (found != FHandlers.end())
            handler = found->second;
    }
    if (!handler)
        return {{}, "Remote Procedure '" + request.Procedure + "' doesn't exist on the server.", false};
    return handler(request);
}

void TTestPeer::Serve() {
    // One connection at a time is all the call layer ever opens.
    while (!FStopping) {
        const int socket = ::accept(FListener, nullptr, nullptr);
        if (socket < 0)
            return;
        ServeConnection(socket);
        ::close(socket);
    }
}

void TTestPeer::ServeConnection(int socket) {
    std::string buffer;
    char chunk[4096];
    for (;;) {
        pollfd wait{socket, POLLIN, 0};
        // The wait ends every 200 ms so that an idle connection notices FStopping and cannot hold
        // up the destructor.
        if (::poll(&wait, 1, 200) == 0) {
            if (FStopping)
                return;
            continue;
        }
        const ssize_t got = ::recv(socket, chunk, sizeof chunk, 0);
        if (got <= 0)
            return;
        buffer.append(chunk, std::size_t(got));
        // One read may bring several requests or part of one. Complete ones are answered in turn,
        // and a remainder waits in the buffer for more bytes.
        for (;;) {
            const TParseOutcome outcome = ParseRequest(buffer);
            if (outcome.Status == TParseStatus::Incomplete)
                break;
            if (outcome.Status == TParseStatus::Malformed) {
                // If nothing was consumed, the same bytes would fail again without end, so the
                // connection is given up.
                if (outcome.Consumed == 0)
                    return;
                buffer.erase(0, outcome.Consumed);
                SendAll(socket, BuildErrorReply("malformed request"));
                continue;
            }
            buffer.erase(0, outcome.Consumed);
            const TParsedRequest& request = outcome.Request;
            // Connect and goodbye are answered here and never reach Answer, so they do not appear
            // among the recorded requests.
            if (request.Kind == TRequestKind::Connect) {
                SendAll(socket, BuildReply("accept"));
                continue;
            }
            if (request.Kind == TRequestKind::Goodbye) {
                SendAll(socket, BuildReply("#BYE#"));
                return;
            }
            const TAnswer answer = Answer(request);
            // Returning without a reply makes Serve close the socket, which the caller sees as a
            // connection lost during its call.
            if (answer.DropConnection)
                return;
            SendAll(socket, answer.ServerError.empty() ? BuildReply(Join(answer.Lines))
                                                       : BuildErrorReply(answer.ServerError));
        }
    }
}
