/*
 * Gives handlers their arguments and session, and keeps the table that says how each procedure is
 * run. Add or AddWrite must create an entry before RunOnNetworkThread or DeclarePatientRead can
 * adjust it, and a declaration that does not fit throws std::logic_error. During a call the
 * dispatcher follows the entry found here, while TRpcContext writes audit and access rows stamped
 * with the session's user, number and peer. The argument readers answer an absent or wrongly typed
 * argument with an empty result.
 */
#include "server/rpc/Procedure.h"

#include "server/audit/AccessLog.h"
#include "server/rpc/Dates.h"
#include "server/rpc/LockTable.h"
#include "server/store/Database.h"

std::string TRpcArgs::Literal(std::size_t i) const {
    if (i >= FArgs.size())
        return {};
    const TWireArgument& arg = FArgs[i];
    if (arg.PType == TParamType::list || arg.PType == TParamType::global)
        return {};
    return arg.Value;
}

bool TRpcArgs::IsList(std::size_t i) const {
    return i < FArgs.size() && (FArgs[i].PType == TParamType::list || FArgs[i].PType == TParamType::global);
}

std::vector<TWireEntry> TRpcArgs::List(std::size_t i) const {
    if (!IsList(i))
        return {};
    std::vector<TWireEntry> entries = FArgs[i].Entries;
    for (TWireEntry& entry : entries) {
        if (entry.Value.size() == 1 && entry.Value[0] == kEmptyListValue)
            entry.Value.clear();
    }
    return entries;
}

// Nothing means the subscript was not sent; an empty string means it was sent without a value. If
// a subscript occurs twice, the first one counts.
std::optional<std::string> TRpcArgs::ListValue(std::size_t i, std::string_view subscript) const {
    if (!IsList(i))
        return std::nullopt;
    for (const TWireEntry& entry : FArgs[i].Entries) {
        if (entry.Subscript == subscript) {
            if (entry.Value.size() == 1 && entry.Value[0] == kEmptyListValue)
                return std::string();
            return entry.Value;
        }
    }
    return std::nullopt;
}

// Compares sessions, not users: the same user on a second connection does not hold the lock.
bool TRpcContext::HoldsLock(std::int64_t patient) const {
    return FLocks.HeldBy(patient, FSession.Id);
}

// Inserts through the call's own connection, so within a write the row is committed or rolled back
// with the change it describes.
void TRpcContext::Audit(std::string_view procedure, std::int64_t patient, std::string_view detail) {
    TStatement st =
        FDb.Prepare("INSERT INTO audit(at, user_id, session_id, peer, procedure, patient_id, detail, "
                    "lock_user_id) VALUES(?, ?, ?, ?, ?, ?, ?, ?)");
    st.Bind(1, AuditTime(Now()));
    // User 0, before sign-on, is stored as null, as is patient 0 below.
    if (FSession.UserId != 0)
        st.Bind(2, FSession.UserId);
    else
        st.BindNull(2);
    st.Bind(3, static_cast<std::int64_t>(FSession.Id));
    st.Bind(4, FSession.Peer);
    st.Bind(5, procedure);
    if (patient != 0)
        st.Bind(6, patient);
    else
        st.BindNull(6);
    st.Bind(7, detail);
    // Whom the record lock this session holds was granted to: the writer himself, since a
    // connection keeps one user; empty when the session holds no lock of the patient.
    const auto holder = patient != 0 ? FLocks.Holder(patient) : std::nullopt;
    if (holder && holder->SessionId == FSession.Id)
        st.Bind(8, holder->UserId);
    else
        st.BindNull(8);
    st.Run();
    // Set only after the insert has succeeded; it keeps the dispatcher from adding its general
    // row.
    FAudited = true;
}

// Leaves FAudited alone, so an access row never stands in for the audit row of a write. Without an
// access log it does nothing.
void TRpcContext::RecordAccess(std::string_view event, std::int64_t patient, std::string_view detail) {
    if (!FAccessLog)
        return;
    FAccessLog->Record(TAccessRow{AuditTime(Now()), FSession.UserId, FSession.Id, FSession.Peer,
                                  std::string(event), patient, std::string(detail)});
}

void TProcedureTable::Add(std::string name, TProcedure handler, TAccess access) {
    TProcedureEntry entry{name, std::move(handler), access, TWrite::No, {}, TRunsOn::Worker, {}};
    // Replaces the whole entry, so adding a name again also resets its RunsOn and Reads; those
    // declarations must follow the last Add.
    FEntries.insert_or_assign(std::move(name), std::move(entry));
}

void TProcedureTable::AddWrite(std::string name, TProcedure handler, TRecordLock lock, TAccess access) {
    // A write that needs no lock must say why, so the table reads as the list of what guards what.
    if (lock.Where == TRecordLock::TWhere::Nowhere && lock.Reason.empty())
        throw std::logic_error("the write " + name +
                               " declares neither its record lock nor why it needs none");
    TProcedureEntry entry{name, std::move(handler), access, TWrite::Yes, std::move(lock), TRunsOn::Worker,
                          {}};
    FEntries.insert_or_assign(std::move(name), std::move(entry));
}

TRecordLock LockOfArgument(std::size_t argument) {
    return TRecordLock{TRecordLock::TWhere::Argument, argument, {}, {}};
}

TRecordLock LockOfListItem(std::size_t argument, std::string subscript) {
    return TRecordLock{TRecordLock::TWhere::ListItem, argument, std::move(subscript), {}};
}

// The reason must not be empty, or AddWrite throws.
TRecordLock NoLockBecause(std::string reason) {
    return TRecordLock{TRecordLock::TWhere::Nowhere, 0, {}, std::move(reason)};
}

void TProcedureTable::RunOnNetworkThread(std::string_view name) {
    const auto it = FEntries.find(name);
    if (it == FEntries.end())
        throw std::logic_error("no procedure " + std::string(name) + " to run on the network thread");
    // Together with the Worker value set in AddWrite, this keeps each write off the network
    // threads.
    if (it->second.Write == TWrite::Yes)
        throw std::logic_error("the write " + std::string(name) + " cannot run on the network thread");
    it->second.RunsOn = TRunsOn::NetworkThread;
}

void TProcedureTable::DeclarePatientRead(std::string_view name, TPatientRead what) {
    const auto it = FEntries.find(name);
    if (it == FEntries.end())
        throw std::logic_error("no procedure " + std::string(name) + " to declare as a patient read");
    // The dispatcher looks at Reads only for calls that are not writes, so on a write the
    // declaration would have no effect.
    if (it->second.Write == TWrite::Yes)
        throw std::logic_error("the write " + std::string(name) + " is audited as a write, not as a read");
    it->second.Reads = what;
}

// The pointer stays valid while other names are added, since map nodes do not move; adding the
// same name again changes the entry behind it.
const TProcedureEntry* TProcedureTable::Find(std::string_view name) const {
    auto it = FEntries.find(name);
    return it == FEntries.end() ? nullptr : &it->second;
}

std::vector<std::string> TProcedureTable::Names() const {
    std::vector<std::string> names;
    for (const auto& [name, entry] : FEntries)
        names.push_back(name);
    return names;
}

// No lines and one empty line both give an empty string, so the reader of the reply cannot tell
// them apart.
std::string JoinLines(const std::vector<std::string>& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            out += "\r\n";
        out += lines[i];
    }
    return out;
}
