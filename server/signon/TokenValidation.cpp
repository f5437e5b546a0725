/*
 * Signs users on by signed SAML assertions and binds the identities in them to accounts. Validate
 * joins the token's pieces, checks it against the service key, then tests issuer, audience, times
 * and first presentation before it looks for a bound user. A verified identity without a user is
 * left in the session's TokenSecId and TokenUpn, and after a sign-on with codes Bind accepts that
 * identity only. Prepare loads the key; until it has, Validate refuses every token.
 */
#include "server/signon/TokenValidation.h"

#include "server/Log.h"
#include "server/rpc/Procedure.h"
#include "server/signon/SamlAssertion.h"
#include "server/signon/SignOnGuard.h"
#include "server/signon/SignOnReplies.h"
#include "server/store/Database.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <stdexcept>

namespace {

// An assertion is a few kilobytes; anything far larger is not one.
constexpr std::size_t kTokenLimit = 64 * 1024;

std::int64_t Seconds(std::chrono::system_clock::time_point at) {
    return std::chrono::duration_cast<std::chrono::seconds>(at.time_since_epoch()).count();
}

struct TBoundUser {
    std::int64_t Id = 0;
    std::string Name;
    bool Disabled = false;
    std::string DisabledReason;
};

// IdentityKey is applied here as it is in Bind, so differences in case do not matter. The table's
// primary key allows one user at most for a kind and identity. An empty value never matches.
std::optional<TBoundUser> BoundUser(TDatabase& db, std::string_view kind, const std::string& value) {
    if (value.empty())
        return std::nullopt;
    TStatement st =
        db.Prepare("SELECT u.id, u.name, u.signon_disabled, u.disabled_reason FROM token_bindings b "
                   "JOIN users u ON u.id = b.user_id WHERE b.kind = ? AND b.identity = ?");
    st.Bind(1, kind).Bind(2, IdentityKey(value));
    if (!st.Step())
        return std::nullopt;
    return TBoundUser{st.Int(0), st.Text(1), st.Int(2) != 0, st.Text(3)};
}

// Records the assertion as presented; false when it had been presented before. Assertions whose
// window has closed are forgotten: they are refused as expired anyway.
bool FirstPresentation(TDatabase& db, const std::string& id, std::int64_t forgetAfter, std::int64_t now) {
    TTransaction tx(db);
    // Validate passes NotOnOrAfter plus the clock skew as forgetAfter. With 1000 and a skew of 60
    // the row holds 1060: Validate refuses the token as expired from 1060 on, and the row is
    // purged from 1061 on, so an id is not forgotten while its token could still pass.
    TStatement purge = db.Prepare("DELETE FROM token_assertions WHERE forget_after < ?");
    purge.Bind(1, now);
    purge.Run();
    TStatement seen = db.Prepare("SELECT 1 FROM token_assertions WHERE id = ?");
    seen.Bind(1, id);
    if (seen.Step())
        return false;
    seen.Reset();
    TStatement keep = db.Prepare("INSERT INTO token_assertions(id, forget_after) VALUES(?, ?)");
    keep.Bind(1, id).Bind(2, forgetAfter);
    keep.Run();
    tx.Commit();
    return true;
}

// Why the assertion is not meant for `audience`: it must carry an audience restriction, and
// each one must name us (an assertion is meant for the parties every restriction allows).
std::string AudienceProblem(const TSignedAssertion& assertion, const std::string& audience) {
    if (assertion.AudienceRestrictions.empty())
        return "names no audience";
    // Within one restriction a single match is enough, but all restrictions must match: {A, B} and
    // {B, C} together admit only B.
    for (const auto& restriction : assertion.AudienceRestrictions)
        if (std::find(restriction.begin(), restriction.end(), audience) == restriction.end())
            return "is meant for another service";
    return {};
}

// Two empty values do not match, so a session that holds no token identity cannot satisfy Bind.
bool SameIdentity(std::string_view a, std::string_view b) {
    return !a.empty() && IdentityKey(a) == IdentityKey(b);
}

} // namespace

// Bindings are stored under this key, so changing how it is formed would leave existing rows
// unfound.
std::string IdentityKey(std::string_view value) {
    std::string key(value);
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return key;
}

// Joins the pieces by numeric subscript, not in order of arrival, so 10 comes after 9. A repeated
// number replaces the earlier piece, though both count towards the limit. On failure `token` is
// left as it was.
bool JoinTokenPieces(const TRpcArgs& args, std::size_t limit, std::string& token) {
    std::map<long long, std::string> pieces;
    std::size_t size = 0;
    for (const TWireEntry& entry : args.List(0)) {
        long long index = -1;
        const auto [end, ec] =
            std::from_chars(entry.Subscript.data(), entry.Subscript.data() + entry.Subscript.size(), index);
        // The whole subscript must be a number of 0 or more: "3x", "-1" and an empty one are
        // refused.
        if (ec != std::errc() || end != entry.Subscript.data() + entry.Subscript.size() || index < 0)
            return false;
        size += entry.Value.size();
        if (size > limit)
            return false;
        pieces[index] = entry.Value;
    }
    token.clear();
    for (const auto& [index, piece] : pieces)
        token += piece;
    return true;
}

