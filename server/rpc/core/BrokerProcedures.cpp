// Broker housekeeping (QKB namespace): application contexts, keep-alive, broker information.
#include "server/Log.h"
#include "server/Settings.h"
#include "server/rpc/Procedure.h"
#include "server/rpc/core/CoreProcedures.h"
#include "server/store/Database.h"

#include "broker/wire/Scramble.h"

namespace {

std::string CreateContext(TRpcContext& ctx, const TRpcArgs& args) {
    const std::string scrambled = args.Literal(0);
    const std::string name = scrambled.size() >= 2 ? UnscrambleText(scrambled) : std::string();
    TSessionState& session = ctx.Session();
    // The broker creates the empty context right after sign-on: it leaves no context in force.
    if (name.empty()) {
        session.Contexts.clear();
        return "1";
    }
    TStatement st = ctx.Db().Prepare("SELECT 1 FROM user_contexts WHERE user_id = ? AND context = ?");
    st.Bind(1, ctx.UserId()).Bind(2, name);
    const bool granted = st.Step();
    TStatement who = ctx.Db().Prepare("SELECT name FROM users WHERE id = ?");
    who.Bind(1, ctx.UserId());
    const std::string user = who.Step() ? who.Text(0) : std::string("The user");
    if (!granted) {
        session.Contexts.clear();
        LogLine("context " + name + " refused for " + user);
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
