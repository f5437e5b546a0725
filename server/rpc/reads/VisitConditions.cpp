// The service connection text ("KDWVQE SCDIS") and which visit-related condition questions apply
// ("KDWVQE SCSEL").
#include "server/rpc/Procedure.h"
#include "server/rpc/reads/ReadGroups.h"
#include "server/rpc/reads/ReadSupport.h"
#include "server/store/Database.h"

#include <map>

using namespace reads;

namespace {

// The questions in the order of the reply, with the names a stored condition may carry.
struct TQuestion {
    const char* Name;
    const char* Alias;
};
constexpr TQuestion kQuestions[] = {
    {"SC", "SC"},   {"AO", "AO"},   {"IR", "IR"}, {"EC", "SWAC"},
    {"MST", "MST"}, {"HNC", "HNC"}, {"CV", "CV"}, {"SHAD", "SHD"},
};

// "KDWVQE SCDIS" (patient): the service connection and the rated disabilities, as shown.
std::string ServiceConnection(TRpcContext& ctx, const TRpcArgs& args) {
    const std::int64_t patient = PatientArgument(ctx, args, 0);
    TDatabase& db = ctx.Db();
    std::vector<std::string> lines;
    TStatement sc = db.Prepare("SELECT connected, percent FROM service_connection WHERE patient_id = ?");
    sc.Bind(1, patient);
    if (sc.Step() && sc.Int(0) != 0)
        lines.push_back("Service Connected: " + std::to_string(sc.Int(1)) + "%");
    else
        lines.emplace_back("Service Connected: NO");
    TStatement rated = db.Prepare(
        "SELECT name, percent, connected FROM rated_disabilities WHERE patient_id = ? ORDER BY line_no");
    rated.Bind(1, patient);
    std::vector<std::string> disabilities;
    while (rated.Step())
        disabilities.push_back("   " + OneLine(rated.Text(0)) + " (" + std::to_string(rated.Int(1)) + "% " +
                               (rated.Int(2) != 0 ? "SC" : "NSC") + ")");
    if (disabilities.empty()) {
        lines.emplace_back("Rated Disabilities: NONE STATED");
    } else {
        lines.emplace_back("Rated Disabilities:");
        lines.insert(lines.end(), disabilities.begin(), disabilities.end());
    }
    return JoinLines(lines);
}

// "KDWVQE SCSEL" (patient, encounter date, encounter location): one line of eight fields
// separated by ";", each allow "^" default ("1" true, "0" false). The questions that apply are
// kept per patient; they do not change with the date or location of the encounter. The service
// connected question applies to a service-connected patient unless a stored condition says
// otherwise.
std::string ConditionQuestions(TRpcContext& ctx, const TRpcArgs& args) {
    const std::int64_t patient = PatientArgument(ctx, args, 0);
    TDatabase& db = ctx.Db();
    std::map<std::string, std::pair<bool, bool>> stored;
    TStatement st = db.Prepare("SELECT upper(trim(condition)), applies, default_answer FROM "
                               "patient_conditions WHERE patient_id = ?");
    st.Bind(1, patient);
    while (st.Step())
        stored[st.Text(0)] = {st.Int(1) != 0, st.Int(2) != 0};
    if (!stored.count("SC")) {
        TStatement sc = db.Prepare("SELECT connected FROM service_connection WHERE patient_id = ?");
        sc.Bind(1, patient);
        if (sc.Step() && sc.Int(0) != 0)
            stored["SC"] = {true, false};
    }
    std::string line;
    for (const TQuestion& q : kQuestions) {
        auto it = stored.find(q.Name);
        if (it == stored.end())
            it = stored.find(q.Alias);
        const bool applies = it != stored.end() && it->second.first;
        const bool yes = applies && it->second.second;
        if (!line.empty())
            line += ";";
        line += std::string(applies ? "1" : "0") + "^" + (yes ? "1" : "0");
    }
    return line;
}

} // namespace

void RegisterVisitConditionProcedures(TProcedureTable& table) {
    table.Add("KDWVQE SCDIS", &ServiceConnection, TAccess::ApplicationContext);
    table.Add("KDWVQE SCSEL", &ConditionQuestions, TAccess::ApplicationContext);
}
