#pragma once
// A small broker peer on 127.0.0.1 for the call layer's own tests: it speaks the wire protocol,
// signs a user on with fixed codes, grants one application context and answers procedures
// from a table the test fills. It can also drop the connection in the middle of a call.
#include "broker/wire/Request.h"

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TTestPeer {
public:
    // What a procedure answers.
    struct TAnswer {
        std::vector<std::string> Lines; // joined with CR LF
        std::string ServerError;        // when not empty: an error reply with this message
        bool DropConnection = false;    // close the socket instead of answering
    };
    using THandler = std::function<TAnswer(const TParsedRequest&)>;

    TTestPeer();
    ~TTestPeer();
    TTestPeer(const TTestPeer&) = delete;
    TTestPeer& operator=(const TTestPeer&) = delete;

    int Port() const { return FPort; }
    void On(const std::string& procedure, THandler handler);
    void On(const std::string& procedure, std::vector<std::string> lines);

    // The access and verify codes the peer accepts, and the context it grants.
    static constexpr const char* kAccess = "PEER1234";
    static constexpr const char* kVerify = "PEER1234!!";
    static constexpr const char* kContext = "KDTV ANTICOAGULATION CONTEXT";

    // Every call request received, in order (sign-on included).
    std::vector<TParsedRequest> Requests() const;

private:
    void Serve();
    void ServeConnection(int socket);
    TAnswer Answer(const TParsedRequest& request);

    int FListener = -1;
    int FPort = 0;
    std::atomic<bool> FStopping{false};
    std::thread FThread;
    mutable std::mutex FMutex;
    std::map<std::string, THandler> FHandlers;
    std::vector<TParsedRequest> FRequests;
};
