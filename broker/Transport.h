#pragma once
// The socket transport of one broker: one TCP connection, one request at a time, each call
// blocking until its whole reply has arrived (or the time limit has passed).
#include "broker/TlsChannel.h"
#include "broker/wire/Arguments.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class TQKBWinsock {
public:
    TQKBWinsock() = default;
    TQKBWinsock(const TQKBWinsock&) = delete;
    TQKBWinsock& operator=(const TQKBWinsock&) = delete;

    // Opens the connection and runs the handshake; returns the socket. IsConnected is set
    // when the server accepted. Errors raise EBrokerError.
    int NetworkConnect(bool debugMode, const std::string& server, int timeLimit, int port);
    // One remote procedure call; both reply segments are copied into the two buffers.
    std::string tCall(int socket, const std::string& procedure, int timeLimit,
                      std::string& applicationSegment, std::string& securitySegment,
                      std::vector<TWireArgument>& arguments, const std::string& rpcVersion);
    // Goodbye and close while connected; a failure there is swallowed.
    void NetworkDisconnect(int socket);
    // Raises the EBrokerError for a failed step; a code of 0 is decided by the time-limit
    // rule or taken from the last socket error.
    [[noreturn]] void NetError(const std::string& action, int code);

    // Sends a request and reads its reply (with the "U411" resend rule).
    std::string NetCall(int socket, const std::string& request);
    // Reads one reply segment (a length byte, then that many bytes).
    std::string GetServerPacket(int socket);
    // Connects and runs the handshake: 0 when accepted, 10002 for "(connection lost)".
    int NetStart(const std::string& server, int port, int& socket);
    // Goodbye and close.
    void NetStop(int socket);

    // Whether the next connect runs inside TLS, checked against which name and authorities.
    TTlsRequest Tls;

    int CountWidth = 3;
    bool xFlush = false;
    int SocketError = 0;
    std::string SecuritySegment;
    std::string ApplicationSegment;
    bool IsConnected = false;
    int IPprotocol = 0;
    // The address texts of the last connect, as sent in the handshake.
    std::string LocalAddress;
    std::string RemoteAddress;

    // The call timing shared by every transport of the process (seconds): the whole reply must
    // have arrived within it from the send.
    static int TimeLimit();
    static void SetTimeLimit(int seconds);
    // The largest reply data taken in (256 MiB unless set): a larger reply fails the call with
    // code 10040 and shuts the connection.
    static std::size_t MaxReplyBytes();
    static void SetMaxReplyBytes(std::size_t bytes);

private:
    // The steps of NetStart after the connect: the addresses both ends use, then the handshake
    // (0, kConnectionLostHandshake, or an error raised with the socket closed).
    void RecordAddresses(int socket);
    // Runs the TLS handshake on the connected socket; a refusal raises its words (code
    // kCodeTlsRefused) with the socket closed.
    void StartTls(int socket);
    int Handshake(int socket, const std::string& clientName, int& socketOut);

    std::string ReadReplyData(int socket);
    void DrainPendingReply(int socket);
    // Sets the time limit as the socket's receive time-out (when it changed).
    void ApplyReceiveLimit(int socket);
    // One receive; -1 with the error noted (10060 when the time limit ran out).
    long Receive(int socket, char* buffer, std::size_t length);
    // Receives what has arrived (up to one chunk) into the inbox; false when nothing came
    // within the time limit or the socket failed. A closed connection raises "connection lost".
    bool FillInbox(int socket);

    // Received bytes of the reply being read, from FInboxAt on; each reply is read from here
    // so a small reply costs one receive, whatever its segments.
    std::string FInbox;
    std::size_t FInboxAt = 0;
    std::unique_ptr<char[]> FChunk;
};

// The text of an address as the handshake carries it: IPv6 as 8 groups of 4 uppercase hex
// digits, IPv4 and IPv4-mapped IPv6 as dotted decimal. `bytes` is 4 or 16 bytes long.
std::string AddressText(const unsigned char* bytes, int length);

// The code of the error table for a POSIX errno value.
int SocketErrorCode(int posixErrno);