TTokenValidation::TTokenValidation(const TServerSettings& settings, TSignOnGuard& guard)
    : FSettings(settings), FGuard(guard) {}

// No certificate file means that token sign-on is off, which is not an error; a file that cannot
// be read stops with an exception. A missing audience only brings a warning here, and Validate
// then refuses each token.
void TTokenValidation::Prepare() {
    if (FSettings.TokenCertificateFile.empty())
        return;
    FServiceKey = LoadCertificateKey(FSettings.TokenCertificateFile);
    if (!FServiceKey)
        throw std::runtime_error("the token service certificate " + FSettings.TokenCertificateFile +
                                 " could not be read (a PEM certificate is expected)");
    if (FSettings.TokenAudience.empty())
        LogLine(TLogPriority::Warning,
                "token sign-on is set up without --token-audience: every token will be refused until the "
                "server is started with the audience its tokens name");
}

// `why` completes the sentence "the token ...", in the log, the access record and the reply alike;
// `xmlProblem` goes to the log only. FGuard.Succeeded is not called, so the attempt stays counted
// as failed.
std::vector<std::string> TTokenValidation::Refuse(TRpcContext& ctx, const std::string& why,
                                                  const std::string& xmlProblem) {
    LogLine(TLogPriority::Warning,
            "token sign-on refused from " + HostOf(ctx.PeerAddress()) + ": the token " + why +
                (xmlProblem.empty() ? std::string() : " (XML: " + LogValue(xmlProblem, 160) + ")"));
    ctx.RecordAccess("token refused", 0, "the token " + why);
    return AvReply("0", false, false, "The sign-on token " + why + ".");
}

std::vector<std::string> TTokenValidation::Validate(TRpcContext& ctx, const TRpcArgs& args) {
    TSessionState& session = ctx.Session();
    // Cleared before anything can refuse the call, so an identity from an earlier token cannot be
    // bound after a later one has failed.
    session.TokenSecId.clear();
    session.TokenUpn.clear();
    // A token brings no access code, so the guard gets an empty lookup and the place alone
    // identifies the attempt.
    const std::string place = TSignOnGuard::PlaceOf(HostOf(session.Peer));
    // Counted as failed before the token is looked at; a token that signs on takes the count back.
    if (const auto wait = FGuard.Begin(place, std::string(), ctx.Now()); wait.count() > 0) {
        LogLine(TLogPriority::Warning,
                "token sign-on refused from " + HostOf(session.Peer) + ": too many failed attempts");
        ctx.RecordAccess("lockout", 0, "token sign-on: too many failed attempts");
        return AvReply("0", true, false, TooManyAttempts(wait));
    }
    if (!FServiceKey)
        return Refuse(ctx, "cannot be accepted: token sign-on is not set up on this server");
    std::string token;
    if (!JoinTokenPieces(args, kTokenLimit, token) || token.empty())
        return Refuse(ctx, "did not arrive whole");

    const TAssertionCheck check = CheckSignedAssertion(token, FServiceKey.get());
    if (!check.Assertion)
        return Refuse(ctx, check.Problem, check.XmlProblem);
    const TSignedAssertion& assertion = *check.Assertion;
    // An empty issuer setting refuses every token; without this test it would match an assertion
    // whose issuer is empty.
    if (FSettings.TokenIssuer.empty() || assertion.Issuer != FSettings.TokenIssuer)
        return Refuse(ctx, "comes from an issuer this server does not accept");
    if (FSettings.TokenAudience.empty())
        return Refuse(ctx, "cannot be accepted: this server has no token audience set up");
    if (const std::string why = AudienceProblem(assertion, FSettings.TokenAudience); !why.empty())
        return Refuse(ctx, why);
    const auto now = ctx.Now();
    const auto skew = FSettings.TokenClockSkew;
    // Every confirmation must pass, not just one. A missing recipient or end time is let through,
    // but an end time that is present and unreadable is refused, not treated as no limit.
    for (const TSubjectConfirmation& confirmation : assertion.Confirmations) {
        if (!confirmation.Recipient.empty() && confirmation.Recipient != FSettings.TokenAudience)
            return Refuse(ctx, "was handed to another recipient");
        if (!confirmation.NotOnOrAfterText.empty() && !confirmation.NotOnOrAfter)
            return Refuse(ctx, "has a confirmation time that cannot be read");
        if (confirmation.NotOnOrAfter && now - skew >= *confirmation.NotOnOrAfter)
            return Refuse(ctx, "has expired: its subject confirmation has run out");
    }
    // Both times are required: the tests below dereference them, and the replay record takes its
    // lifetime from NotOnOrAfter.
    if (!assertion.NotBefore || !assertion.NotOnOrAfter)
        return Refuse(ctx, "has no validity period");
    // The skew widens the window at both ends. With 60 seconds, a token valid from 12:00 to 12:05
    // is accepted from 11:59:00 until just before 12:06:00.
    if (now + skew < *assertion.NotBefore)
        return Refuse(ctx, "is not valid yet");
    if (now - skew >= *assertion.NotOnOrAfter)
        return Refuse(ctx, "has expired");
    // Comes after the other checks on the token, so one refused by them is not recorded. A token
    // that passes is used up even when its identity turns out to be unlinked or its user disabled.
    if (!FirstPresentation(ctx.Db(), assertion.Id, Seconds(*assertion.NotOnOrAfter + skew), Seconds(now)))
        return Refuse(ctx, "has been presented before");

    // The security identifier decides; the UPN is tried only when no user is bound to that
    // identifier.
    std::optional<TBoundUser> user = BoundUser(ctx.Db(), "secid", assertion.SecId);
    if (!user)
        user = BoundUser(ctx.Db(), "upn", assertion.Upn);
    if (!user) {
        // A UPN alone is not kept for binding, because Bind always requires a matching security
        // identifier.
        if (assertion.SecId.empty())
            return Refuse(ctx, "names no security identifier");
        // Genuine but not linked to an account yet: the user signs on with codes on this
        // connection, and that sign-on may then bind this identity.
        session.TokenSecId = assertion.SecId;
        session.TokenUpn = assertion.Upn;
        return Refuse(ctx, "is not linked to a user of this server; sign on with your codes to link it");
    }
    // As with codes, the count is taken back before the disabled test. An unlinked token does not
    // get this far and stays counted as failed.
    FGuard.Succeeded(place, std::string(), now);
    if (user->Disabled) {
        LogLine(TLogPriority::Warning, "token sign-on refused for " + user->Name + ": sign-on disabled");
        ctx.RecordAccess("token refused", 0, "sign-on of " + user->Name + " disabled");
        return AvReply("0", true, false,
                       user->DisabledReason.empty()
                           ? "Your sign-on has been disabled. Contact your system manager."
                           : user->DisabledReason);
    }
    session.UserId = user->Id;
    session.PendingUserId = 0;
    session.Division = DefaultDivision(ctx.Db(), user->Id);
    session.Contexts.clear();
    LogLine("token sign-on of " + user->Name + " from " + HostOf(session.Peer) + " (session " +
            std::to_string(session.Id) + ")");
    ctx.RecordAccess("sign-on", 0, "token");
    return AvReply(std::to_string(user->Id), false, false, "", {"Good day " + user->Name + "."});
}

