#include "server/audit/AuditProcedures.h"

#include "server/audit/AuditReport.h"
#include "server/store/Database.h"

#include <charconv>
#include <sstream>

namespace {

constexpr char kProgrammerKey[] = "JVPROGMODE";

// "KDTVX AUDIT" (patient, user, from, to): the audit rows, oldest first, one line each as --audit
// prints them; an empty argument does not filter. Only a holder of the programmer key may read
// it, since it names every patient looked at. A bad filter is refused with the reason.
std::string AuditRows(TRpcContext& ctx, const TRpcArgs& args) {
    TStatement key = ctx.Db().Prepare("SELECT 1 FROM user_keys WHERE user_id = ? AND key = ?");
    key.Bind(1, ctx.UserId()).Bind(2, kProgrammerKey);
    if (!key.Step())
        throw ERpcRefused("Reading the audit requires the security key " + std::string(kProgrammerKey) + ".");
    key.Reset();
    TAuditFilter filter;
    if (const std::string patient = args.Literal(0); !patient.empty()) {
        const auto [end, ec] =
            std::from_chars(patient.data(), patient.data() + patient.size(), filter.Patient);
        if (ec != std::errc() || end != patient.data() + patient.size() || filter.Patient <= 0)
            throw ERpcRefused("The patient must be a whole number above 0.");
    }
    filter.User = args.Literal(1);
    filter.From = args.Literal(2);
    filter.To = args.Literal(3);
    for (const std::string* date : {&filter.From, &filter.To}) {
        if (!date->empty())
            if (std::string why = AuditDateProblem(*date); !why.empty())
                throw ERpcRefused("The audit dates: " + why + ".");
    }
    std::ostringstream out;
    PrintAudit(ctx.Db(), filter, out);
    std::string text = out.str();
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    std::string reply;
    for (const char c : text) {
        if (c == '\n')
            reply += "\r\n";
        else
            reply += c;
    }
    return reply;
}

} // namespace

void RegisterAuditProcedures(TProcedureTable& table) {
    table.Add("KDTVX AUDIT", &AuditRows, TAccess::SignOn);
}
