#pragma once
// A loopback peer scripted byte by byte: it speaks the framing through the wire library
// (ParseRequest / BuildReply) and answers each request as the test's handler says.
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

class TScriptedPeer {
public:
    // nullopt from the handler means the standard answer: "accept" for the handshake,
    // an empty reply and a close for the goodbye, an empty reply for a call.
    using THandler = std::function<std::optional<PeerAction>(const TParsedRequest&)>;

    explicit TScriptedPeer(THandler handler = {});
    ~TScriptedPeer();
    TScriptedPeer(const TScriptedPeer&) = delete;
    TScriptedPeer& operator=(const TScriptedPeer&) = delete;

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
};
