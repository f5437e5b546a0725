#pragma once
// The contract between the session layer and every remote procedure handler.
//
// A handler receives the session's context and the parsed arguments and returns the reply text:
// lines joined by "\r\n", the last line without a terminator. It refuses a call by throwing
// ERpcRefused(text); the client then receives the error marker (byte 24) followed by the text.
//
// Each group of procedures has one registration function that adds its handlers to the table:
//
//     void RegisterReadProcedures(TProcedureTable& table) {
//         table.Add("KDTV1 FLOWTT", &FlowsheetHandler, TAccess::ApplicationContext);
//         table.AddWrite("KDTV2 REMIND", &RemindHandler, LockOfArgument(0));
//     }
//
// A write runs inside one database transaction that the framework opens before the handler and
// commits after it returns (rolled back when the handler throws); the framework also writes an
// audit row for it unless the handler wrote its own with ctx.Audit(). Every write names the patient
// whose record lock it needs (or says why it needs none), and the framework refuses the call before
// the handler runs when this session does not hold that lock.
#include "broker/wire/Arguments.h"
#include "server/rpc/Clock.h"
#include "server/store/WriteBudget.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class TAccessLog;
class TDatabase;
class TLockTable;
struct TServerSettings;

// A refusal that travels back to the client as an error reply (byte 24 + text).
class ERpcRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A refusal that is not logged as it happens: one of a flood its handler counts and reports
// once in a while (a locked user's signature checks).
class ERpcRefusedQuietly : public ERpcRefused {
public:
    using ERpcRefused::ERpcRefused;
};

// Who may call a procedure.
enum class TAccess {
    Anyone,            // also before sign-on (handshake helpers, sign-on setup, intro text)
    NotSignedOn,       // the sign-on itself: a connection keeps the user who signed on until it ends
    SignOn,            // a signed-on user
    ApplicationContext // a signed-on user who created "KDTV ANTICOAGULATION CONTEXT" on this session
};

// Whether a procedure changes stored data (and so runs in a transaction with an audit row).
enum class TWrite : bool { No = false, Yes = true };

// Where a write finds the patient whose record lock it needs. An enrolled patient's record is
// changed only by the session holding its lock, and only while the user who took the lock is the
// one signed on; a patient not yet enrolled has no lock to hold.
struct TRecordLock {
    enum class TWhere { Nowhere, Argument, ListItem };
    TWhere Where = TWhere::Nowhere;
    std::size_t Argument = 0; // the argument holding the patient identifier
    std::string Subscript;    // ListItem: the subscript of that list argument holding it
    std::string Reason;       // Nowhere: why the write needs no lock
};

// The patient identifier is the literal argument `argument`.
TRecordLock LockOfArgument(std::size_t argument);
// The patient identifier is the value at `subscript` of the list argument `argument`.
TRecordLock LockOfListItem(std::size_t argument, std::string subscript);
// The write changes no patient record that a lock guards; `reason` says why.
TRecordLock NoLockBecause(std::string reason);

// The parsed arguments of one call, indexed from 0.
class TRpcArgs {
public:
    TRpcArgs() = default;
    explicit TRpcArgs(std::vector<TWireArgument> args) : FArgs(std::move(args)) {}

    std::size_t Count() const { return FArgs.size(); }
    // The value of a literal, reference or stream argument; empty when the argument is absent
    // or is a list.
    std::string Literal(std::size_t i) const;
    // The entries of a list or global argument in the order they were sent, the stand-in byte 1
    // read back as an empty value; empty when the argument is absent or not a list.
    std::vector<TWireEntry> List(std::size_t i) const;
    // The value stored under one subscript of a list argument (exact match), if present.
    std::optional<std::string> ListValue(std::size_t i, std::string_view subscript) const;
    bool IsList(std::size_t i) const;
    // The argument as it was sent; nullptr when absent.
    const TWireArgument* Raw(std::size_t i) const { return i < FArgs.size() ? &FArgs[i] : nullptr; }

private:
    std::vector<TWireArgument> FArgs;
};

// What the server knows about one connection. Owned by the session; handlers of the sign-on and
// broker groups change it, every other handler only reads it through TRpcContext.
struct TSessionState {
    std::uint64_t Id = 0;
    std::string Peer;               // the client's address as "host:port"
    std::int64_t UserId = 0;        // the user's internal number once signed on, else 0
    std::int64_t PendingUserId = 0; // codes accepted but the verify code must be changed first
    std::string Division;           // station number of the chosen division
    std::set<std::string> Contexts; // application contexts created on this connection
    std::string ClientName;         // from the handshake
    // The identity of a genuine token this connection presented that no user was bound to yet:
    // the user who then signs on here with codes may bind it ("JVS IAM BIND USER").
    std::string TokenSecId;
    std::string TokenUpn;
    // Protocol faults of this connection (requests that do not parse, unknown procedures,
    // calls before the handshake or sign-on): only the first is logged, the count when it closes.
    std::uint64_t Faults = 0;
    // When this connection last made a call (the server clock's count), for those who ask whether
    // its client is still there: a running client calls at least every keep-alive interval.
    std::shared_ptr<std::atomic<std::int64_t>> LastCall = std::make_shared<std::atomic<std::int64_t>>(0);
    // How fast this connection may write (TServerSettings::SessionWritesPerMinute).
    TWriteBudget Writes;
};

