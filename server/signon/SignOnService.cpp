/*
 * Checks access/verify code pairs against the users table and changes verify codes. A sign-on runs
 * from unscrambling through the lockout guard and the hash checks into the session fields; an
 * expired code parks the user in PendingUserId, and ChangeVerify then completes that sign-on. Both
 * paths put FGuard.Begin before their hash check and FGuard.Succeeded after a match, with the same
 * place and lookup, so they share one failure count. Prepare has to run before CheckCodes, because
 * the lookup key and the dummy hash are set there.
 */
#include "server/signon/SignOnService.h"

#include "server/Log.h"
#include "server/rpc/Dates.h"
#include "server/rpc/Procedure.h"
#include "server/signon/SignOnReplies.h"
#include "server/store/Database.h"

#include "broker/wire/Scramble.h"

#include <cctype>

namespace {

// Used both as the LIMIT of the history query and in the help text. The current code is not among
// these five: ChangeVerify compares it separately.
constexpr int kVerifyHistoryDepth = 5;

struct TUserRow {
    std::int64_t Id = 0;
    std::string Name;
    std::string AccessHash;
    std::string VerifyHash;
    bool Expired = false;
    bool Disabled = false;
    std::string DisabledReason;
};

// The columns are read by position, so the SELECT list, the Int and Text indexes and the field
// order of TUserRow have to change together.
std::optional<TUserRow> FindByLookup(TDatabase& db, const std::string& lookup) {
    TStatement st = db.Prepare(
        "SELECT id, name, access_hash, verify_hash, verify_expired, signon_disabled, disabled_reason "
        "FROM users WHERE access_lookup = ?");
    // Parameters count from 1, result columns from 0.
    st.Bind(1, lookup);
    if (!st.Step())
        return std::nullopt;
    return TUserRow{st.Int(0),      st.Text(1),     st.Text(2), st.Text(3),
                    st.Int(4) != 0, st.Int(5) != 0, st.Text(6)};
}

} // namespace

// Reports the first broken rule only. "ABCDEFG1" passes the length test but has no punctuation and
// is refused at the end; "ABCDEF1!" passes. Expects the normalized code; the comparison with the
// access code and earlier codes is made in ChangeVerify.
std::string VerifyCodeRuleProblem(std::string_view code) {
    if (code.size() < 8 || code.size() > 20)
        return "The new code must be 8 to 20 characters long.";
    bool letter = false, digit = false, punctuation = false;
    for (char c : code) {
        // Where char is signed, a byte from 128 up would be negative, which the is... functions do
        // not accept; as unsigned it is above 126 and is refused before they are reached.
        const auto u = static_cast<unsigned char>(c);
        if (c == '^' || c == ';' || c == ' ' || u < 32 || u > 126)
            return "The new code may not contain blanks, \"^\", \";\" or control characters.";
        letter = letter || std::isalpha(u);
        digit = digit || std::isdigit(u);
        punctuation = punctuation || std::ispunct(u);
    }
    if (!letter || !digit || !punctuation)
        return "The new code must contain letters, numbers and punctuation.";
    return {};
}

// Only the history depth follows its constant. The lengths and character rules are typed out here
// and must be changed together with VerifyCodeRuleProblem.
std::string VerifyCodeRulesText() {
    return "A verify code is 8 to 20 characters long and holds letters, numbers and punctuation "
           "(no blanks, \"^\" or \";\"); it must differ from your access code and from your last " +
           std::to_string(kVerifyHistoryDepth) + " verify codes.";
}

// FTokens keeps a reference to FGuard, so code and token sign-ons count in the same guard, and
// FGuard must stay declared before FTokens. FSignatures counts on its own, with the same threshold
// and period. The settings are held by reference and must outlive the service.
TSignOnService::TSignOnService(const TServerSettings& settings)
    : FSettings(settings),
      FGuard(TSignOnLimits{settings.LockoutThreshold, settings.LockoutPeriod,
                           settings.AddressLockoutThreshold, settings.TrustedPlacePeriod}),
      FSignatures(settings.LockoutThreshold, settings.LockoutPeriod), FTokens(settings, FGuard) {}

THashCost TSignOnService::Cost() const {
    return THashCost{FSettings.HashOpsLimit, FSettings.HashMemLimit};
}

void TSignOnService::Prepare(TDatabase& db) {
    FLookupKey = AccessLookupKey(db);
    // Checked against when the access code is unknown, so a wrong access code costs the same
    // time as a wrong verify code.
    FDummyHash = HashCode("NOT-A-CODE", Cost());
    // Throws when a certificate file is set but cannot be read. With no file set it returns
    // quietly, and tokens are refused when they are presented.
    FTokens.Prepare();
}

std::string TSignOnService::LookupOf(std::string_view accessCode) const {
    return AccessLookup(FLookupKey, accessCode);
}

