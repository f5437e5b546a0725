#pragma once
// A scripted clinical server on a TScriptedPeer: sign-on, divisions, user details, broker
// information, contexts and keep-alive, plus any procedure the test adds. The broker, call
// layer and tavrel-call tests run against it; the reference server itself is in
// tests/support/server.
#include "ScriptedPeer.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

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
    TScriptedPeer& Peer() { return *FPeer; }
    int Port() const { return FPeer->Port(); }

    // Configure before connecting (read from the peer's threads afterwards).
    std::vector<FakeUser> Users;
    std::string Handle; // accepted by "JVS AV CODE" unscrambled (handle mode)
    std::string HandleDuz = "77";
    std::vector<std::string> SetupLines = {"TESTSERVER", "VOL", "UCI", "", "", "0"};
    std::string BrokerInfo = "14";
    std::vector<std::string> GrantedContexts = {"KDTV ANTICOAGULATION CONTEXT"};
    std::map<std::string, std::function<PeerAction(const TParsedRequest&)>> Procedures;
    // A procedure neither built in nor added: an empty reply, or (when set) the server's
    // "doesn't exist" error.
    bool UnknownProceduresFail = false;

    // Adds or replaces a procedure, also while a broker is connected.
    void On(const std::string& procedure, std::function<PeerAction(const TParsedRequest&)> handler);
    void On(const std::string& procedure, std::vector<std::string> lines);

    // Every call request received so far, in order (sign-on calls included; the handshake and
    // the goodbye are not calls).
    std::vector<TParsedRequest> Calls() const;

    // The last codes the server unscrambled from "JVS AV CODE".
    std::string LastCodes() const;

private:
    std::optional<PeerAction> Answer(const TParsedRequest& request);
    mutable std::mutex FLock;
    std::string FLastCodes;
    std::string FDivision; // the last "JVS DIVISION SET", shown in the user details
    const FakeUser* FSignedOn = nullptr;
    std::unique_ptr<TScriptedPeer> FPeer;
};
