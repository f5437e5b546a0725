#pragma once
// One client connection. Requests are read, handled and answered strictly one after another on
// the session's strand; a session waiting for bytes holds no thread and no read buffer.
#include "server/net/SessionHost.h"
#include "server/rpc/Procedure.h"

#include "broker/wire/RequestParser.h"

#include <asio.hpp>
#include <asio/ssl.hpp>

#include <chrono>
#include <memory>
#include <string>

class TSession : public std::enable_shared_from_this<TSession> {
public:
    // `address` is the client's address without the port; the server has admitted it. With a
    // `tls` context the connection begins with a TLS handshake and every byte after it is inside.
    TSession(asio::ip::tcp::socket socket, ISessionHost& server, std::uint64_t id, std::string address,
             std::shared_ptr<asio::ssl::context> tls = nullptr);
    ~TSession();

    void Start();
    // Closes the session once the call in flight (if any) has been answered. Thread-safe.
    void Shutdown();
    // Closes the session now, whatever it is doing (after the handler running on its strand, if
    // any; a call on a worker finishes and its reply is dropped). Thread-safe.
    void CloseNow(const std::string& reason);

private:
    // Reading: wait until the socket has bytes, read them into the worker's own chunk and feed
    // the parser; what is left of the chunk when a request ends waits in FPending.
    void ReadMore();
    void OnReadable(const asio::error_code& ec);
    // Over TLS the bytes are read whole by the stream (they must be decrypted), into a chunk of
    // the session's own: the stream keeps buffers of its own anyway.
    void OnHandshake(const asio::error_code& ec);
    void OnTlsRead(const asio::error_code& ec, std::size_t size);
    // Feeds bytes to the parser until a request ends (handled, then reading stops until its reply
    // has gone) or the bytes run out (more are read).
    void Consume(std::string_view bytes);
    void ConsumePending();
    void UpdateLimits();
    // Counts the request's memory against the server's budget; false when the budget is spent.
    bool AccountMemory();
    void GiveBackMemory();
    void Dispatch(TParsedRequest request);
    // `closeReason` is set when the session ends once the reply has gone.
    std::string HandleRequest(const TParsedRequest& request, std::string& closeReason);
    // A cheap read, run here on the network thread; every other call runs apart, on a worker.
    void RunHere(TParsedRequest request);
    void RunApart(TParsedRequest request);
    // Writes the reply; with a `closeReason` the session then closes, logged with that reason.
    void Send(std::string reply, std::string closeReason);
    void OnWritten(const asio::error_code& ec, const std::string& closeReason);
    // One timer watches the idle limit, the sign-on deadline and the deadline of the request
    // under way; it wakes at the nearest and checks all three.
    void ArmWatchTimer();
    void OnWatch();
    void ArmGraceTimer();
    void CancelGraceTimer();
    // Ends the session on a failure inside it (out of memory above all), never the server.
    void Fail(const char* where, const std::exception& e);
    void Close(const std::string& reason);
    // The sign-off or time-out of this session in the access audit.
    void RecordClose(const std::string& reason);

    asio::ip::tcp::socket FSocket;
    std::shared_ptr<asio::ssl::context> FTlsContext; // kept while the stream uses it
    std::unique_ptr<asio::ssl::stream<asio::ip::tcp::socket&>> FTls;
    std::unique_ptr<char[]> FTlsChunk;
    bool FTlsReady = false; // the handshake is done
    asio::steady_timer FWatchTimer;
    asio::steady_timer FGraceTimer;
    ISessionHost& FServer;
    TSessionState FState;
    std::string FAddress;
    TRequestParser FParser;
    std::string FPending;
    std::size_t FReserved = 0;  // taken from the server's request memory budget
    std::uint64_t FRefused = 0; // requests refused as unreadable or before the handshake
    bool FHandshaken = false;
    bool FCalled = false;   // a call came after the handshake: the sign-on has begun
    bool FSignedOn = false; // counted as signed on by the server's registry
    bool FWriting = false;
    bool FReading = false;
    bool FStopping = false;
    bool FClosed = false;
    bool FGraceArmed = false;
    std::chrono::steady_clock::time_point FOpened{};
    std::chrono::steady_clock::time_point FLastActivity{};
    std::chrono::steady_clock::time_point FRequestBegan{};
};