// Disabled and expired accounts are told so only after both codes have matched; without the right
// pair the reply is the same whatever the state of the account.
std::vector<std::string> TSignOnService::CheckCodes(TRpcContext& ctx, std::string_view scrambled) {
    TSessionState& session = ctx.Session();
    const std::string host = HostOf(session.Peer);
    // Text of fewer than two characters is taken as empty and goes on to fail like an unknown
    // access code.
    const std::string plain = scrambled.size() >= 2 ? UnscrambleText(scrambled) : std::string();
    // Split at the first semicolon: "AB;C;D" gives access code "AB" and verify code "C;D". Without
    // a semicolon the whole text is the access code and the verify code is empty.
    const auto semicolon = plain.find(';');
    const std::string access = NormalizeCode(plain.substr(0, semicolon));
    const std::string verify =
        semicolon == std::string::npos ? std::string() : NormalizeCode(plain.substr(semicolon + 1));
    const std::string lookup = access.empty() ? std::string() : LookupOf(access);

    const std::string place = TSignOnGuard::PlaceOf(host);
    // Counted as failed before the codes are checked; a right pair takes the count back.
    if (const auto wait = FGuard.Begin(place, lookup, ctx.Now()); wait.count() > 0) {
        LogLine(TLogPriority::Warning, "sign-on refused from " + host + ": too many failed attempts");
        ctx.RecordAccess("lockout", 0, "too many failed attempts");
        // Returned before any hash is checked, so a locked-out caller causes no hashing work.
        return AvReply("0", true, false, TooManyAttempts(wait));
    }

    // Two Argon2id checks whatever the access code: the user's own hashes when it is known, the
    // dummy hash twice when it is not, so neither the time taken nor the work done tells a valid
    // access code from an unknown one.
    const auto user = access.empty() ? std::nullopt : FindByLookup(ctx.Db(), lookup);
    // CodeMatches has to stay left of "&& user": the other way round, an unknown access code would
    // skip the hash check and answer sooner. The same holds for accessOk on the next line.
    const bool accessOk = CodeMatches(user ? user->AccessHash : FDummyHash, access) && user;
    const bool verifyOk = CodeMatches(accessOk ? user->VerifyHash : FDummyHash, verify) && accessOk;
    if (!verifyOk) {
        LogLine(TLogPriority::Warning,
                "sign-on failed from " + host +
                    (user ? " for " + user->Name : std::string(" (unknown access code)")));
        // The log and the access record tell an unknown access code from wrong codes; the reply
        // below does not.
        ctx.RecordAccess("sign-on failed", 0,
                         user ? "wrong codes for " + user->Name : std::string("unknown access code"));
        return AvReply("0", false, false, "Not a valid ACCESS CODE/VERIFY CODE pair.");
    }
    // Called before the disabled and expired tests, so a right pair takes its count back even when
    // the sign-on then goes no further.
    FGuard.Succeeded(place, lookup, ctx.Now());

    if (user->Disabled) {
        LogLine(TLogPriority::Warning, "sign-on refused for " + user->Name + ": sign-on disabled");
        ctx.RecordAccess("sign-on failed", 0, "sign-on of " + user->Name + " disabled");
        return AvReply("0", true, false,
                       user->DisabledReason.empty()
                           ? "Your sign-on has been disabled. Contact your system manager."
                           : user->DisabledReason);
    }
    // UserId is zeroed even if this session was signed on before. PendingUserId gives access to
    // ChangeVerify, which accepts either number.
    if (user->Expired) {
        session.UserId = 0;
        session.PendingUserId = user->Id;
        LogLine("sign-on for " + user->Name + " needs a new verify code");
        ctx.RecordAccess("sign-on failed", 0, "verify code of " + user->Name + " expired");
        return AvReply("0", false, true, "Your verify code has expired and must be changed now.");
    }

    session.UserId = user->Id;
    session.PendingUserId = 0;
    session.Division = DefaultDivision(ctx.Db(), user->Id);
    session.Contexts.clear();
    LogLine("sign-on of " + user->Name + " from " + host + " (session " + std::to_string(session.Id) + ")");
    ctx.RecordAccess("sign-on", 0, "access and verify codes");
    return AvReply(std::to_string(user->Id), false, false, "", {"Good day " + user->Name + "."});
}