// The handler's view of the server: database, clock, user, audit.
class TRpcContext {
public:
    TRpcContext(TDatabase& db, TSessionState& session, const TClock& clock, TLockTable& locks,
                const TServerSettings& settings)
        : FDb(db), FSession(session), FClock(clock), FLocks(locks), FSettings(settings) {}

    TDatabase& Db() { return FDb; }
    // The signed-on user's internal number, 0 before sign-on.
    std::int64_t UserId() const { return FSession.UserId; }
    const std::string& Division() const { return FSession.Division; }
    std::uint64_t SessionId() const { return FSession.Id; }
    const std::string& PeerAddress() const { return FSession.Peer; }
    TTimePoint Now() const { return FClock.Now(); }
    const TClock& Clock() const { return FClock; }
    // Whether this session holds the record lock of the patient.
    bool HoldsLock(std::int64_t patient) const;
    const TServerSettings& Settings() const { return FSettings; }

    // One audit row: who (user, session), when, which procedure, which patient (0 for none), what,
    // and the user whose record lock of the patient this session holds.
    void Audit(std::string_view procedure, std::int64_t patient, std::string_view detail);
    bool Audited() const { return FAudited; }
    // A write whose outcome is counted and audited elsewhere now and then (a refusal of a flood)
    // leaves no audit row of its own.
    void AuditedElsewhere() { FAudited = true; }

    // One access row (a look at a patient's data, or a sign-on event) in the access audit; kept
    // apart from the writes' rows and never counted against the session's writes.
    void RecordAccess(std::string_view event, std::int64_t patient, std::string_view detail);
    void SetAccessLog(TAccessLog* log) { FAccessLog = log; }

    // For the sign-on, broker and lock handlers of the core.
    TSessionState& Session() { return FSession; }
    TLockTable& Locks() { return FLocks; }

private:
    TDatabase& FDb;
    TSessionState& FSession;
    const TClock& FClock;
    TLockTable& FLocks;
    const TServerSettings& FSettings;
    bool FAudited = false;
    TAccessLog* FAccessLog = nullptr;
};

using TProcedure = std::function<std::string(TRpcContext&, const TRpcArgs&)>;

// Where a call runs. Most run on a worker, off the network threads; a cheap read (a few indexed
// rows of one patient, user or clinic, no write, no scan, no work that grows with what the client
// sends) runs on the network thread that read its request, which saves the two thread hand-offs
// that cost several times the read itself.
enum class TRunsOn { Worker, NetworkThread };

// What patient data a read returns, for the access row the framework writes once it has answered:
// one patient (named by an argument) or the clinic (a report that lists patients). A read whose
// patient only the handler finds records its own row with ctx.RecordAccess (NamedByHandler).
struct TPatientRead {
    enum class TWhat { Nothing, PatientOfArgument, NamedByHandler, Clinic };
    TWhat What = TWhat::Nothing;
    std::size_t Argument = 0; // PatientOfArgument: the argument whose first piece is the patient
};

struct TProcedureEntry {
    std::string Name;
    TProcedure Handler;
    TAccess Access = TAccess::ApplicationContext;
    TWrite Write = TWrite::No;
    TRecordLock Lock; // for a write
    TRunsOn RunsOn = TRunsOn::Worker;
    TPatientRead Reads;
};

// Procedure names are matched exactly (they are upper case on the wire).
class TProcedureTable {
public:
    // Adding a name twice replaces the earlier handler.
    void Add(std::string name, TProcedure handler, TAccess access = TAccess::ApplicationContext);
    // A procedure that changes stored data, with the record lock it needs.
    void AddWrite(std::string name, TProcedure handler, TRecordLock lock,
                  TAccess access = TAccess::ApplicationContext);
    // Declares a registered read cheap enough to run on the network thread (see TRunsOn); a
    // write, or a name not registered, is refused with std::logic_error.
    void RunOnNetworkThread(std::string_view name);
    // Declares the patient data a registered read returns; a write, or a name not registered, is
    // refused with std::logic_error.
    void DeclarePatientRead(std::string_view name, TPatientRead what);
    const TProcedureEntry* Find(std::string_view name) const;
    std::vector<std::string> Names() const;

private:
    std::map<std::string, TProcedureEntry, std::less<>> FEntries;
};

// Joins reply lines with "\r\n" (no terminator after the last line).
std::string JoinLines(const std::vector<std::string>& lines);

// The name of the application context that grants the procedures of the anticoagulation package.
inline constexpr std::string_view kApplicationContext = "KDTV ANTICOAGULATION CONTEXT";
