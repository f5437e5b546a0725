#pragma once
// One client connection. Requests are read, handled and answered strictly one after another on
// the session's strand; a session waiting for bytes holds no thread.
#include "server/rpc/Procedure.h"

#include <asio.hpp>

#include <array>
#include <chrono>
#include <memory>
#include <string>

class TServer;

class TSession : public std::enable_shared_from_this<TSession> {
public:
    TSession(asio::ip::tcp::socket socket, TServer& server, std::uint64_t id);
    ~TSession();

    void Start();
    // Closes the session once the call in flight (if any) has been answered. Thread-safe.
    void Shutdown();
    // Closes the session now, whatever it is doing (after the handler running on its strand, if
    // any; a call on a worker finishes and its reply is dropped). Thread-safe.
    void CloseNow(const std::string& reason);

private:
    void ReadMore();
    void OnRead(const asio::error_code& ec, std::size_t size);
    // Handles every complete request in the input, then reads more (or waits for a reply to go).
    void ProcessInput();
    void RefuseOversizeOrReadMore();
    void Send(std::string reply, bool closeAfter);
    void OnWritten(const asio::error_code& ec, bool closeAfter);
    void ArmIdleTimer();
    void ArmGraceTimer();
    void CancelGraceTimer();
    void Close(const std::string& reason);
    std::string HandleRequest(const struct TParsedRequest& request, bool& closeAfter);
    void RunApart(const struct TParsedRequest& request);

    asio::ip::tcp::socket FSocket;
    asio::steady_timer FIdleTimer;
    asio::steady_timer FGraceTimer;
    TServer& FServer;
    TSessionState FState;
    std::string FInput;
    std::array<char, 32768> FChunk{};
    bool FHandshaken = false;
    bool FDiscarding = false; // skipping the rest of a malformed request up to its byte 4
    std::size_t FDiscarded = 0;
    bool FParseDue = true;
    bool FWriting = false;
    bool FReading = false;
    bool FStopping = false;
    bool FClosed = false;
    bool FGraceArmed = false;
    std::chrono::steady_clock::time_point FLastActivity{};
};
