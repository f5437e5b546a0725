#pragma once
// A blocking broker-protocol client over one loopback TCP connection, for the bench programs:
// the handshake, a call with literal or list arguments, and the reply text.
#include "broker/wire/Arguments.h"

#include <stdexcept>
#include <string>
#include <vector>

class ERawClientError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TRawReply {
    bool IsError = false; // the server answered with its error marker
    std::string Text;     // the reply data (without the error marker)
};

class TRawClient {
public:
    // Connects and performs the handshake; throws ERawClientError.
    TRawClient(const std::string& host, unsigned short port);
    ~TRawClient();
    TRawClient(const TRawClient&) = delete;
    TRawClient& operator=(const TRawClient&) = delete;

    // Throws ERawClientError when the connection fails or closes before the reply is whole.
    TRawReply Call(const std::string& procedure, std::vector<TWireArgument> args = {});

    // Access and verify codes, then the anticoagulation context; false when either is refused.
    bool SignOn(const std::string& access, const std::string& verify);

    static TWireArgument Literal(std::string value);
    static TWireArgument List(std::vector<TWireEntry> entries);

private:
    std::string Exchange(const std::string& request);
    int FSocket = -1;
};
