#include "server/Server.h"

#include "server/Log.h"
#include "server/audit/AccessLog.h"
#include "server/audit/AuditProcedures.h"
#include "server/net/ListenPolicy.h"
#include "server/net/PeerAddress.h"
#include "server/net/Refusal.h"
#include "server/net/Session.h"
#include "server/net/TlsContext.h"
#include "server/rpc/CheapReads.h"
#include "server/rpc/PatientReads.h"
#include "server/rpc/core/CoreProcedures.h"
#include "server/rpc/reads/Reads.h"
#include "server/rpc/writes/Writes.h"
#include "server/store/Schema.h"

#include <algorithm>
#include <random>
#include <stdexcept>

namespace {

// The places connections that have not signed on may take: all but those kept for signed-on
// sessions, so strangers that connect and wait cannot take every place.
std::size_t MaxNotSignedOn(const TServerSettings& settings) {
    const std::size_t kept = settings.ConnectionsKeptForSignedOn > 0 ? settings.ConnectionsKeptForSignedOn
                                                                     : settings.MaxConnections / 4;
    return settings.MaxConnections - std::min(kept, settings.MaxConnections - 1);
}

// Session numbers are the start's number above 32 bits and a count within the start below, so a
// session of this start never shares its number with one of an earlier start in the audit.
// A database the server may only read (its reads still answer) keeps no count: the start then
// takes a random number above every count a clinic reaches.
std::uint64_t FirstSessionOfThisStart(TDatabase& db) {
    std::uint64_t starts = 0;
    try {
        TTransaction tx(db);
        db.Exec("UPDATE server_starts SET starts = starts + 1");
        starts = static_cast<std::uint64_t>(db.QueryInt("SELECT starts FROM server_starts", 0, 1));
        tx.Commit();
    } catch (const EDatabaseError& e) {
        starts = (1u << 30) + (std::random_device()() & ((1u << 30) - 1));
        LogLine(TLogPriority::Warning, std::string("the count of starts could not be kept: ") +
                                           LogValue(e.what(), kLogLineLimit / 4));
    }
    return (starts << 32) + 1;
}

} // namespace

TServer::TServer(TServerSettings settings)
    : FSettings(std::move(settings)), FPool(FSettings.DatabasePath),
      FDispatcher(FTable, FPool, FLocks, FClock, FSettings), FSignOn(FSettings),
      FPeers(FSettings.MaxConnections, FSettings.MaxConnectionsPerAddress),
      FRequestMemory(FSettings.MaxRequestMemory),
      FHashQueue(FSettings.HashThreads, FSettings.HashQueueLimit, FSettings.HashQueuePerSource),
      FAcceptor(FIo), FAcceptRetry(FIo), FStopStrand(asio::make_strand(FIo)), FShutdownDeadline(FStopStrand) {
    SetLogEnabled(FSettings.Log);
    FPeers.SetMaxNotSignedOn(MaxNotSignedOn(FSettings));
    RegisterSignOnProcedures(FTable, FSignOn);
    RegisterBrokerProcedures(FTable);
    RegisterStartupProcedures(FTable);
    RegisterLockProcedures(FTable);
    RegisterReadProcedures(FTable);
    RegisterWriteProcedures(FTable, FSignOn.Signatures());
    RegisterAuditProcedures(FTable);
    DeclareCheapReads(FTable);
    DeclarePatientReads(FTable);
}

TServer::~TServer() {
    Stop();
    Wait();
}

