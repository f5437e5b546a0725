#pragma once
// An independent protocol client for server tests: a blocking loopback socket that speaks the
// framed protocol through the wire library, with a receive time limit so a test never hangs.
#include "broker/wire/Arguments.h"

#include <string>
#include <string_view>
#include <vector>

struct TWireReply {
    bool Received = false; // false when the connection closed (or timed out) before a whole reply
    bool IsError = false;  // data began with the error marker
    std::string Text;      // reply text (for an error: the message after the marker)
    std::string Security;
    std::string Application;

    // The reply split into lines at "\r\n" (an empty text gives no lines).
    std::vector<std::string> Lines() const;
    // Line `i` of the reply ("" past its end).
    std::string Line(std::size_t i) const;
};

struct ssl_st;
struct ssl_ctx_st;

class TWireClient {
public:
    TWireClient() = default;
    ~TWireClient();
    TWireClient(const TWireClient&) = delete;
    TWireClient& operator=(const TWireClient&) = delete;

    // Opens the socket and, unless told not to, makes the handshake. Throws on failure.
    void Connect(unsigned short port, bool handshake = true, const std::string& host = "127.0.0.1");
    void Close();
    bool IsOpen() const { return FSocket >= 0; }

    int CountWidth = 3;
    // With a CA file, Connect speaks TLS: the server's certificate must chain to that CA and name
    // TlsHostName. A failed check throws with OpenSSL's words.
    std::string TlsCaFile;
    std::string TlsHostName = "localhost";
    // After a TLS connect: the protocol agreed ("TLSv1.3").
    std::string TlsVersion() const;
    int ReceiveTimeoutSeconds = 10;

    TWireReply Call(std::string_view procedure, std::vector<TWireArgument> args = {});
    TWireReply Call(std::string_view procedure, std::initializer_list<std::string> literals);

    // Handshake, then "JVS AV CODE" with the scrambled codes; true when line 0 names a user.
    TWireReply SignOnReply(std::string_view access, std::string_view verify);
    bool SignOn(std::string_view access, std::string_view verify);
    // "QKB CREATE CONTEXT" with the scrambled name; true when the reply is "1".
    bool CreateContext(std::string_view context = "KDTV ANTICOAGULATION CONTEXT");
    // Sign-on as PROVIDER,PAULA and the anticoagulation context, count width 4 as the client uses.
    void SignOnProvider();
    TWireReply Goodbye();

    // Raw bytes for malformed-input tests.
    void SendRaw(std::string_view bytes);
    TWireReply ReadReply();
    // True when the server has closed the connection (reads end of stream within the time limit).
    bool WaitForClose();

private:
    void StartTls();
    long Send(const char* data, std::size_t size);
    long Receive(char* data, std::size_t size);

    int FSocket = -1;
    ssl_ctx_st* FTlsContext = nullptr;
    ssl_st* FTls = nullptr;
    std::string FPending;
};

// Builders for arguments.
TWireArgument LiteralArg(std::string value);
TWireArgument ListArg(std::vector<TWireEntry> entries);
// A sign-on token as the global of 200-character pieces it is sent in.
TWireArgument TokenArg(const std::string& token);
