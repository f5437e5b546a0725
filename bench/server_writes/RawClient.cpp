/*
 * Speaks the broker protocol over one blocking socket, strictly one request and one reply at a
 * time. The constructor connects and shakes hands, and after that every message goes through
 * Exchange, which sends the whole request and reads until TReplyReader has a complete reply. Call
 * puts the procedure and its arguments into a request and splits the error mark from the reply
 * text. SignOn is a fixed series of such calls and has to come before calls that need a signed-on
 * user.
 */
#include "bench/server_writes/RawClient.h"

#include "broker/wire/Reply.h"
#include "broker/wire/Request.h"
#include "broker/wire/Scramble.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

TRawClient::TRawClient(const std::string& host, unsigned short port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || found == nullptr)
        throw ERawClientError("cannot resolve " + host);
    for (addrinfo* a = found; a != nullptr && FSocket < 0; a = a->ai_next) {
        FSocket = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (FSocket >= 0 && ::connect(FSocket, a->ai_addr, a->ai_addrlen) != 0) {
            ::close(FSocket);
            // The loop goes on to the next address only while FSocket is negative, and the check
            // after it relies on the same value.
            FSocket = -1;
        }
    }
    freeaddrinfo(found);
    if (FSocket < 0)
        throw ERawClientError("cannot connect to " + host + ":" + std::to_string(port));
    Exchange(BuildConnectRequest(3, "127.0.0.1", "bench"));
}

TRawClient::~TRawClient() {
    if (FSocket >= 0)
        ::close(FSocket);
}

std::string TRawClient::Exchange(const std::string& request) {
    std::size_t sent = 0;
    while (sent < request.size()) {
        // send may take only part of the request, hence the loop. MSG_NOSIGNAL turns a closed
        // connection into an error return; without it SIGPIPE would end the whole bench program
        // when the server is killed.
        const ssize_t n = ::send(FSocket, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            throw ERawClientError("send failed");
        }
        sent += static_cast<std::size_t>(n);
    }
    TReplyReader reader;
    char buffer[4096];
    while (!reader.Complete()) {
        const ssize_t n = ::recv(FSocket, buffer, sizeof buffer, 0);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            throw ERawClientError("connection closed before the reply was whole");
        }
        reader.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
    // The first character of an error text is replaced by the one mark that Call tests for.
    return reader.IsServerError() ? std::string(1, kServerErrorMark) + reader.Text().substr(1)
                                  : reader.Text();
}

TRawReply TRawClient::Call(const std::string& procedure, std::vector<TWireArgument> args) {
    const std::string text = Exchange(BuildPar(3, "0", procedure, args));
    if (!text.empty() && text.front() == kServerErrorMark)
        return {true, text.substr(1)};
    return {false, text};
}

bool TRawClient::SignOn(const std::string& access, const std::string& verify) {
    Call("JVS SIGNON SETUP");
    const TRawReply codes = Call("JVS AV CODE", {Literal(ScrambleText(access + ";" + verify))});
    // An empty reply or one that starts with "0" counts as a refusal, and the context is then not
    // asked for.
    if (codes.IsError || codes.Text.empty() || codes.Text.front() == '0')
        return false;
    const TRawReply context =
        Call("QKB CREATE CONTEXT", {Literal(ScrambleText("KDTV ANTICOAGULATION CONTEXT"))});
    return !context.IsError && context.Text == "1";
}

TWireArgument TRawClient::Literal(std::string value) {
    TWireArgument arg;
    arg.PType = TParamType::literal;
    arg.Value = std::move(value);
    return arg;
}

TWireArgument TRawClient::List(std::vector<TWireEntry> entries) {
    TWireArgument arg;
    arg.PType = TParamType::list;
    arg.Entries = std::move(entries);
    return arg;
}
