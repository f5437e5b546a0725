/*
 * Speaks the framed broker protocol over one blocking IPv4 socket, in clear or inside TLS. Connect
 * opens the socket, starts TLS when a CA file is set and then makes the protocol handshake.
 * Requests leave through SendRaw and answers come back through ReadReply, which rest on Send and
 * Receive to choose between TLS and the bare socket. Bytes read past the end of one reply wait in
 * FPending for the next ReadReply, so replies must be read in the order of their requests.
 */
#include "WireClient.h"

#include "ReplyText.h"

#include "broker/wire/Reply.h"
#include "broker/wire/Request.h"
#include "broker/wire/Scramble.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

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

std::string TWireReply::Line(std::size_t i) const {
    // The whole text is split again on each call, so a loop over many lines should keep the result
    // of Lines() instead.
    const auto lines = Lines();
    return i < lines.size() ? lines[i] : std::string();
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

TWireArgument TokenArg(const std::string& token) {
    TWireArgument arg;
    arg.PType = TParamType::global;
    // A token of 450 characters gives the entries "0", "1" and "2" with 200, 200 and 50
    // characters; an empty token gives no entries.
    for (std::size_t at = 0, k = 0; at < token.size(); at += 200, ++k)
        arg.Entries.push_back({std::to_string(k), token.substr(at, 200)});
    return arg;
}

TWireClient::~TWireClient() {
    Close();
}

void TWireClient::Connect(unsigned short port, bool handshake, const std::string& host) {
    // Drops an earlier connection along with its unread bytes, which would otherwise be taken for
    // the start of the new server's first reply.
    Close();
    FSocket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (FSocket < 0)
        throw std::runtime_error("socket failed");
    // The limit holds for each wait on the socket, not for a whole reply. TLS reads use the same
    // socket, so it bounds them and the TLS handshake too.
    timeval tv{ReceiveTimeoutSeconds, 0};
    ::setsockopt(FSocket, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    int one = 1;
    ::setsockopt(FSocket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    ::inet_pton(AF_INET, host.c_str(), &addr.sin_addr);
    if (::connect(FSocket, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        // Copied before Close, whose system call may overwrite errno.
        const std::string why = std::strerror(errno);
        Close();
        throw std::runtime_error("connect failed: " + why);
    }
    if (!TlsCaFile.empty())
        StartTls();
    if (handshake) {
        // The connect request already uses CountWidth, so a width that differs from the default
        // must be set before Connect.
        SendRaw(BuildConnectRequest(CountWidth, "127.0.0.1", "tavrel-test"));
        const TWireReply reply = ReadReply();
        if (!reply.Received || reply.Text != "accept")
            throw std::runtime_error("handshake refused: " + reply.Text);
    }
}

void TWireClient::StartTls() {
    FTlsContext = SSL_CTX_new(TLS_client_method());
    SSL_CTX_set_min_proto_version(FTlsContext, TLS1_2_VERSION);
    SSL_CTX_set_verify(FTlsContext, SSL_VERIFY_PEER, nullptr);
    // With this option an end of stream without a closing alert counts as an orderly end, which
    // Receive reports as 0 and WaitForClose takes as closed.
    SSL_CTX_set_options(FTlsContext, SSL_OP_IGNORE_UNEXPECTED_EOF);
    if (SSL_CTX_load_verify_locations(FTlsContext, TlsCaFile.c_str(), nullptr) != 1)
        throw std::runtime_error("cannot read the CA file " + TlsCaFile);
    FTls = SSL_new(FTlsContext);
    SSL_set_tlsext_host_name(FTls, TlsHostName.c_str());
    // Makes the host name part of the certificate check; the line before only tells the server
    // which name is wanted. Both must be set before SSL_connect.
    SSL_set1_host(FTls, TlsHostName.c_str());
    SSL_set_fd(FTls, FSocket);
    if (SSL_connect(FTls) != 1) {
        // Read while FTls still exists, since Close frees it. A certificate failure is preferred
        // over the general error queue because it names the cause more exactly.
        const long verify = SSL_get_verify_result(FTls);
        const unsigned long error = ERR_get_error();
        std::string why = verify != X509_V_OK ? X509_verify_cert_error_string(verify)
                          : error != 0        ? ERR_reason_error_string(error)
                                              : "the connection closed";
        ERR_clear_error();
        Close();
        throw std::runtime_error("TLS handshake failed: " + why);
    }
}

std::string TWireClient::TlsVersion() const {
    return FTls ? SSL_get_version(FTls) : "";
}

long TWireClient::Send(const char* data, std::size_t size) {
    if (FTls)
        return SSL_write(FTls, data, static_cast<int>(size));
    return ::send(FSocket, data, size, MSG_NOSIGNAL);
}

long TWireClient::Receive(char* data, std::size_t size) {
    if (FTls) {
        const int n = SSL_read(FTls, data, static_cast<int>(size));
        if (n > 0)
            return n;
        const int error = SSL_get_error(FTls, n);
        // OpenSSL's error queue belongs to the thread, and an entry left in it could make
        // SSL_get_error misjudge a later call.
        ERR_clear_error();
        // The server closes the connection without a closing alert (the framing ends each reply).
        return error == SSL_ERROR_ZERO_RETURN ? 0 : -1;
    }
    return ::recv(FSocket, data, size, 0);
}

void TWireClient::Close() {
    // SSL_free does not close a descriptor given by SSL_set_fd, so the socket is closed separately
    // below. Each handle is reset once released, which lets Close run again from Connect or the
    // destructor.
    if (FTls) {
        SSL_free(FTls);
        FTls = nullptr;
    }
    if (FTlsContext) {
        SSL_CTX_free(FTlsContext);
        FTlsContext = nullptr;
    }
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
    static const char* folder = std::getenv("TAVREL_RECORD_FRAMES");
    static std::atomic<unsigned> counter{0};
    if (!folder || !*folder)
        return;
    // The first request is written as PID-1-request and its reply as PID-1-reply; the process id
    // keeps test programs running side by side from overwriting each other's files.
    const unsigned n = nextNumber ? ++counter : counter.load();
    std::ofstream(std::string(folder) + "/" + std::to_string(getpid()) + "-" + std::to_string(n) + "-" + kind,
                  std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

void TWireClient::SendRaw(std::string_view bytes) {
    RecordFrame("request", bytes, true);
    std::size_t sent = 0;
    // One send may take only part of the bytes, so the rest is offered again until nothing is
    // left.
    while (sent < bytes.size()) {
        const long n = Send(bytes.data() + sent, bytes.size() - sent);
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
    // When the pending bytes already held a whole reply, nothing is read from the socket.
    while (!reader.Complete()) {
        const long n = Receive(buffer, sizeof buffer);
        // An end of stream, an error and a timeout all give a reply with Received false. The part
        // of a reply read so far goes with the local reader, so a later call cannot resume it.
        if (n <= 0)
            return TWireReply{};
        const std::string_view bytes(buffer, static_cast<std::size_t>(n));
        // If 100 bytes arrive and the reply ends after 60, the other 40 are kept for the next
        // call.
        const std::size_t taken = reader.Feed(bytes);
        FPending.append(bytes.substr(taken));
    }
    // The recorded frame is rebuilt from the parsed parts: each of the two header texts behind a
    // length byte, then the text and the end byte. It is taken before the error marker is cut off
    // below.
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
    if (reply.IsError)
        reply.Text.erase(0, 1);
    return reply;
}

bool TWireClient::WaitForClose() {
    char buffer[4096];
    while (true) {
        // Data that still arrives is read and thrown away, so replies must be fetched before
        // waiting for the close.
        const long n = Receive(buffer, sizeof buffer);
        if (n == 0)
            return true;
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
    std::string codes(access);
    codes += ";";
    codes += verify;
    return Call("JVS AV CODE", {ScrambleText(codes)});
}

bool TWireClient::SignOn(std::string_view access, std::string_view verify) {
    const TWireReply reply = SignOnReply(access, verify);
    const auto lines = reply.Lines();
    // A reply without lines fails here before its first line is looked at.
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
    // Changed only after both calls, which therefore go out with the earlier width. Close does not
    // reset it, so a later Connect on this object starts with 4.
    CountWidth = 4;
}

TWireReply TWireClient::Goodbye() {
    // The socket stays open on this side; the caller still has to use Close or let the destructor
    // do it.
    SendRaw(BuildGoodbyeRequest(CountWidth));
    return ReadReply();
}
