#include "broker/Transport.h"

#include "broker/BusyCursor.h"
#include "broker/wire/BrokerError.h"
#include "broker/wire/ErrorTable.h"
#include "broker/wire/Reply.h"
#include "broker/wire/Request.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>

namespace {

using TClock = std::chrono::steady_clock;

constexpr std::size_t kChunkSize = 32767;
constexpr int kConnectLimitMs = 5000;
constexpr int kHandshakeLimitSeconds = 30;
constexpr int kConnectionLostHandshake = 10002;
constexpr int kGoodbyeLimitSeconds = 5;
constexpr int kCodeMessageTooLong = 10040;

// The call timing is one set for the whole process: a call-pending flag, the moment the
// current request was sent and the time limit in seconds.
struct TCallTiming {
    bool Pending = false;
    TClock::time_point SentAt{};
    int LimitSeconds = 30;
    // The last time bytes of the reply arrived: a long reply that keeps coming is not a stall.
    TClock::time_point LastProgress{};
};
TCallTiming gTiming;

// The receive time-out last set, and on which socket (milliseconds; -1 when unknown).
struct TReceiveLimit {
    int Socket = -1;
    long long Milliseconds = -1;
};
TReceiveLimit gReceiveLimit;

// The largest reply the transport takes in; a larger one fails the call.
std::size_t gMaxReplyBytes = 256u * 1024u * 1024u;

bool SetReceiveTimeout(int socket, long long milliseconds) {
    timeval t{};
    t.tv_sec = static_cast<time_t>(milliseconds / 1000);
    t.tv_usec = static_cast<suseconds_t>((milliseconds % 1000) * 1000);
    if (setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t) != 0) {
        return false;
    }
    gReceiveLimit = {socket, milliseconds};
    return true;
}

// Closes a socket (with its TLS channel, which owns it); its number may come back for a new
// one, which has no time-out set.
void CloseSocket(int socket) {
    if (gReceiveLimit.Socket == socket) {
        gReceiveLimit = {};
    }
    if (!CloseTlsChannel(socket)) {
        ::close(socket);
    }
}

// A TLS connection that was refused: the words say why.
[[noreturn]] void RaiseTlsRefusal(const std::string& words) {
    const std::string action = "TLS handshake";
    throw EBrokerError("Error encountered.\r\nFunction was: " + action + "\r\nError was: " + words, action,
                       kCodeTlsRefused, words);
}

// The last socket error, as a code of the error table.
thread_local int gLastSocketError = 0;

void NoteErrno() {
    gLastSocketError = SocketErrorCode(errno);
}

bool LimitPassed() {
    return gTiming.Pending && gTiming.LimitSeconds > 0 &&
           TClock::now() - gTiming.SentAt > std::chrono::seconds(gTiming.LimitSeconds);
}

// The moment by which the pending call must have its whole reply: the time limit counts from
// the send, however the reply trickles in.
TClock::time_point CallDeadline() {
    const int limit = gTiming.LimitSeconds > 0 ? gTiming.LimitSeconds : 30;
    return gTiming.SentAt + std::chrono::seconds(limit);
}

// A socket the transport may use; closed or never-opened sockets are refused up front so a
// reused descriptor number is never written to.
bool ValidSocket(int socket) {
    return socket > 0;
}

int GaiErrorCode(int gai) {
    switch (gai) {
    case EAI_NONAME:
#ifdef EAI_NODATA
#if EAI_NODATA != EAI_NONAME
    case EAI_NODATA:
#endif
#endif
        return 11001; // host not found
    case EAI_AGAIN:
        return 11002;
    case EAI_FAIL:
        return 11003;
    case EAI_FAMILY:
        return 10047;
    case EAI_SOCKTYPE:
        return 10044;
    case EAI_SERVICE:
        return 10109;
    case EAI_MEMORY:
        return 10055;
    case EAI_SYSTEM:
        return SocketErrorCode(errno);
    default:
        return 11003;
    }
}