// Arguments are the security identifier, the binding text and an optional UPN. Answers "1" when
// bound; refusals are thrown.
std::string TTokenValidation::Bind(TRpcContext& ctx, const TRpcArgs& args) {
    TSessionState& session = ctx.Session();
    const std::string secId = args.Literal(0);
    const std::string upn = args.Literal(2);
    if (args.Literal(1) != FSettings.TokenBindingText)
        throw ERpcRefused("The identity binding was refused: the binding text is not the agreed one.");
    // Only the identity of a genuine token presented on this very connection, by the user who
    // then signed on here with codes, is bound: a user cannot claim another person's identity.
    if (!SameIdentity(secId, session.TokenSecId) || (!upn.empty() && !SameIdentity(upn, session.TokenUpn)))
        throw ERpcRefused("The identity binding was refused: this connection presented no verified token for "
                          "that identity.");

    TDatabase& db = ctx.Db();
    // One transaction covers both kinds: if the UPN belongs to another user, the exception comes
    // before the commit, and the security identifier is not bound alone.
    TTransaction tx(db);
    for (const auto& [kind, value] : {std::pair<std::string, std::string>{"secid", secId}, {"upn", upn}}) {
        if (value.empty())
            continue;
        TStatement owner = db.Prepare("SELECT user_id FROM token_bindings WHERE kind = ? AND identity = ?");
        owner.Bind(1, kind).Bind(2, IdentityKey(value));
        if (owner.Step() && owner.Int(0) != session.UserId)
            throw ERpcRefused("The identity binding was refused: that identity is linked to another user.");
        owner.Reset();
        // If the identity is already bound to this same user, the insert does nothing and the
        // first bound_at stays.
        TStatement bind = db.Prepare("INSERT INTO token_bindings(kind, identity, user_id, bound_at) "
                                     "VALUES(?, ?, ?, ?) ON CONFLICT(kind, identity) DO NOTHING");
        bind.Bind(1, kind).Bind(2, IdentityKey(value)).Bind(3, session.UserId).Bind(4, Seconds(ctx.Now()));
        bind.Run();
    }
    ctx.Audit("JVS IAM BIND USER", 0, "token identity bound");
    tx.Commit();
    // Cleared only after the commit: a refused binding can be tried again on this connection,
    // while a completed one needs a newly presented token.
    session.TokenSecId.clear();
    session.TokenUpn.clear();
    LogLine("token identity bound to user " + std::to_string(session.UserId) + " (session " +
            std::to_string(session.Id) + ")");
    return "1";
}