void TServer::Start() {
    if (FStarted)
        return;
    RefuseUnsafeListening(FSettings);
    if (!FSettings.TlsCertificateFile.empty())
        FTls = std::make_unique<TTlsContext>(FSettings.TlsCertificateFile, FSettings.TlsKeyFile);
    RefuseNewerSchemaUnchanged(FSettings.DatabasePath);
    FPool.LimitLog(FSettings.MaxLogBytes);
    FPool.StartCheckpoints();
    FPool.SyncInGroups();
    {
        auto db = FPool.Acquire();
        MigrateSchema(*db);
        FSignOn.Prepare(*db);
        FNextSession = FirstSessionOfThisStart(*db);
    }
    if (FSettings.AccessAudit) {
        FAccessLog = std::make_unique<TAccessLog>(FPool, FSettings.DatabasePath + "-access");
        FAccessLog->Start();
        if (FAccessLog->Recovered() > 0)
            LogLine(std::to_string(FAccessLog->Recovered()) +
                    " access audit rows of the last run put in from the spool");
        FDispatcher.SetAccessLog(FAccessLog.get());
    }

    asio::ip::tcp::endpoint endpoint(asio::ip::make_address(FSettings.ListenAddress), FSettings.Port);
    FAcceptor.open(endpoint.protocol());
    FAcceptor.set_option(asio::ip::tcp::acceptor::reuse_address(true));
    if (endpoint.protocol() == asio::ip::tcp::v6())
        FAcceptor.set_option(asio::ip::v6_only(false)); // dual-stack: IPv4 clients arrive mapped
    FAcceptor.bind(endpoint);
    FAcceptor.listen(asio::socket_base::max_listen_connections);
    FPort = FAcceptor.local_endpoint().port();
    FStarted = true;

    // Thread counts, from the server bench (bench/server) on 15 cores with the generated clinic of
    // 50,000 patients, each session replaying a start-up of its own patient:
    // - database workers: fewer than the cores. A worker that finds the queue empty sleeps, and
    //   waking it costs more than most calls; with many workers most calls wake one, and the
    //   server's CPU per call doubled. 2, 3, 4, 6, 8 and 16 workers carried 27-29, 32-36, 31-43,
    //   30-36, 23-29 and 17-20 thousand calls/s at 16 sessions, and at 256 sessions 33-40, 44-56,
    //   63-71, 76-86, 88-92 and 47-55 thousand (p99 9-12 ms at 6 and 8, 13-15 at 16, 14 at 4, 27
    //   at 2). Two fifths of the cores, 4 to 8: 6 here, 4 on small machines;
    // - network threads read, parse and write bytes and run the cheap reads (rpc/CheapReads), each
    //   with an event loop of its own: 3 and 6 of them carried 52 and 63 thousand calls/s at 16
    //   sessions, 47 and 62 thousand at 256 (p99 18 and 14 ms), on 5,000 patients with the machine
    //   shared. Two fifths of the cores, 2 to 8;
    // - report workers: a quarter of the cores (at least one), in a pool of their own, so a burst
    //   of clinic reports waits in its own queue and never holds more than that share of the
    //   machine (15 reports at once left a probe call's p99 at 5-7 ms, was 15 s).
    const int cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    const int networkThreads = FSettings.Threads > 0 ? FSettings.Threads : std::clamp(cores * 2 / 5, 2, 8);
    FDatabaseWorkerCount =
        FSettings.DatabaseWorkers > 0 ? FSettings.DatabaseWorkers : std::clamp(cores * 2 / 5, 4, 8);
    FReportWorkerCount = FSettings.ReportWorkers > 0 ? FSettings.ReportWorkers : std::max(1, cores / 4);
    FDatabaseWorkers = std::make_unique<asio::thread_pool>(static_cast<std::size_t>(FDatabaseWorkerCount));
    FReportWorkers = std::make_unique<asio::thread_pool>(static_cast<std::size_t>(FReportWorkerCount));

    for (int i = 0; i < networkThreads; ++i) {
        FNetworkIo.push_back(std::make_unique<asio::io_context>(1)); // one thread runs it
        FNetworkWork.push_back(asio::make_work_guard(*FNetworkIo.back()));
    }
    Accept();
    for (auto& io : FNetworkIo)
        FThreads.emplace_back([&io = *io] { io.run(); });
    FListenWork.emplace(asio::make_work_guard(FIo));
    FListenThread = std::thread([this] { FIo.run(); });
    LogLine("server started on " + ListenText() + " with database " + FSettings.DatabasePath +
            (FTls ? ", TLS with the certificate " + FSettings.TlsCertificateFile : ", in clear"));
    if (!FTls && !IsLoopbackAddress(FSettings.ListenAddress))
        LogLine("warning: the broker protocol is spoken in clear on " + ListenText() +
                " (--plaintext): patient data crosses the network unencrypted");
}

bool TServer::ReloadTlsCertificate() {
    if (!FTls)
        return true;
    try {
        FTls->ReloadCertificate();
    } catch (const std::exception& e) {
        LogLine("the TLS certificate was not reloaded (the one in use stays): " + std::string(e.what()));
        return false;
    }
    LogLine("the TLS certificate was reloaded from " + FTls->CertificateFile());
    return true;
}

void TServer::Reload() {
    LogLine("SIGHUP: reloading; the command line's settings stay until a restart, the database's "
            "settings are read at each call; serving on");
    ReloadTlsCertificate();
}

std::string TServer::ListenText() const {
    std::string host = FSettings.ListenAddress;
    if (host.find(':') != std::string::npos)
        host = "[" + host + "]";
    return host + ":" + std::to_string(FPort);
}

void TServer::Accept() {
    // Each new session goes to the next network thread in turn.
    asio::io_context& io = *FNetworkIo[FNextNetworkIo++ % FNetworkIo.size()];
    FAcceptor.async_accept(asio::make_strand(io),
                           [this](const asio::error_code& ec, asio::ip::tcp::socket socket) {
                               if (ec) {
                                   if (ec == asio::error::operation_aborted || !FAcceptor.is_open())
                                       return;
                                   // Out of file handles, for instance: wait a moment rather than spin on the
                                   // error.
                                   LogLine(TLogPriority::Error, "accept failed: " + ec.message());
                                   FAcceptRetry.expires_after(std::chrono::milliseconds(200));
                                   FAcceptRetry.async_wait([this](const asio::error_code& waitError) {
                                       if (!waitError && FAcceptor.is_open())
                                           Accept();
                                   });
                                   return;
                               } else {
                                   Admit(std::move(socket));
                               }
                               Accept();
                           });
}