// Shuts the connection at once, keeping the socket's number taken until it is closed.
void ShutSocket(int socket) {
    if (TTlsChannel* tls = TlsChannelOf(socket)) {
        tls->Shut();
        return;
    }
    shutdown(socket, SHUT_RDWR);
}

// Closing resets the connection rather than lingering. A TLS channel owns its descriptor (which
// it may already have closed, when the server went away), so nothing is set on the number.
void SetLingerOff(int socket) {
    if (TlsChannelOf(socket)) {
        return;
    }
    linger l{};
    l.l_onoff = 1;
    l.l_linger = 0;
    setsockopt(socket, SOL_SOCKET, SO_LINGER, &l, sizeof l);
}

std::string CanonicalName(const char* name, int& gaiError) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = AI_CANONNAME | AI_ALL;
    addrinfo* found = nullptr;
    gaiError = getaddrinfo(name, nullptr, &hints, &found);
    if (gaiError != 0) {
        return {};
    }
    std::string canonical = found->ai_canonname != nullptr ? found->ai_canonname : name;
    freeaddrinfo(found);
    return canonical;
}

std::string SockaddrText(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET6) {
        const auto& a6 = reinterpret_cast<const sockaddr_in6&>(address);
        return AddressText(a6.sin6_addr.s6_addr, 16);
    }
    if (address.ss_family == AF_INET) {
        const auto& a4 = reinterpret_cast<const sockaddr_in&>(address);
        return AddressText(reinterpret_cast<const unsigned char*>(&a4.sin_addr.s_addr), 4);
    }
    return {};
}

// Connects to one address within the remaining time; true on success.
bool ConnectWithin(int socket, const sockaddr* address, socklen_t length, TClock::time_point deadline) {
    const int flags = fcntl(socket, F_GETFL, 0);
    fcntl(socket, F_SETFL, flags | O_NONBLOCK);
    bool connected = false;
    if (connect(socket, address, length) == 0) {
        connected = true;
    } else if (errno == EINPROGRESS) {
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now()).count();
            if (left <= 0) {
                gLastSocketError = kCodeTimedOut;
                break;
            }
            pollfd p{socket, POLLOUT, 0};
            const int ready = poll(&p, 1, static_cast<int>(left));
            if (ready < 0 && errno == EINTR) {
                continue;
            }
            if (ready <= 0) {
                gLastSocketError = ready == 0 ? kCodeTimedOut : SocketErrorCode(errno);
                break;
            }
            int soError = 0;
            socklen_t soLength = sizeof soError;
            getsockopt(socket, SOL_SOCKET, SO_ERROR, &soError, &soLength);
            if (soError == 0) {
                connected = true;
            } else {
                gLastSocketError = SocketErrorCode(soError);
            }
            break;
        }
    } else {
        NoteErrno();
    }
    fcntl(socket, F_SETFL, flags);
    return connected;
}

// A connect step that failed: the action its error names and the code (0: the last socket
// error noted).
struct TConnectFailure {
    std::string Action;
    int Code = 0;
};

// The client socket: IPv6 (reaching IPv4 servers through mapped addresses) where the host has
// it, else IPv4. Close-on-exec: a program started later (a tunnel, a link opened in a browser)
// must not inherit the connection and hold it, and the patient's lock with it, open after this
// program has gone. -1 with the error noted when no socket can be had.
int OpenClientSocket(bool& dualStack) {
    int socket = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    dualStack = socket >= 0;
    if (socket < 0 && errno == EAFNOSUPPORT) {
        socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    }
    if (socket == 0) {
        // Socket 0 stands for "no connection" in the broker; a program started with its
        // standard input closed gets descriptor 0 here, so the socket moves up.
        const int moved = fcntl(socket, F_DUPFD_CLOEXEC, 1);
        const int savedErrno = errno;
        ::close(socket);
        socket = moved;
        errno = savedErrno;
    }
    if (socket < 0) {
        NoteErrno();
    }
    return socket;
}

