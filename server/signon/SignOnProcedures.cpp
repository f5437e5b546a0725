// The sign-on procedures (JVS namespace).
#include "server/Settings.h"
#include "server/rpc/Procedure.h"
#include "server/rpc/core/CoreProcedures.h"
#include "server/signon/SignOnService.h"
#include "server/store/Database.h"

#include <sstream>

namespace {

// Shown when the intro_text setting reads as empty.
const char* const kDefaultIntro[] = {
    "Welcome to the Tavrel clinical server.",
    "",
    "This system holds patients' health information. Use it only for the care of the patients you",
    "are treating; every sign-on and every change of a record is logged.",
};

std::vector<std::string> IntroLines(TDatabase& db) {
    const std::string text = db.QueryText("SELECT value FROM settings WHERE key = 'intro_text'");
    std::vector<std::string> lines;
    if (text.empty()) {
        for (const char* line : kDefaultIntro)
            lines.emplace_back(line);
        return lines;
    }
    std::istringstream in(text);
    // getline splits at line feeds only, so text saved with CR LF endings would keep a carriage
    // return on each line. Blank lines inside the text are kept.
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The reply is read by position: the empty fourth line holds its place, and the sixth is "1" once
// the session has a signed-on user. It may be called before sign-on, when UserId is 0.
std::string SignOnSetup(TRpcContext& ctx, const TRpcArgs&) {
    const TServerSettings& s = ctx.Settings();
    return JoinLines({s.ServerName, s.Volume, s.Uci, "", "5", ctx.UserId() != 0 ? "1" : "0", s.DomainName,
                      s.ProductionAccount ? "1" : "0"});
}

std::string IntroMessage(TRpcContext& ctx, const TRpcArgs&) {
    return JoinLines(IntroLines(ctx.Db()));
}

// Answers a count line followed by one id^name^station^default record per division, for instance
// "2", "7^North^500^1", "9^South^501^0". The client can thus tell how many records to read, and
// the lone "0" means that no choice is needed.
std::string DivisionGet(TRpcContext& ctx, const TRpcArgs&) {
    TStatement st =
        ctx.Db().Prepare("SELECT d.id, d.name, d.station, u.is_default FROM user_divisions u "
                         "JOIN divisions d ON d.id = u.division_id WHERE u.user_id = ? ORDER BY d.name");
    st.Bind(1, ctx.UserId());
    std::vector<std::string> records;
    while (st.Step())
        records.push_back(std::to_string(st.Int(0)) + "^" + st.Text(1) + "^" + st.Text(2) + "^" +
                          (st.Int(3) != 0 ? "1" : "0"));
    // A user of one division has nothing to choose: the sign-on already placed him there.
    if (records.size() <= 1)
        return "0";
    std::vector<std::string> lines{std::to_string(records.size())};
    lines.insert(lines.end(), records.begin(), records.end());
    return JoinLines(lines);
}

// The join through user_divisions limits the choice to the user's own divisions. Anything else
// answers "0" and leaves the session's division as it was.
std::string DivisionSet(TRpcContext& ctx, const TRpcArgs& args) {
    std::string wanted = args.Literal(0);
    // The division window sends the station number; a leading "`" marks an internal number.
    const bool byId = !wanted.empty() && wanted.front() == '`';
    if (byId)
        wanted.erase(0, 1);
    TStatement st =
        ctx.Db().Prepare("SELECT d.station FROM user_divisions u JOIN divisions d ON d.id = u.division_id "
                         "WHERE u.user_id = ? AND (d.station = ? OR CAST(d.id AS TEXT) = ?)");
    // Only one placeholder receives the text: "500" binds as a station, "`12" as the internal
    // number 12. This keeps a station called 12 from being taken for the division with id 12.
    st.Bind(1, ctx.UserId()).Bind(2, byId ? std::string() : wanted).Bind(3, byId ? wanted : std::string());
    if (!st.Step())
        return "0";
    // The session stores the station even when the division was picked by internal number, because
    // UserInfo looks it up by station.
    ctx.Session().Division = st.Text(0);
    return "1";
}

// Answers nine lines by position. The fourth is the division as id^name^station and stays empty
// when the session has none or its station is no longer in the table, so the lines after it do not
// shift.
std::string UserInfo(TRpcContext& ctx, const TRpcArgs&) {
    TStatement st = ctx.Db().Prepare("SELECT id, name, standard_name, title, service_section, language, "
                                     "dtime, vpid FROM users WHERE id = ?");
    st.Bind(1, ctx.UserId());
    // The user's row can be deleted while the session is still open.
    if (!st.Step())
        throw ERpcRefused("The signed-on user no longer exists.");
    std::string division;
    if (!ctx.Division().empty()) {
        TStatement d = ctx.Db().Prepare("SELECT id, name, station FROM divisions WHERE station = ?");
        d.Bind(1, ctx.Division());
        if (d.Step())
            division = std::to_string(d.Int(0)) + "^" + d.Text(1) + "^" + d.Text(2);
    }
    return JoinLines({std::to_string(st.Int(0)), st.Text(1), st.Text(2), division, st.Text(3), st.Text(4),
                      st.Text(5), std::to_string(st.Int(6)), st.Text(7)});
}

} // namespace

// The lambdas hold the service by reference, so it must outlive the table. The access level given
// with each entry states in which sign-on state the procedure may be called.
void RegisterSignOnProcedures(TProcedureTable& table, TSignOnService& service) {
    table.Add("JVS SIGNON SETUP", &SignOnSetup, TAccess::Anyone);
    table.Add("JVS INTRO MSG", &IntroMessage, TAccess::Anyone);
    table.Add(
        "JVS AV CODE",
        [&service](TRpcContext& ctx, const TRpcArgs& args) {
            return JoinLines(service.CheckCodes(ctx, args.Literal(0)));
        },
        TAccess::NotSignedOn);
    table.Add(
        "JVS AV HELP", [](TRpcContext&, const TRpcArgs&) { return VerifyCodeRulesText(); }, TAccess::Anyone);
    // Open to anyone because a user with an expired verify code has no UserId yet, only a
    // PendingUserId. ChangeVerify itself refuses a session that has neither.
    table.Add(
        "JVS CVC",
        [&service](TRpcContext& ctx, const TRpcArgs& args) {
            return JoinLines(service.ChangeVerify(ctx, args.Literal(0)));
        },
        TAccess::Anyone);
    table.Add(
        "JVS ESSO VALIDATE",
        [&service](TRpcContext& ctx, const TRpcArgs& args) {
            return JoinLines(service.Tokens().Validate(ctx, args));
        },
        TAccess::NotSignedOn);
    table.Add(
        "JVS IAM BIND USER",
        [&service](TRpcContext& ctx, const TRpcArgs& args) { return service.Tokens().Bind(ctx, args); },
        TAccess::SignOn);
    table.Add("JVS DIVISION GET", &DivisionGet, TAccess::SignOn);
    table.Add("JVS DIVISION SET", &DivisionSet, TAccess::SignOn);
    table.Add("JVS GET USER INFO", &UserInfo, TAccess::SignOn);
}
