#pragma once
// Sign-on: the access/verify check with its lockout, the token sign-on, the verify-code change,
// divisions and the user's details. Holds what outlives one call (failure counts, the lookup key).
#include "server/Settings.h"
#include "server/rpc/Clock.h"
#include "server/signon/Credentials.h"
#include "server/signon/SignOnGuard.h"
#include "server/signon/SignatureCheck.h"
#include "server/signon/TokenValidation.h"

#include <string>
#include <string_view>
#include <vector>

class TDatabase;
class TRpcContext;

class TSignOnService {
public:
    explicit TSignOnService(const TServerSettings& settings);

    // Reads (or creates) the lookup key and loads the token service's certificate; called once
    // the schema is in place.
    void Prepare(TDatabase& db);

    // "JVS AV CODE": argument 0 is access code ";" verify code, scrambled.
    std::vector<std::string> CheckCodes(TRpcContext& ctx, std::string_view scrambled);
    // "JVS CVC": old, new and confirmation codes, each scrambled, joined by "^".
    std::vector<std::string> ChangeVerify(TRpcContext& ctx, std::string_view argument);

    THashCost Cost() const;
    TSignOnGuard& Guard() { return FGuard; }
    TSignatureCheck& Signatures() { return FSignatures; }
    TTokenValidation& Tokens() { return FTokens; }

private:
    std::string LookupOf(std::string_view accessCode) const;

    const TServerSettings& FSettings;
    TSignOnGuard FGuard;
    TSignatureCheck FSignatures;
    TTokenValidation FTokens;
    std::string FLookupKey;
    std::string FDummyHash;
};

// Why a new verify code is not acceptable by itself (length, characters); empty when it is.
std::string VerifyCodeRuleProblem(std::string_view code);

// The help text of the verify-code change.
std::string VerifyCodeRulesText();