// An IPv6 socket that also connects to IPv4 servers.
std::optional<TConnectFailure> AllowIPv4Peers(int socket) {
    int off = 0;
    if (setsockopt(socket, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off) != 0) {
        NoteErrno();
        return TConnectFailure{"setsocketopt (Local)"};
    }
    return std::nullopt;
}

// Connect by name: every address of the canonical name in turn, all within 5 seconds.
std::optional<TConnectFailure> ConnectByName(int socket, const std::string& canonical, int port,
                                             bool dualStack) {
    addrinfo hints{};
    hints.ai_family = dualStack ? AF_INET6 : AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = dualStack ? (AI_V4MAPPED | AI_ALL) : 0;
    addrinfo* addresses = nullptr;
    const std::string service = std::to_string(port);
    const int gai = getaddrinfo(canonical.c_str(), service.c_str(), &hints, &addresses);
    if (gai != 0) {
        gLastSocketError = GaiErrorCode(gai);
        return TConnectFailure{"WSAConnectByName"};
    }
    const auto deadline = TClock::now() + std::chrono::milliseconds(kConnectLimitMs);
    bool connected = false;
    for (addrinfo* a = addresses; a != nullptr && !connected; a = a->ai_next) {
        connected = ConnectWithin(socket, a->ai_addr, a->ai_addrlen, deadline);
    }
    freeaddrinfo(addresses);
    if (!connected) {
        return TConnectFailure{"WSAConnectByName"};
    }
    return std::nullopt;
}

// The name the handshake gives for this workstation: the canonical name of the local address,
// or the host name when that is only an IPv6 address.
std::optional<TConnectFailure> ClientNameFor(const std::string& localAddress, std::string& name) {
    int gai = 0;
    name = CanonicalName(localAddress.c_str(), gai);
    if (gai != 0) {
        return TConnectFailure{"getaddrinfo (Client)", GaiErrorCode(gai)};
    }
    if (name.find(':') != std::string::npos) {
        char host[256] = {};
        if (gethostname(host, sizeof host - 1) != 0) {
            NoteErrno();
            return TConnectFailure{"gethostname (local)"};
        }
        name = host;
    }
    return std::nullopt;
}

} // namespace

// ---------------------------------------------------------------- free functions