void TServer::Admit(asio::ip::tcp::socket socket) {
    std::string address = PeerAddressText(socket);
    const TPeerRegistry::TAdmission admission = FPeers.Admit(address);
    if (admission != TPeerRegistry::TAdmission::Admitted) {
        using TAdmission = TPeerRegistry::TAdmission;
        const std::size_t limit = admission == TAdmission::TooManyFromAddress
                                      ? FSettings.MaxConnectionsPerAddress
                                  : admission == TAdmission::TooManyNotSignedOn ? MaxNotSignedOn(FSettings)
                                                                                : FSettings.MaxConnections;
        const char* logged = admission == TAdmission::TooManyFromAddress   ? "too many from this address"
                             : admission == TAdmission::TooManyNotSignedOn ? "too many not signed on"
                                                                           : "too many in all";
        const char* told = admission == TAdmission::TooManyFromAddress   ? "from this address"
                           : admission == TAdmission::TooManyNotSignedOn ? "not signed on"
                                                                         : "open";
        FPeers.LogOnce(address, "refused",
                       std::string("a connection was refused: ") + logged + " (" + std::to_string(limit) +
                           ")");
        if (FTls) { // a TLS client could not read the plain refusal
            asio::error_code ignored;
            socket.close(ignored);
            return;
        }
        RefuseConnection(std::move(socket), std::string("The server has too many connections ") + told +
                                                " (" + std::to_string(limit) + "); try again later.");
        return;
    }
    std::shared_ptr<TSession> session;
    {
        std::lock_guard guard(FMutex);
        if (FStopping) {
            FPeers.Leave(address);
            return;
        }
        const std::uint64_t id = FNextSession++;
        session = std::make_shared<TSession>(std::move(socket), *this, id, std::move(address),
                                             FTls ? FTls->Current() : nullptr);
        FSessions[id] = session;
    }
    session->Start();
}

void TServer::Stop() {
    std::vector<std::shared_ptr<TSession>> sessions;
    {
        std::lock_guard guard(FMutex);
        if (!FStarted || FStopping)
            return;
        FStopping = true;
        for (auto& [id, weak] : FSessions) {
            if (auto session = weak.lock())
                sessions.push_back(std::move(session));
        }
    }
    asio::post(FIo, [this] {
        asio::error_code ec;
        FAcceptor.close(ec);
        FAcceptRetry.cancel();
    });
    // Calls waiting for the hash queue have not begun: they are dropped, and their sessions closed.
    FHashQueue.DropWaiting();
    for (auto& session : sessions)
        session->Shutdown();
    // A network thread ends once its sessions have closed.
    for (auto& work : FNetworkWork)
        work.reset();
    // A session still busy at the deadline (a client that stopped reading its reply keeps the
    // write pending) is closed then; a call in flight finishes first, its reply is dropped.
    asio::post(FStopStrand, [this] {
        {
            std::lock_guard guard(FMutex);
            if (FSessions.empty())
                return;
        }
        FShutdownDeadline.expires_after(FSettings.ShutdownGrace);
        FShutdownDeadline.async_wait([this](const asio::error_code& ec) {
            if (ec)
                return;
            std::vector<std::shared_ptr<TSession>> left;
            {
                std::lock_guard guard(FMutex);
                for (auto& [id, weak] : FSessions)
                    if (auto session = weak.lock())
                        left.push_back(std::move(session));
            }
            if (!left.empty())
                LogLine("shutdown deadline passed: closing " + std::to_string(left.size()) + " sessions");
            for (auto& session : left)
                session->CloseNow("shutdown deadline passed");
        });
    });
}

void TServer::Wait() {
    for (auto& thread : FThreads) {
        if (thread.joinable())
            thread.join();
    }
    FThreads.clear();
    // The sessions have all closed: the shutdown deadline has nothing left to close.
    FListenWork.reset();
    if (FListenThread.joinable())
        FListenThread.join();
    FHashQueue.Stop();
    // The network threads ran until every call in flight had posted its reply back, so the
    // workers are idle by now.
    if (FDatabaseWorkers)
        FDatabaseWorkers->join();
    if (FReportWorkers)
        FReportWorkers->join();
    // Every call has finished: what the access audit still holds goes into the database.
    if (FAccessLog)
        FAccessLog->Stop();
    if (FStarted) {
        FStarted = false;
        LogLine("server stopped");
    }
}

asio::thread_pool& TServer::WorkersFor(std::string_view procedure) {
    if (IsClinicReport(procedure))
        return *FReportWorkers;
    return *FDatabaseWorkers;
}

std::size_t TServer::SessionCount() const {
    std::lock_guard guard(FMutex);
    return FSessions.size();
}

void TServer::Forget(std::uint64_t sessionId) {
    std::lock_guard guard(FMutex);
    FSessions.erase(sessionId);
    // The last session has gone: the deadline need not hold the server any longer.
    if (FStopping && FSessions.empty())
        asio::post(FStopStrand, [this] { FShutdownDeadline.cancel(); });
}
