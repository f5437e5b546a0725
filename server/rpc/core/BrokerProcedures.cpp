// Broker housekeeping (QKB namespace): application contexts, keep-alive, broker information.
#include "server/Log.h"
#include "server/Settings.h"
#include "server/rpc/Procedure.h"
#include "server/rpc/core/CoreProcedures.h"
#include "server/store/Database.h"

#include "broker/wire/Scramble.h"

namespace {

// A scrambled text is a row marker, the text, and a different row marker (codes 32 to 51).
bool IsScrambled(std::string_view text) {
    if (text.size() < 2)
        return false;
    const int source = static_cast<unsigned char>(text.front()) - 32;
    const int target = static_cast<unsigned char>(text.back()) - 32;
    return source >= 0 && source < kScrambleRows && target >= 0 && target < kScrambleRows && source != target;
}

std::string UserName(TRpcContext& ctx) {
    TStatement who = ctx.Db().Prepare("SELECT name FROM users WHERE id = ?");
    who.Bind(1, ctx.UserId());
    return who.Step() ? who.Text(0) : std::string("The user");
}

std::string CreateContext(TRpcContext& ctx, const TRpcArgs& args) {
    const std::string scrambled = args.Literal(0);
    TSessionState& session = ctx.Session();
    // A name that is not a scrambled text unscrambles to nothing; it must not pass for the empty
    // context and be answered as granted.
    if (!IsScrambled(scrambled)) {
        session.Contexts.clear();
        const std::string user = UserName(ctx);
        LogLine(TLogPriority::Warning, "context refused for " + user + ": the name is not a scrambled text");
        throw ERpcRefused("The user " + user +
                          " does not have access to option (the context name cannot be read)");
    }
    const std::string name = UnscrambleText(scrambled);
    // The broker creates the empty context right after sign-on: it leaves no context in force.
    if (name.empty()) {
        session.Contexts.clear();
        return "1";
    }
    TStatement st = ctx.Db().Prepare("SELECT 1 FROM user_contexts WHERE user_id = ? AND context = ?");
    st.Bind(1, ctx.UserId()).Bind(2, name);
    const bool granted = st.Step();
    st.Reset();
    if (!granted) {
        session.Contexts.clear();
        const std::string user = UserName(ctx);
        LogLine(TLogPriority::Warning, "context " + LogValue(name) + " refused for " + user);
        throw ERpcRefused("The user " + user + " does not have access to option " + name);
    }
    session.Contexts = {name};
    return "1";
}

std::string BrokerInfo(TRpcContext& ctx, const TRpcArgs&) {
    return std::to_string(ctx.Settings().BrokerTimeoutSeconds);
}

} // namespace

void RegisterBrokerProcedures(TProcedureTable& table) {
    table.Add("QKB CREATE CONTEXT", &CreateContext, TAccess::SignOn);
    table.Add(
        "QKB IM HERE", [](TRpcContext&, const TRpcArgs&) { return std::string("1"); }, TAccess::Anyone);
    table.Add("QKB GET BROKER INFO", &BrokerInfo, TAccess::SignOn);
}