std::string AddressText(const unsigned char* bytes, int length) {
    char text[64];
    if (length == 4) {
        std::snprintf(text, sizeof text, "%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
        return text;
    }
    std::string out;
    for (int group = 0; group < 8; ++group) {
        std::snprintf(text, sizeof text, "%s%02X%02X", group == 0 ? "" : ":", bytes[group * 2],
                      bytes[group * 2 + 1]);
        out += text;
    }
    // An IPv4-mapped address is written as the dotted decimal of its last four bytes.
    if (out.rfind("0000:0000:0000:0000:0000:FFFF", 0) == 0) {
        return AddressText(bytes + 12, 4);
    }
    return out;
}

// How the host system's socket errors map onto the codes of the error table: each errno of
// the same meaning maps to its table code (EINTR 10004, EBADF 10009 ... EREMOTE 10071); a
// write to a connection the peer closed (EPIPE) counts as "cannot send after socket
// shutdown" (10058); an errno without a counterpart keeps its own number.
int SocketErrorCode(int posixErrno) {
    switch (posixErrno) {
    case 0:
        return 0;
    case EINTR:
        return 10004;
    case EBADF:
        return 10009;
    case EACCES:
        return 10013;
    case EFAULT:
        return 10014;
    case EINVAL:
        return 10022;
    case EMFILE:
        return 10024;
    case EWOULDBLOCK:
        return 10035;
#if EAGAIN != EWOULDBLOCK
    case EAGAIN:
        return 10035;
#endif
    case EINPROGRESS:
        return 10036;
    case EALREADY:
        return 10037;
    case ENOTSOCK:
        return 10038;
    case EDESTADDRREQ:
        return 10039;
    case EMSGSIZE:
        return 10040;
    case EPROTOTYPE:
        return 10041;
    case ENOPROTOOPT:
        return 10042;
    case EPROTONOSUPPORT:
        return 10043;
    case ESOCKTNOSUPPORT:
        return 10044;
    case EOPNOTSUPP:
        return 10045;
    case EPFNOSUPPORT:
        return 10046;
    case EAFNOSUPPORT:
        return 10047;
    case EADDRINUSE:
        return 10048;
    case EADDRNOTAVAIL:
        return 10049;
    case ENETDOWN:
        return 10050;
    case ENETUNREACH:
        return 10051;
    case ENETRESET:
        return 10052;
    case ECONNABORTED:
        return 10053;
    case ECONNRESET:
        return 10054;
    case ENOBUFS:
        return 10055;
    case EISCONN:
        return 10056;
    case ENOTCONN:
        return 10057;
    case ESHUTDOWN:
        return 10058;
    case EPIPE:
        return 10058;
    case ETOOMANYREFS:
        return 10059;
    case ETIMEDOUT:
        return 10060;
    case ECONNREFUSED:
        return 10061;
    case ELOOP:
        return 10062;
    case ENAMETOOLONG:
        return 10063;
    case EHOSTDOWN:
        return 10064;
    case EHOSTUNREACH:
        return 10065;
    case ENOTEMPTY:
        return 10066;
    case EUSERS:
        return 10068;
    case EDQUOT:
        return 10069;
    case ESTALE:
        return 10070;
    case EREMOTE:
        return 10071;
    default:
        return posixErrno;
    }
}

// ---------------------------------------------------------------- TQKBWinsock

int TQKBWinsock::TimeLimit() {
    return gTiming.LimitSeconds;
}

std::size_t TQKBWinsock::MaxReplyBytes() {
    return gMaxReplyBytes;
}

void TQKBWinsock::SetMaxReplyBytes(std::size_t bytes) {
    gMaxReplyBytes = std::max<std::size_t>(bytes, 1024);
}

void TQKBWinsock::SetTimeLimit(int seconds) {
    gTiming.LimitSeconds = seconds;
}

void TQKBWinsock::NetError(const std::string& action, int code) {
    if (code == 0) {
        code = LimitPassed() ? kCodeTimedOut : gLastSocketError;
    }
    gTiming.Pending = false;
    if (code == kCodeInterrupted || code == kCodeTimedOut) {
        xFlush = true;
    }
    throw MakeBrokerError(action, code);
}

int TQKBWinsock::NetworkConnect(bool /*debugMode*/, const std::string& server, int timeLimit, int port) {
    xFlush = false;
    IsConnected = false;
    SetTimeLimit(timeLimit);
    int socket = -1;
    if (NetStart(server, port, socket) == 0) {
        IsConnected = true;
    }
    return socket;
}

std::string TQKBWinsock::tCall(int socket, const std::string& procedure, int timeLimit,
                               std::string& applicationSegment, std::string& securitySegment,
                               std::vector<TWireArgument>& arguments, const std::string& rpcVersion) {
    TBusyCursor cursor(procedure != "QKB IM HERE");
    SetTimeLimit(timeLimit);
    const std::string request = BuildPar(CountWidth, rpcVersion, procedure, arguments);
    std::string reply = NetCall(socket, request);
    applicationSegment = ApplicationSegment.substr(0, 255);
    securitySegment = SecuritySegment.substr(0, 255);
    return reply;
}

void TQKBWinsock::NetworkDisconnect(int socket) {
    xFlush = false;
    if (!IsConnected) {
        return;
    }
    try {
        NetStop(socket);
    } catch (const EBrokerError&) {
        // The connection is being given up anyway; a failed goodbye changes nothing.
        IsConnected = false;
    }
}

void TQKBWinsock::ApplyReceiveLimit(int socket) {
    // Sends and receives have no time-out of their own; the limit bounds the whole call from
    // its send, so neither a silent peer nor one that trickles its reply a byte at a time can
    // hold the program past it. The kernel enforces it on the socket (the time-out is the
    // limit, shortened to what is left of it only near the end), so waiting costs no extra call
    // per receive.
    const int limit = gTiming.LimitSeconds > 0 ? gTiming.LimitSeconds : kHandshakeLimitSeconds;
    // Brokers may share a socket, so what was last set on it is kept for the process.
    if (gReceiveLimit.Socket == socket && gReceiveLimit.Milliseconds == limit * 1000LL) {
        return;
    }
    SetReceiveTimeout(socket, limit * 1000LL);
}

long TQKBWinsock::Receive(int socket, char* buffer, std::size_t length) {
    if (TTlsChannel* tls = TlsChannelOf(socket)) {
        long long limitMs =
            (gTiming.LimitSeconds > 0 ? gTiming.LimitSeconds : kHandshakeLimitSeconds) * 1000LL;
        if (gTiming.Pending) {
            limitMs =
                std::chrono::duration_cast<std::chrono::milliseconds>(CallDeadline() - TClock::now()).count();
            if (limitMs <= 0) {
                gLastSocketError = kCodeTimedOut;
                return -1;
            }
        }
        const long n = tls->Receive(buffer, length, static_cast<int>(limitMs));
        if (n > 0) {
            gTiming.LastProgress = TClock::now();
        }
        if (n < 0) {
            gLastSocketError = tls->LastErrorCode();
        }
        return n;
    }
    for (;;) {
        if (gTiming.Pending) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(CallDeadline() - TClock::now()).count();
            if (left <= 0) {
                gLastSocketError = kCodeTimedOut;
                return -1;
            }
            // Shortened only once the time-out would overrun what is left by a tenth, so a call
            // costs a few extra settings at most, near its end.
            if (gReceiveLimit.Socket != socket || left * 10 < gReceiveLimit.Milliseconds * 9) {
                SetReceiveTimeout(socket, left);
            }
        }
        const ssize_t n = recv(socket, buffer, length, 0);
        if (n >= 0) {
            if (n > 0) {
                gTiming.LastProgress = TClock::now();
            }
            return n;
        }
        if (errno == EINTR) {
            continue;
        }
        // The receive limit ran out: the call's time is up.
        gLastSocketError = errno == EAGAIN || errno == EWOULDBLOCK ? kCodeTimedOut : SocketErrorCode(errno);
        return -1;
    }
}