// Answers "0" and an empty text on success, "1" and a reason when the change is refused. It throws
// only when the session has no user, signed on or pending, or when the user's row is gone.
std::vector<std::string> TSignOnService::ChangeVerify(TRpcContext& ctx, std::string_view argument) {
    TSessionState& session = ctx.Session();
    const std::int64_t userId = session.UserId != 0 ? session.UserId : session.PendingUserId;
    if (userId == 0)
        throw ERpcRefused("Sign on with your access and verify codes before changing the verify code.");

    std::vector<std::string> parts;
    std::size_t start = 0;
    // Takes three pieces at most: of "A^B^C^D" the "D" is dropped. Missing pieces become empty in
    // the resize below, so "A^B" fails on the confirmation.
    while (parts.size() < 3) {
        const auto caret = argument.find('^', start);
        parts.emplace_back(
            argument.substr(start, caret == std::string_view::npos ? argument.npos : caret - start));
        if (caret == std::string_view::npos)
            break;
        start = caret + 1;
    }
    parts.resize(3);
    for (auto& part : parts)
        part = NormalizeCode(part.size() >= 2 ? UnscrambleText(part) : std::string());
    const std::string& oldCode = parts[0];
    const std::string& newCode = parts[1];
    const std::string& confirm = parts[2];

    TDatabase& db = ctx.Db();
    TStatement st =
        db.Prepare("SELECT name, access_hash, verify_hash, access_lookup FROM users WHERE id = ?");
    st.Bind(1, userId);
    if (!st.Step())
        throw ERpcRefused("The signed-on user no longer exists.");
    // The lookup is read so that the guard below counts under the same key as CheckCodes does for
    // this user.
    const std::string name = st.Text(0), accessHash = st.Text(1), verifyHash = st.Text(2),
                      lookup = st.Text(3);
    st.Reset();

    auto refuse = [&](std::string reason) {
        LogLine(TLogPriority::Warning, "verify code change refused for " + name);
        return std::vector<std::string>{"1", std::move(reason)};
    };
    // A wrong current code counts like a failed sign-on of this user's access code, so a
    // signed-on session cannot guess it without limit either.
    const std::string place = TSignOnGuard::PlaceOf(HostOf(session.Peer));
    if (const auto wait = FGuard.Begin(place, lookup, ctx.Now()); wait.count() > 0) {
        LogLine(TLogPriority::Warning,
                "verify code change refused for " + name + ": too many failed attempts");
        ctx.RecordAccess("lockout", 0, "verify code change of " + name + ": too many failed attempts");
        return {"1", TooManyAttempts(wait)};
    }
    if (!CodeMatches(verifyHash, oldCode)) {
        ctx.Audit("JVS CVC", 0, "wrong current verify code");
        return refuse("The current verify code is not correct.");
    }
    // From here on the current code is proven, so a refusal of the new code does not count as a
    // failed attempt.
    FGuard.Succeeded(place, lookup, ctx.Now());
    if (newCode != confirm)
        return refuse("The confirmation code does not match.");
    if (newCode == oldCode)
        return refuse("The new code is the same as the current one.");
    if (std::string problem = VerifyCodeRuleProblem(newCode); !problem.empty())
        return refuse(problem);
    // The access code is stored only as a hash, so the new code is checked against that hash
    // instead of being compared as text.
    if (CodeMatches(accessHash, newCode))
        return refuse("The verify code may not be the same as the access code.");
    {
        // Newest first. After changes made here from C1 up to C7, C7 is current, C2 to C6 are
        // tested and C1 may be used again.
        TStatement history = db.Prepare(
            "SELECT verify_hash FROM verify_history WHERE user_id = ? ORDER BY rowid DESC LIMIT ?");
        history.Bind(1, userId).Bind(2, kVerifyHistoryDepth);
        while (history.Step()) {
            if (CodeMatches(history.Text(0), newCode))
                return refuse("This code has been used before; choose one you have not used recently.");
        }
    }

    const std::string today = IsoDate(LocalDate(ctx.Now()));
    // The replaced hash, the new hash and the audit row are committed together.
    TTransaction tx(db);
    TStatement keep = db.Prepare("INSERT INTO verify_history(user_id, verify_hash, changed) VALUES(?, ?, ?)");
    keep.Bind(1, userId).Bind(2, verifyHash).Bind(3, today);
    keep.Run();
    TStatement update =
        db.Prepare("UPDATE users SET verify_hash = ?, verify_changed = ?, verify_expired = 0 WHERE id = ?");
    update.Bind(1, HashCode(newCode, Cost())).Bind(2, today).Bind(3, userId);
    update.Run();
    ctx.Audit("JVS CVC", 0, "verify code changed");
    tx.Commit();

    // Done after the commit, so a failed write leaves the user pending. A session already signed
    // on keeps its division and contexts.
    if (session.UserId == 0) {
        // The expired code is replaced: the sign-on is now complete.
        session.UserId = userId;
        session.PendingUserId = 0;
        session.Division = DefaultDivision(db, userId);
        session.Contexts.clear();
        LogLine("sign-on of " + name + " completed after a verify code change (session " +
                std::to_string(session.Id) + ")");
        ctx.RecordAccess("sign-on", 0, "after a verify code change");
    }
    LogLine("verify code changed for " + name);
    return {"0", ""};
}
