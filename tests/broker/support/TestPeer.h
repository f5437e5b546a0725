#pragma once
// A small loopback server for the broker tests: it speaks the framing through the wire
// library (ParseRequest / BuildReply) and answers each request as the test's handler says.
// It can answer slowly, stall, hold a reply back or close in the middle of one, so the
// transport's failure paths can be driven on a real socket.
#include "broker/wire/Request.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct PeerAction {
    std::string Bytes;       // what to send back (a whole reply, or part of one)
    bool CloseAfter = false; // close the connection once Bytes are sent
    bool Hold = false;       // keep Bytes back until ReleaseHeld()
    bool Trickle = false;    // send Bytes one at a time
    int TrickleDelayMs = 0;  // with Trickle: the pause before each byte
};

// A normal reply of these lines joined by CR LF.
PeerAction ReplyLines(const std::vector<std::string>& lines);
// A normal reply of this data text with optional segments.
PeerAction ReplyData(const std::string& data, const std::string& security = {},
                     const std::string& application = {});
// An error reported by the server (data = byte 24 + message).
PeerAction ReplyError(const std::string& message);

struct PeerRequest {
    TParsedRequest Request;
    std::string Raw;
    int Connection = 0; // which accepted connection it came on, from 1
};

class TTestPeer {
public:
    // nullopt from the handler means the standard answer: "accept" for the handshake,
    // an empty reply and a close for the goodbye, an empty reply for a call.
    using THandler = std::function<std::optional<PeerAction>(const TParsedRequest&)>;

    explicit TTestPeer(THandler handler = {});
    ~TTestPeer();
    TTestPeer(const TTestPeer&) = delete;
    TTestPeer& operator=(const TTestPeer&) = delete;

    int Port() const { return FPort; }
    void SetHandler(THandler handler);

    std::vector<PeerRequest> Requests() const;
    int CountOf(const std::string& procedure) const;
    std::vector<PeerRequest> RequestsOf(const std::string& procedure) const;
    int Connections() const { return FConnections.load(); }

    // Sends a reply that a handler held back; waits until it has been written.
    void ReleaseHeld();

private:
    void AcceptLoop();
    void Serve(int socket, int connection);

    THandler FHandler;
    mutable std::mutex FLock;
    std::condition_variable FChanged;
    std::vector<PeerRequest> FRequests;
    int FListen = -1;
    int FPort = 0;
    std::atomic<bool> FStopping{false};
    std::atomic<int> FConnections{0};
    std::thread FAcceptThread;
    std::vector<std::thread> FSessions;
    std::vector<int> FOpenSockets;
    // A held reply and the socket it belongs to.
    std::optional<std::pair<int, std::string>> FHeld;
    bool FReleaseAsked = false;
};

// A scripted clinical server on a TTestPeer: sign-on, divisions, user details, broker
// information, contexts and keep-alive, plus any procedure the test adds.
struct FakeUser {
    std::string Access;
    std::string Verify;
    std::string Duz;
    bool Expired = false;
    // "JVS DIVISION GET" lines after the count, e.g. "1^ALPHA CLINIC^612^1".
    std::vector<std::string> Divisions;
};

class TFakeServer {
public:
    TFakeServer();
    TTestPeer& Peer() { return *FPeer; }
    int Port() const { return FPeer->Port(); }

    // Configure before connecting (read from the peer's threads afterwards).
    std::vector<FakeUser> Users;
    std::string Handle; // accepted by "JVS AV CODE" unscrambled (handle mode)
    std::string HandleDuz = "77";
    std::vector<std::string> SetupLines = {"TESTSERVER", "VOL", "UCI", "", "", "0"};
    std::string BrokerInfo = "14";
    std::vector<std::string> GrantedContexts = {"KDTV ANTICOAGULATION CONTEXT"};
    std::map<std::string, std::function<PeerAction(const TParsedRequest&)>> Procedures;

    // The last codes the server unscrambled from "JVS AV CODE".
    std::string LastCodes() const;

private:
    std::optional<PeerAction> Answer(const TParsedRequest& request);
    mutable std::mutex FLock;
    std::string FLastCodes;
    std::string FDivision; // the last "JVS DIVISION SET", shown in the user details
    const FakeUser* FSignedOn = nullptr;
    std::unique_ptr<TTestPeer> FPeer;
};