bool TQKBWinsock::FillInbox(int socket) {
    if (FInboxAt == FInbox.size()) {
        FInbox.clear();
        FInboxAt = 0;
    }
    if (!FChunk) {
        FChunk = std::make_unique<char[]>(kChunkSize);
    }
    const ssize_t n = Receive(socket, FChunk.get(), kChunkSize);
    if (n == 0) {
        gLastSocketError = 0;
        NetError("connection lost", 0);
    }
    if (n < 0) {
        return false;
    }
    FInbox.append(FChunk.get(), static_cast<std::size_t>(n));
    return true;
}

std::string TQKBWinsock::GetServerPacket(int socket) {
    // The length byte: when it does not come, one more read after a short pause.
    for (int attempt = 0; attempt < 2 && FInboxAt == FInbox.size(); ++attempt) {
        if (attempt == 1) {
            if (LimitPassed()) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        FillInbox(socket);
    }
    if (FInboxAt == FInbox.size()) {
        NetError("recv", 0);
    }
    const auto length = static_cast<unsigned char>(FInbox[FInboxAt++]);
    // The segment itself, however many pieces it arrives in.
    while (FInbox.size() - FInboxAt < length) {
        if (!FillInbox(socket)) {
            NetError("recv", 0);
        }
    }
    std::string segment = FInbox.substr(FInboxAt, length);
    FInboxAt += length;
    return segment;
}

std::string TQKBWinsock::ReadReplyData(int socket) {
    std::string data;
    for (;;) {
        const std::size_t end = FInbox.find(kEndOfMessage, FInboxAt);
        if (end != std::string::npos) {
            data.append(FInbox, FInboxAt, end - FInboxAt);
            // Only one request is ever in flight, so nothing belongs after the end mark.
            FInbox.clear();
            FInboxAt = 0;
            break;
        }
        data.append(FInbox, FInboxAt, std::string::npos);
        FInbox.clear();
        FInboxAt = 0;
        if (data.size() > gMaxReplyBytes) {
            // The rest of such a reply is never read: the connection is shut so the next call
            // fails at once (and the broker drops the connection) instead of reading it as a reply.
            ShutSocket(socket);
            data.clear();
            data.shrink_to_fit();
            NetError("recv (the reply is larger than " + std::to_string(gMaxReplyBytes) + " bytes)",
                     kCodeMessageTooLong);
        }
        if (!FillInbox(socket)) {
            NetError("recv", 0);
        }
    }
    // The reply text ends early at a zero byte.
    const std::size_t zero = data.find('\0');
    if (zero != std::string::npos) {
        data.resize(zero);
    }
    return data;
}

void TQKBWinsock::DrainPendingReply(int socket) {
    // The reply of a call that failed by time-out may still be in transit: read it away so
    // it is not taken for the reply of the next call. A peer that stays silent for the
    // whole time limit fails this call as well, and the drain is tried again next time.
    std::string chunk(kChunkSize, '\0');
    gTiming.Pending = true;
    gTiming.SentAt = TClock::now();
    gTiming.LastProgress = gTiming.SentAt;
    for (;;) {
        const ssize_t n = Receive(socket, chunk.data(), chunk.size());
        if (n < 0 && gLastSocketError == kCodeTimedOut) {
            NetError("recv", kCodeTimedOut);
        }
        if (n <= 0 || chunk[static_cast<std::size_t>(n) - 1] == kEndOfMessage) {
            break;
        }
    }
    gTiming.Pending = false;
    xFlush = false;
}

std::string TQKBWinsock::NetCall(int socket, const std::string& request) {
    if (!ValidSocket(socket)) {
        gLastSocketError = 10038;
        NetError("send", 10038);
    }
    if (!TlsChannelOf(socket)) {
        ApplyReceiveLimit(socket);
    }
    if (xFlush) {
        DrainPendingReply(socket);
    }
    std::string text;
    bool incomplete = true;
    for (int attempt = 0; attempt < 4 && incomplete; ++attempt) {
        gTiming.Pending = true;
        gTiming.SentAt = TClock::now();
        gTiming.LastProgress = gTiming.SentAt;
        // The whole request goes out in one send; a short write only continues it.
        std::size_t sent = 0;
        if (TTlsChannel* tls = TlsChannelOf(socket)) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(CallDeadline() - TClock::now()).count();
            if (!tls->Send(request.data(), request.size(), static_cast<int>(std::max<long long>(left, 1)))) {
                gLastSocketError = tls->LastErrorCode();
                SocketError = -1;
                NetError("send", 0);
            }
            sent = request.size();
        }
        while (sent < request.size()) {
            const ssize_t n = send(socket, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                NoteErrno();
                SocketError = -1;
                NetError("send", 0);
            }
            sent += static_cast<std::size_t>(n);
        }
        SocketError = static_cast<int>(sent);
        FInbox.clear();
        FInboxAt = 0;
        SecuritySegment = GetServerPacket(socket);
        ApplicationSegment = GetServerPacket(socket);
        text = ReadReplyData(socket);
        gTiming.Pending = false;
        incomplete = ApplicationSegment == "U411";
    }
    if (incomplete) {
        NetError("Repeated Incomplete Reads on the server", kCodeIncompleteReads);
    }
    if (!text.empty() && text.front() == kServerErrorMark) {
        NetError(text.substr(1), kCodeServerError);
    }
    return text;
}

