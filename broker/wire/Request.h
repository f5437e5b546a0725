#pragma once
// Requests to the server: the call, the connect handshake and the goodbye. The client builds
// them; the server parses them back.
#include "Arguments.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

inline constexpr char kEndOfMessage = '\x04';

// A call request. Empty list values are sent as byte 1 and that byte is written back into
// `args`, so the caller's list afterwards holds what went out. Throws EPackError.
std::string BuildPar(int countWidth, std::string_view rpcVersion, std::string_view procedure,
                     std::vector<TWireArgument>& args);

// The handshake: three literals, the local address text, "0" and the client name.
std::string BuildConnectRequest(int countWidth, std::string_view localAddress, std::string_view clientName);

std::string BuildGoodbyeRequest(int countWidth);

enum class TRequestKind { Connect, Call, Goodbye };

struct TParsedRequest {
    TRequestKind Kind = TRequestKind::Call;
    int CountWidth = 3;
    std::string RpcVersion; // calls only
    std::string Procedure;  // "TCPConnect" and "#BYE#" for the other two kinds
    // Values exactly as sent: a list value of byte 1 is still byte 1 here. A call whose
    // argument area is only "4f" has no arguments.
    std::vector<TWireArgument> Arguments;
};

enum class TParseStatus { Complete, Incomplete, Malformed };

struct TParseOutcome {
    TParseStatus Status = TParseStatus::Incomplete;
    // Complete: the length of the request, byte 4 included.
    // Malformed: the length up to and including the next byte 4, so the stream can pick up
    // at the following request; 0 when no byte 4 has arrived yet.
    // Incomplete: 0. When the buffer already ends in byte 4 and nothing more comes, a count
    // ran past the data that was sent; the caller decides how long to wait for more.
    std::size_t Consumed = 0;
    TParsedRequest Request;
    std::string Fault; // what did not parse (Malformed) or what is still missing (Incomplete)
};

// Reads one request from the front of `buffer`, within the default TRequestLimits (a request
// beyond them is Malformed). A server reading a stream uses TRequestParser instead.
TParseOutcome ParseRequest(std::string_view buffer);

// Appends the call encoding of one argument; false when the argument writes nothing (undefined).
bool AppendArgument(std::string& out, int countWidth, TWireArgument& arg);
