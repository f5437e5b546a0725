#pragma once
// Sign-on by token: "JVS ESSO VALIDATE" accepts a SAML 2 assertion of the organisation's token
// service when its signature verifies with the service's certificate, it names the configured
// issuer, it is meant for this server (its audience restrictions name the configured audience,
// and a subject confirmation, where it has one, names this server as recipient and has not run
// out), it is inside its validity window (give or take the clock skew), it was never presented
// before, and its identity (security identifier, else principal name) is bound to a user.
// "JVS IAM BIND USER" stores such a binding for the user signed on with codes on a connection
// whose token was genuine but not yet bound. Refused tokens count as failed sign-ons.
#include "server/Settings.h"
#include "server/signon/XmlSecurity.h"

#include <string>
#include <string_view>
#include <vector>

class TDatabase;
class TRpcContext;
class TRpcArgs;
class TSignOnGuard;

class TTokenValidation {
public:
    TTokenValidation(const TServerSettings& settings, TSignOnGuard& guard);

    // Loads the token service's certificate; throws std::runtime_error when a configured file
    // holds none. Without a configured file, or without an audience, every token is refused (the
    // latter is logged here, at start).
    void Prepare();

    // "JVS ESSO VALIDATE": argument 0 a list of the token's pieces under "0", "1", …
    std::vector<std::string> Validate(TRpcContext& ctx, const TRpcArgs& args);
    // "JVS IAM BIND USER": the security identifier, the binding text, the principal name (optional).
    std::string Bind(TRpcContext& ctx, const TRpcArgs& args);

private:
    // Logs why (and what the XML library said, escaped like every log line) and answers the
    // refusal; the client is told why only.
    std::vector<std::string> Refuse(TRpcContext& ctx, const std::string& why,
                                    const std::string& xmlProblem = {});

    const TServerSettings& FSettings;
    TSignOnGuard& FGuard;
    TXmlSecKey FServiceKey;
};

// The token put together from its pieces in the order of their subscripts; false when a
// subscript is not a number or the token is larger than `limit` bytes.
bool JoinTokenPieces(const TRpcArgs& args, std::size_t limit, std::string& token);

// Bindings compare security identifiers and principal names ignoring case.
std::string IdentityKey(std::string_view value);