int TQKBWinsock::NetStart(const std::string& server, int port, int& socketOut) {
    TBusyCursor cursor;
    IPprotocol = 0;
    socketOut = -1;

    int gai = 0;
    const std::string canonical = CanonicalName(server.c_str(), gai);
    if (gai != 0) {
        NetError("getaddrinfo (Server)", GaiErrorCode(gai));
    }
    bool dualStack = false;
    const int socket = OpenClientSocket(dualStack);
    if (socket < 0) {
        NetError("socket", 0);
    }
    // From here on every failure closes the socket before it is reported.
    auto fail = [&](const TConnectFailure& failure) {
        const int code = failure.Code == 0 ? gLastSocketError : failure.Code;
        CloseSocket(socket);
        NetError(failure.Action, code);
    };
    if (const auto failure = dualStack ? AllowIPv4Peers(socket) : std::nullopt) {
        fail(*failure);
    }
    if (const auto failure = ConnectByName(socket, canonical, port, dualStack)) {
        fail(*failure);
    }
    int noDelay = 1;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
    RecordAddresses(socket);
    std::string clientName;
    if (const auto failure = ClientNameFor(LocalAddress, clientName)) {
        fail(*failure);
    }
    if (Tls.Enabled) {
        StartTls(socket);
    }
    return Handshake(socket, clientName, socketOut);
}

