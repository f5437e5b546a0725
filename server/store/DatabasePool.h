#pragma once
// Connections to one database file, lent to one thread at a time. WAL lets readers run side by
// side; writers take turns at the pool's writer gate. Once StartCheckpoints() has been called, the
// WAL is copied back into the database by a thread of the pool's own instead of by whichever
// writer happens to fill it: a checkpoint writes and syncs the database file, and a writer doing
// that while holding the writer's turn would make every writer queued behind it wait as well.
// Once SyncInGroups() has been called, its connections make their commits durable in groups (see
// TGroupSync) for the same reason: a sync of the log is the slow part of a commit.
//
// The log is bounded (LimitLog): a passive checkpoint never waits, so under writes that never pause
// and readers that never all finish at once it copies the log but never starts it over, and the
// file grows for as long as the load lasts. Once the log holds a quarter of the bound, the
// checkpointer copies it beside the writers, then takes the writer's turn ahead of the queue (the
// writers wait for the moment it takes), waits briefly for the readers still on the log, copies
// what was added meanwhile and truncates the log. Should the log reach half the bound before the
// checkpointer has come to it, the next turn is kept for the checkpointer all the same, so the log
// stays within the bound by more than one commit's worth. A log started over by a writer is cut
// back to a quarter of the bound (journal_size_limit) instead of keeping its largest size.
#include "server/store/Database.h"
#include "server/store/GroupSync.h"
#include "server/store/WriterGate.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct sqlite3;

class TDatabasePool {
public:
    explicit TDatabasePool(std::string path)
        : FPath(std::move(path)), FGate(std::make_shared<TWriterGate>()) {}
    ~TDatabasePool();
    TDatabasePool(const TDatabasePool&) = delete;
    TDatabasePool& operator=(const TDatabasePool&) = delete;

    class TLease {
    public:
        TLease(TDatabasePool& pool, std::unique_ptr<TDatabase> db) : FPool(&pool), FDb(std::move(db)) {}
        ~TLease();
        TLease(TLease&& other) noexcept = default;
        TLease(const TLease&) = delete;
        TLease& operator=(const TLease&) = delete;
        TLease& operator=(TLease&&) = delete;
        TDatabase& operator*() { return *FDb; }
        TDatabase* operator->() { return FDb.get(); }

    private:
        TDatabasePool* FPool;
        std::unique_ptr<TDatabase> FDb;
    };

    TLease Acquire();
    const std::string& Path() const { return FPath; }
    // How long a new connection waits on a writer outside the server (10 s unless told).
    void SetBusyTimeout(int milliseconds) { FBusyTimeoutMs = milliseconds; }
    // Before the first Acquire: the most the log may hold (0: no bound beyond the checkpoints).
    void LimitLog(std::size_t bytes) { FLogLimit = bytes; }
    // Before the first Acquire. Stopped by the destructor.
    void StartCheckpoints();
    // The most the log has held at the end of a commit since the checkpoints started, in bytes.
    std::size_t LargestLog() const { return FLargestLog.load(); }
    // Before the first Acquire.
    void SyncInGroups() { FSyncInGroups = true; }
    const TGroupSync& GroupSync() const { return *FGroupSync; }

private:
    friend class TLease;
    void Return(std::unique_ptr<TDatabase> db);
    void CheckpointLoop();
    static int LogGrew(void* pool, sqlite3* db, const char* schema, int frames);
    // Copies the whole log into the database and truncates it, holding the writer's turn.
    bool TruncateLog(TDatabase& db); // false: readers kept it

    std::string FPath;
    std::shared_ptr<TWriterGate> FGate;
    std::atomic<int> FBusyTimeoutMs{10000};
    std::mutex FMutex;
    std::vector<std::unique_ptr<TDatabase>> FIdle;
    std::atomic<bool> FOwnCheckpoints{false};
    std::atomic<bool> FSyncInGroups{false};
    std::shared_ptr<TGroupSync> FGroupSync = std::make_shared<TGroupSync>();
    std::thread FCheckpointer;
    std::mutex FCheckpointMutex;
    std::condition_variable FCheckpointWake;
    bool FCheckpointStop = false;
    bool FTruncateDue = false;
    bool FReserved = false; // the writer gate's reserved turn is the checkpoint's
    std::chrono::steady_clock::time_point FReserveAfter{};
    std::size_t FLogLimit = 0;
    std::atomic<std::size_t> FPageSize{4096};
    std::atomic<std::size_t> FLargestLog{0};
};
