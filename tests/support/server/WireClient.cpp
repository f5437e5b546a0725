/*
 * Speaks the framed protocol over one blocking TCP socket. Requests built by the wire library go
 * out through SendRaw, and ReadReply feeds what comes back to a TReplyReader until one reply is
 * complete; the calls, sign-on and goodbye are each a send followed by a read. Bytes beyond a
 * reply wait in FPending for the next ReadReply, and Close drops them with the socket. Connect has
 * to come first. Failures to connect or send throw, while a missing reply shows as Received being
 * false.
 */
#include "WireClient.h"

#include "ReplyText.h"

#include "broker/wire/Reply.h"
#include "broker/wire/Request.h"
#include "broker/wire/Scramble.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

std::vector<std::string> TWireReply::Lines() const {
    return SplitReplyLines(Text);
}

TWireArgument LiteralArg(std::string value) {
    TWireArgument arg;
    arg.PType = TParamType::literal;
    arg.Value = std::move(value);
    return arg;
}

TWireArgument ListArg(std::vector<TWireEntry> entries) {
    TWireArgument arg;
    arg.PType = TParamType::list;
    arg.Entries = std::move(entries);
    return arg;
}

TWireClient::~TWireClient() {
    Close();
}

void TWireClient::Connect(unsigned short port, bool handshake, const std::string& host) {
    Close();
    FSocket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (FSocket < 0)
        throw std::runtime_error("socket failed");
    // The limit applies to each recv. When it runs out, recv returns -1 and ReadReply gives back a
    // reply that is not marked as received.
    timeval tv{ReceiveTimeoutSeconds, 0};
    ::setsockopt(FSocket, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    // Small requests go out at once instead of waiting for earlier data to be acknowledged.
    int one = 1;
    ::setsockopt(FSocket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    ::inet_pton(AF_INET, host.c_str(), &addr.sin_addr);
    if (::connect(FSocket, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        // The reason must be read before Close, because ::close may overwrite errno.
        const std::string why = std::strerror(errno);
        Close();
        throw std::runtime_error("connect failed: " + why);
    }
    if (handshake) {
        SendRaw(BuildConnectRequest(CountWidth, "127.0.0.1", "tavrel-test"));
        const TWireReply reply = ReadReply();
        if (!reply.Received || reply.Text != "accept")
            throw std::runtime_error("handshake refused: " + reply.Text);
    }
}

void TWireClient::Close() {
    if (FSocket >= 0) {
        ::close(FSocket);
        FSocket = -1;
    }
    FPending.clear();
}

namespace {

// With TAVREL_RECORD_FRAMES naming a folder, every request sent and every reply read goes there as
// a file of its own (fuzz/make_seeds.py picks the fuzzers' seeds from them); a request and its
// reply share a number.
void RecordFrame(const char* kind, std::string_view bytes, bool nextNumber) {
    // Looked up once per process, so changing the variable after the first frame has no effect.
    static const char* folder = std::getenv("TAVREL_RECORD_FRAMES");
    static std::atomic<unsigned> counter{0};
    if (!folder || !*folder)
        return;
    const unsigned n = nextNumber ? ++counter : counter.load();
    std::ofstream(std::string(folder) + "/" + std::to_string(getpid()) + "-" + std::to_string(n) + "-" + kind,
                  std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

void TWireClient::SendRaw(std::string_view bytes) {
    RecordFrame("request", bytes, true);
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // send may accept only part of the bytes, so the loop carries on from where it stopped.
        // MSG_NOSIGNAL turns a connection closed by the server into an error return; otherwise
        // SIGPIPE could end the test process.
        const ssize_t n = ::send(FSocket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            throw std::runtime_error("send failed");
        sent += static_cast<std::size_t>(n);
    }
}

TWireReply TWireClient::ReadReply() {
    TReplyReader reader;
    char buffer[32768];
    // Bytes after a reply belong to the next one (pipelined requests).
    FPending.erase(0, reader.Feed(FPending));
    // A reply that was already whole in FPending skips recv altogether.
    while (!reader.Complete()) {
        const ssize_t n = ::recv(FSocket, buffer, sizeof buffer, 0);
        if (n <= 0)
            return TWireReply{};
        const std::string_view bytes(buffer, static_cast<std::size_t>(n));
        const std::size_t taken = reader.Feed(bytes);
        FPending.append(bytes.substr(taken));
    }
    // Puts the frame together again for recording: each of the two leading segments follows a byte
    // holding its length, so a security segment "ab" becomes \x02 and "ab". The text and a closing
    // \x04 come after them.
    std::string frame(1, static_cast<char>(reader.Security().size()));
    frame += reader.Security();
    frame += static_cast<char>(reader.Application().size());
    frame += reader.Application() + reader.Text() + '\x04';
    RecordFrame("reply", frame, false);
    TWireReply reply;
    reply.Received = true;
    reply.Security = reader.Security();
    reply.Application = reader.Application();
    reply.IsError = reader.IsServerError();
    reply.Text = reader.Text();
    // The reader's text still begins with the error marker, whereas callers expect only the
    // message.
    if (reply.IsError)
        reply.Text.erase(0, 1);
    return reply;
}

bool TWireClient::WaitForClose() {
    char buffer[4096];
    while (true) {
        // Data still arriving is read and thrown away, since only the end of the stream matters
        // here.
        const ssize_t n = ::recv(FSocket, buffer, sizeof buffer, 0);
        if (n == 0)
            return true;
        // A reset counts as closed too; a time-out sets a different errno and gives false.
        if (n < 0)
            return errno == ECONNRESET;
    }
}

TWireReply TWireClient::Call(std::string_view procedure, std::vector<TWireArgument> args) {
    SendRaw(BuildPar(CountWidth, "0", procedure, args));
    return ReadReply();
}

TWireReply TWireClient::Call(std::string_view procedure, std::initializer_list<std::string> literals) {
    std::vector<TWireArgument> args;
    for (const auto& value : literals)
        args.push_back(LiteralArg(value));
    return Call(procedure, std::move(args));
}

TWireReply TWireClient::SignOnReply(std::string_view access, std::string_view verify) {
    // Both codes travel as one scrambled argument joined by a semicolon, as in "A1;B2".
    std::string codes(access);
    codes += ";";
    codes += verify;
    return Call("JVS AV CODE", {ScrambleText(codes)});
}

bool TWireClient::SignOn(std::string_view access, std::string_view verify) {
    const TWireReply reply = SignOnReply(access, verify);
    const auto lines = reply.Lines();
    // An error or an empty reply counts as a refusal, and testing for emptiness first keeps
    // lines[0] valid.
    return reply.Received && !reply.IsError && !lines.empty() && lines[0] != "0";
}

bool TWireClient::CreateContext(std::string_view context) {
    const TWireReply reply = Call("QKB CREATE CONTEXT", {ScrambleText(context)});
    return reply.Received && !reply.IsError && reply.Text == "1";
}

void TWireClient::SignOnProvider() {
    if (!SignOn("PROV1234", "PROV1234!!"))
        throw std::runtime_error("the demo provider could not sign on");
    if (!CreateContext())
        throw std::runtime_error("the demo provider was refused the application context");
    // Changed only after both calls succeed, so sign-on and context still use the earlier width, 3
    // by default, and later requests use 4.
    CountWidth = 4;
}

TWireReply TWireClient::Goodbye() {
    SendRaw(BuildGoodbyeRequest(CountWidth));
    return ReadReply();
}
