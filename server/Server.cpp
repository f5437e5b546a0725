#include "server/Server.h"

#include "server/Log.h"
#include "server/net/PeerAddress.h"
#include "server/net/Refusal.h"
#include "server/net/Session.h"
#include "server/rpc/core/CoreProcedures.h"
#include "server/rpc/reads/Reads.h"
#include "server/rpc/writes/Writes.h"
#include "server/store/Schema.h"

#include <algorithm>
#include <stdexcept>

TServer::TServer(TServerSettings settings)
    : FSettings(std::move(settings)), FPool(FSettings.DatabasePath),
      FDispatcher(FTable, FPool, FLocks, FClock, FSettings), FSignOn(FSettings),
      FPeers(FSettings.MaxConnections, FSettings.MaxConnectionsPerAddress),
      FRequestMemory(FSettings.MaxRequestMemory),
      FHashQueue(FSettings.HashThreads, FSettings.HashQueueLimit, FSettings.HashQueuePerSource),
      FAcceptor(FIo), FAcceptRetry(FIo), FStopStrand(asio::make_strand(FIo)), FShutdownDeadline(FStopStrand) {
    SetLogEnabled(FSettings.Log);
    RegisterSignOnProcedures(FTable, FSignOn);
    RegisterBrokerProcedures(FTable);
    RegisterStartupProcedures(FTable);
    RegisterLockProcedures(FTable);
    RegisterReadProcedures(FTable);
    RegisterWriteProcedures(FTable, FSignOn.Signatures());
}

TServer::~TServer() {
    Stop();
    Wait();
}

void TServer::Start() {
    if (FStarted)
        return;
    RefuseNewerSchemaUnchanged(FSettings.DatabasePath);
    FPool.LimitLog(FSettings.MaxLogBytes);
    FPool.StartCheckpoints();
    FPool.SyncInGroups();
    {
        auto db = FPool.Acquire();
        MigrateSchema(*db);
        FSignOn.Prepare(*db);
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
    // - network threads only read, parse and write bytes, as the calls run on the workers: with
    //   6 workers, 2, 3 and 4 of them carried 34-38, 41 and 29-35 thousand calls/s at 16 sessions
    //   and 85-91, 86-102 and 77-83 thousand at 256. A fifth of the cores, 2 to 4;
    // - report workers: a quarter of the cores (at least one), in a pool of their own, so a burst
    //   of clinic reports waits in its own queue and never holds more than that share of the
    //   machine (15 reports at once left a probe call's p99 at 5-7 ms, was 15 s).
    const int cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    const int networkThreads = FSettings.Threads > 0 ? FSettings.Threads : std::clamp(cores / 5, 2, 4);
    FDatabaseWorkerCount =
        FSettings.DatabaseWorkers > 0 ? FSettings.DatabaseWorkers : std::clamp(cores * 2 / 5, 4, 8);
    FReportWorkerCount = FSettings.ReportWorkers > 0 ? FSettings.ReportWorkers : std::max(1, cores / 4);
    FDatabaseWorkers = std::make_unique<asio::thread_pool>(static_cast<std::size_t>(FDatabaseWorkerCount));
    FReportWorkers = std::make_unique<asio::thread_pool>(static_cast<std::size_t>(FReportWorkerCount));

    Accept();
    for (int i = 0; i < networkThreads; ++i)
        FThreads.emplace_back([this] { FIo.run(); });
    LogLine("server started on " + ListenText() + " with database " + FSettings.DatabasePath);
}

std::string TServer::ListenText() const {
    std::string host = FSettings.ListenAddress;
    if (host.find(':') != std::string::npos)
        host = "[" + host + "]";
    return host + ":" + std::to_string(FPort);
}

void TServer::Accept() {
    FAcceptor.async_accept(asio::make_strand(FIo),
                           [this](const asio::error_code& ec, asio::ip::tcp::socket socket) {
                               if (ec) {
                                   if (ec == asio::error::operation_aborted || !FAcceptor.is_open())
                                       return;
                                   // Out of file handles, for instance: wait a moment rather than spin on the
                                   // error.
                                   LogLine("accept failed: " + ec.message());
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
        const bool fromAddress = admission == TPeerRegistry::TAdmission::TooManyFromAddress;
        const std::size_t limit = fromAddress ? FSettings.MaxConnectionsPerAddress : FSettings.MaxConnections;
        FPeers.LogOnce(address, "refused",
                       std::string("a connection was refused: ") +
                           (fromAddress ? "too many from this address" : "too many in all") + " (" +
                           std::to_string(limit) + ")");
        RefuseConnection(std::move(socket), std::string("The server has too many connections ") +
                                                (fromAddress ? "from this address" : "open") + " (" +
                                                std::to_string(limit) + "); try again later.");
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
        session = std::make_shared<TSession>(std::move(socket), *this, id, std::move(address));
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
    FHashQueue.Stop();
    // The network threads ran until every call in flight had posted its reply back, so the
    // workers are idle by now.
    if (FDatabaseWorkers)
        FDatabaseWorkers->join();
    if (FReportWorkers)
        FReportWorkers->join();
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
