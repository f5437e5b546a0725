#pragma once
// The reference clinical server: a listener, its sessions, the procedure table and the store.
//
//     TServer server(settings);
//     server.Start();            // migrates the database, binds, starts the worker threads
//     ... server.Port() ...
//     server.Stop();             // stops accepting, lets calls in flight finish, closes sessions
//     server.Wait();
#include "server/Settings.h"
#include "server/net/MemoryBudget.h"
#include "server/net/PeerRegistry.h"
#include "server/net/SessionHost.h"
#include "server/rpc/Clock.h"
#include "server/rpc/Dispatcher.h"
#include "server/rpc/LockTable.h"
#include "server/rpc/Procedure.h"
#include "server/signon/HashQueue.h"
#include "server/signon/SignOnService.h"
#include "server/store/DatabasePool.h"

#include <asio.hpp>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class TAccessLog;
class TSession;
class TTlsContext;

class TServer final : public ISessionHost {
public:
    explicit TServer(TServerSettings settings);
    ~TServer();
    TServer(const TServer&) = delete;
    TServer& operator=(const TServer&) = delete;

    // Throws std::exception (with a message fit for the operator) when the database cannot be
    // opened or the address cannot be bound.
    void Start();
    void Stop();
    void Wait();
    // On SIGHUP: re-reads what can change while serving (the TLS certificate and key) and logs
    // it; never stops the server. The command line's settings stay as they were at the start (a restart
    // changes them), and the clinic's settings in the database are read at each call anyway.
    void Reload();

    // Reads the TLS certificate and key again for the connections that open from now on; open
    // connections keep theirs. Logs the outcome and returns false when the files are unusable (the
    // certificate in use then stays). Thread-safe; nothing to do without TLS.
    bool ReloadTlsCertificate();
    bool SpeaksTls() const { return FTls != nullptr; }

    unsigned short Port() const { return FPort; }
    // "HOST:PORT" as printed on the first line of the executable's output.
    std::string ListenText() const;

    const TServerSettings& Settings() const override { return FSettings; }
    TProcedureTable& Procedures() { return FTable; }
    TDispatcher& Dispatcher() override { return FDispatcher; }
    TClock& Clock() { return FClock; }
    TLockTable& Locks() override { return FLocks; }
    TDatabasePool& Pool() { return FPool; }
    // nullptr when the access audit is off.
    TAccessLog* AccessLog() { return FAccessLog.get(); }
    std::size_t SessionCount() const;
    // Open connections per address and in all, and the once-per-address log.
    TPeerRegistry& Peers() override { return FPeers; }
    // The memory sessions may hold for their requests.
    TMemoryBudget& RequestMemory() override { return FRequestMemory; }

    // How long to wait for the rest of a request whose counts run past its byte 4.
    std::chrono::milliseconds IncompleteGrace() const override { return FIncompleteGrace; }
    void SetIncompleteGrace(std::chrono::milliseconds grace) { FIncompleteGrace = grace; }

    // The calls that check a code, which run on the hash queue (see TSession::RunApart).
    bool RunsApart(std::string_view procedure) const override {
        return procedure == "JVS AV CODE" || procedure == "JVS CVC" || procedure == "KDTV SIGCHECK" ||
               procedure == "NTQ SIGN RECORD";
    }
    THashQueue& HashQueue() override { return FHashQueue; }
    // Where a call that checks no code runs, off the network threads (see TSession::RunApart):
    // the clinic reports on the report workers, every other call on the database workers.
    asio::thread_pool& WorkersFor(std::string_view procedure) override;
    // The cheap reads the procedure table declares (server/rpc/CheapReads), and a procedure that
    // does not exist (its refusal costs nothing).
    bool RunsOnNetworkThread(std::string_view procedure) const override {
        const TProcedureEntry* entry = FTable.Find(procedure);
        return !entry || entry->RunsOn == TRunsOn::NetworkThread;
    }
    static bool IsClinicReport(std::string_view procedure) {
        return procedure == "KDTV2 ALLGOAL" || procedure == "KDTV2 PTAPPT" || procedure == "KDTV2 NOACT" ||
               procedure == "KDTV2 POORCTL" || procedure == "KDTVX AUDIT";
    }
    int NetworkThreads() const { return static_cast<int>(FThreads.size()); }
    int DatabaseWorkers() const { return FDatabaseWorkerCount; }
    int ReportWorkers() const { return FReportWorkerCount; }

    // Called by a session as it closes.
    void Forget(std::uint64_t sessionId) override;

private:
    void Accept();
    // Starts a session for a new connection, or refuses it when there are too many.
    void Admit(asio::ip::tcp::socket socket);

    TServerSettings FSettings;
    TClock FClock;
    TLockTable FLocks;
    TDatabasePool FPool;
    TProcedureTable FTable;
    TDispatcher FDispatcher;
    std::unique_ptr<TAccessLog> FAccessLog;
    TSignOnService FSignOn;
    TPeerRegistry FPeers;
    TMemoryBudget FRequestMemory;
    std::unique_ptr<TTlsContext> FTls; // null: the plain protocol
    // The listener, the accept retry and the shutdown deadline, on a thread of their own.
    asio::io_context FIo;
    // One per network thread, run by that thread alone, each serving the sessions given to it:
    // a session's bytes, its cheap reads and its replies stay on one thread, so no call wakes
    // another network thread to run it.
    std::vector<std::unique_ptr<asio::io_context>> FNetworkIo;
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> FNetworkWork;
    std::size_t FNextNetworkIo = 0; // on the listener's thread only
    THashQueue FHashQueue;
    std::unique_ptr<asio::thread_pool> FDatabaseWorkers;
    std::unique_ptr<asio::thread_pool> FReportWorkers;
    int FDatabaseWorkerCount = 0;
    int FReportWorkerCount = 0;
    asio::ip::tcp::acceptor FAcceptor;
    asio::steady_timer FAcceptRetry;
    // The shutdown deadline; armed and cancelled only on its strand.
    asio::strand<asio::io_context::executor_type> FStopStrand;
    asio::steady_timer FShutdownDeadline;
    std::vector<std::thread> FThreads; // the network threads
    std::thread FListenThread;
    // Keeps the listener's loop running after the listener has closed, for the shutdown deadline,
    // until the network threads have ended.
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> FListenWork;
    mutable std::mutex FMutex;
    std::map<std::uint64_t, std::weak_ptr<TSession>> FSessions;
    std::uint64_t FNextSession = 1;
    unsigned short FPort = 0;
    bool FStarted = false;
    bool FStopping = false;
    std::chrono::milliseconds FIncompleteGrace{2000};
};
