/*
 * Answers broker calls from a set of built-in procedures, with the test's own handlers looked up
 * first. The peer passes each parsed request to Answer on a session thread; nullopt leaves the
 * reply to the peer's standard answer. A sign-on with matching codes stores the user, and the
 * later division and user-detail calls read that state, so their replies depend on the order of
 * calls. FLock guards that state, the last codes and the handler table when it is changed through
 * On.
 */
#include "FakeServer.h"

#include "broker/wire/Scramble.h"

#include <algorithm>

// FPeer is the last member declared, so its threads start after the state that Answer uses is
// built, and are joined before that state is destroyed. Keep it last.
TFakeServer::TFakeServer()
    : FPeer(std::make_unique<TScriptedPeer>([this](const TParsedRequest& r) { return Answer(r); })) {}

std::string TFakeServer::LastCodes() const {
    const std::lock_guard<std::mutex> hold(FLock);
    return FLastCodes;
}

void TFakeServer::On(const std::string& procedure, std::function<PeerAction(const TParsedRequest&)> handler) {
    const std::lock_guard<std::mutex> hold(FLock);
    Procedures[procedure] = std::move(handler);
}

void TFakeServer::On(const std::string& procedure, std::vector<std::string> lines) {
    On(procedure, [lines = std::move(lines)](const TParsedRequest&) { return ReplyLines(lines); });
}

std::vector<TParsedRequest> TFakeServer::Calls() const {
    std::vector<TParsedRequest> calls;
    for (const PeerRequest& request : FPeer->Requests())
        if (request.Request.Kind == TRequestKind::Call)
            calls.push_back(request.Request);
    return calls;
}

std::optional<PeerAction> TFakeServer::Answer(const TParsedRequest& request) {
    if (request.Kind != TRequestKind::Call) {
        return std::nullopt;
    }
    const std::string& name = request.Procedure;
    auto literal = [&](std::size_t i) {
        return i < request.Arguments.size() ? request.Arguments[i].Value : std::string();
    };
    // The handler is copied under the lock and run after it is released, so it may itself call On
    // or LastCodes without a deadlock, and replacing it does not disturb a call in progress.
    std::function<PeerAction(const TParsedRequest&)> custom;
    {
        const std::lock_guard<std::mutex> hold(FLock);
        if (const auto found = Procedures.find(name); found != Procedures.end())
            custom = found->second;
    }
    if (custom) {
        return custom(request);
    }
    if (name == "JVS SIGNON SETUP") {
        return ReplyLines(SetupLines);
    }
    if (name == "JVS AV CODE") {
        const std::string argument = literal(0);
        // The handle is compared as received, before any unscrambling. An empty Handle turns this
        // branch off, so a missing argument cannot match it. FSignedOn stays as it was.
        if (!Handle.empty() && argument == Handle) {
            return ReplyLines({HandleDuz, "0", "0", "", "0", "0"});
        }
        const std::string codes = argument.size() >= 2 ? UnscrambleText(argument) : std::string();
        const std::lock_guard<std::mutex> hold(FLock);
        FLastCodes = codes;
        for (const FakeUser& user : Users) {
            // Access "A1" and verify "B2" match only the exact text "A1;B2", case included.
            if (codes == user.Access + ";" + user.Verify) {
                // This points into Users, so the vector must not be resized or replaced from here
                // on. A user with an expired code is stored too.
                FSignedOn = &user;
                if (user.Expired) {
                    return ReplyLines({"0", "0", "1", "Your verify code has expired.", "0", "0"});
                }
                return ReplyLines({user.Duz, "0", "0", "Good morning", "0", "0"});
            }
        }
        return ReplyLines({"0", "0", "0", "Not a valid ACCESS CODE/VERIFY CODE pair.", "0", "0"});
    }
    if (name == "JVS DIVISION GET") {
        const std::lock_guard<std::mutex> hold(FLock);
        std::vector<std::string> lines;
        // An empty list to refer to while nobody has signed on; the reply is then the single line
        // "0". With two divisions it is "2" followed by their two lines.
        const std::vector<std::string> none;
        const auto& divisions = FSignedOn != nullptr ? FSignedOn->Divisions : none;
        lines.push_back(std::to_string(divisions.size()));
        lines.insert(lines.end(), divisions.begin(), divisions.end());
        return ReplyLines(lines);
    }
    if (name == "JVS DIVISION SET") {
        const std::lock_guard<std::mutex> hold(FLock);
        FDivision = literal(0);
        return ReplyLines({"1"});
    }
    if (name == "JVS GET USER INFO") {
        const std::lock_guard<std::mutex> hold(FLock);
        // A sign-on by handle stores no user, so the details then carry HandleDuz.
        const std::string duz = FSignedOn != nullptr ? FSignedOn->Duz : HandleDuz;
        return ReplyLines(
            {duz, "PROVIDER,TEST", "Test Provider", FDivision, "Physician", "Medicine", "", "300", "V123"});
    }
    if (name == "QKB GET BROKER INFO") {
        return ReplyLines({BrokerInfo});
    }
    if (name == "QKB CREATE CONTEXT") {
        const std::string scrambled = literal(0);
        const std::string context = scrambled.size() >= 2 ? UnscrambleText(scrambled) : std::string();
        // An empty context is granted without being listed; any other must equal an entry of
        // GrantedContexts exactly.
        if (context.empty() ||
            std::find(GrantedContexts.begin(), GrantedContexts.end(), context) != GrantedContexts.end()) {
            return ReplyLines({"1"});
        }
        return ReplyError("The context '" + context +
                          "' does not exist on the server.  User does not have "
                          "access to option " +
                          context);
    }
    if (name == "QKB IM HERE") {
        return ReplyLines({"1"});
    }
    if (UnknownProceduresFail) {
        return ReplyError("Remote Procedure '" + name + "' doesn't exist on the server.");
    }
    // Any other procedure answers with an empty reply.
    return std::nullopt;
}