void TQKBWinsock::StartTls(int socket) {
    std::string failure;
    std::unique_ptr<TTlsChannel> channel =
        TTlsChannel::Open(socket, Tls, kHandshakeLimitSeconds * 1000, failure);
    if (!channel) {
        // The channel closed the socket already.
        if (gReceiveLimit.Socket == socket) {
            gReceiveLimit = {};
        }
        RaiseTlsRefusal(failure);
    }
    KeepTlsChannel(socket, std::move(channel));
}

void TQKBWinsock::RecordAddresses(int socket) {
    sockaddr_storage local{};
    sockaddr_storage remote{};
    socklen_t length = sizeof local;
    getsockname(socket, reinterpret_cast<sockaddr*>(&local), &length);
    length = sizeof remote;
    getpeername(socket, reinterpret_cast<sockaddr*>(&remote), &length);
    LocalAddress = SockaddrText(local);
    RemoteAddress = SockaddrText(remote);
    IPprotocol = RemoteAddress.find(':') != std::string::npos ? 6 : 4;
}

int TQKBWinsock::Handshake(int socket, const std::string& clientName, int& socketOut) {
    SetTimeLimit(kHandshakeLimitSeconds);
    std::string reply;
    try {
        reply = NetCall(socket, BuildConnectRequest(CountWidth, LocalAddress, clientName));
    } catch (const EBrokerError&) {
        CloseSocket(socket);
        throw;
    }
    if (reply == "accept") {
        socketOut = socket;
        return 0;
    }
    if (reply == "(connection lost)") {
        SetLingerOff(socket);
        CloseSocket(socket);
        // The socket number is not handed on: the descriptor may be reused at once.
        socketOut = -1;
        return kConnectionLostHandshake;
    }
    CloseSocket(socket);
    NetError("NetCall", kCodeServerError);
    return 0; // not reached
}

void TQKBWinsock::NetStop(int socket) {
    TBusyCursor cursor;
    if (socket != 0 && socket != -1) {
        // The goodbye's answer is not needed: a server that does not answer it keeps the
        // program waiting a few seconds at most, not the whole call time limit.
        const int callLimit = TimeLimit();
        SetTimeLimit(std::min(callLimit > 0 ? callLimit : kGoodbyeLimitSeconds, kGoodbyeLimitSeconds));
        try {
            NetCall(socket, BuildGoodbyeRequest(CountWidth));
        } catch (const EBrokerError&) {
            // The socket is closed all the same below.
        }
        SetTimeLimit(callLimit);
        SetLingerOff(socket);
        CloseSocket(socket);
    }
    IsConnected = false;
}
