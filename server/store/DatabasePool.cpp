#include "server/store/DatabasePool.h"

#include <sqlite3.h>

#include <string>
#include <thread>
#include <utility>

namespace {

// How long a checkpoint that starts the log over waits for the readers still on it. Reads take
// milliseconds and a clinic report well under a second; the writers wait behind it meanwhile.
constexpr int kReaderPatienceMs = 1000;
// After readers kept the log from being started over, the writers have this long before the next
// try takes their turn again.
constexpr auto kRetryPause = std::chrono::milliseconds(100);
constexpr std::size_t kLogHeaderBytes = 32, kFrameHeaderBytes = 24;
// Passive rounds before the reserved turn, until at most this many frames are left for it.
constexpr int kCatchUpRounds = 8;
constexpr int kFramesLeftForTheTurn = 256;
constexpr auto kCatchUpPause = std::chrono::milliseconds(5);

} // namespace

TDatabasePool::TLease::~TLease() {
    if (FDb)
        FPool->Return(std::move(FDb));
}

TDatabasePool::TLease TDatabasePool::Acquire() {
    {
        std::lock_guard guard(FMutex);
        if (!FIdle.empty()) {
            auto db = std::move(FIdle.back());
            FIdle.pop_back();
            return TLease(*this, std::move(db));
        }
    }
    auto db = std::make_unique<TDatabase>(FPath, FBusyTimeoutMs.load(), FGate);
    if (FLogLimit > 0)
        db->Exec("PRAGMA journal_size_limit = " + std::to_string(FLogLimit / 4));
    if (FOwnCheckpoints) {
        db->Exec("PRAGMA wal_autocheckpoint = 0");
        FPageSize = static_cast<std::size_t>(db->QueryInt("PRAGMA page_size", 0, 4096));
        // Replaces the automatic checkpoint's hook (off by now): told the log's length at every commit.
        sqlite3_wal_hook(db->Handle(), &TDatabasePool::LogGrew, this);
    }
    if (FSyncInGroups)
        db->UseGroupSync(FGroupSync);
    return TLease(*this, std::move(db));
}

TDatabasePool::~TDatabasePool() {
    {
        std::lock_guard guard(FCheckpointMutex);
        FCheckpointStop = true;
    }
    FCheckpointWake.notify_all();
    if (FCheckpointer.joinable())
        FCheckpointer.join();
}

void TDatabasePool::StartCheckpoints() {
    if (FOwnCheckpoints.exchange(true))
        return;
    FCheckpointer = std::thread([this] { CheckpointLoop(); });
}

int TDatabasePool::LogGrew(void* pool, sqlite3*, const char*, int frames) {
    // Called by SQLite after a commit, on the committing thread (which still holds the turn).
    auto& self = *static_cast<TDatabasePool*>(pool);
    const std::size_t bytes =
        kLogHeaderBytes + static_cast<std::size_t>(frames) * (self.FPageSize.load() + kFrameHeaderBytes);
    std::size_t largest = self.FLargestLog.load();
    while (bytes > largest && !self.FLargestLog.compare_exchange_weak(largest, bytes)) {
    }
    if (self.FLogLimit == 0 || bytes < self.FLogLimit / 4)
        return SQLITE_OK;
    {
        std::lock_guard guard(self.FCheckpointMutex);
        // At half the bound the next turn is the checkpoint's, whether its thread has come to it
        // yet or not: the writers waiting now cannot make the log any longer (unless readers have
        // just kept it from being started over: the writers go on for that moment).
        if (bytes >= self.FLogLimit / 2 && std::chrono::steady_clock::now() >= self.FReserveAfter) {
            self.FGate->Reserve();
            self.FReserved = true;
        }
        self.FTruncateDue = true;
    }
    self.FCheckpointWake.notify_all();
    return SQLITE_OK;
}

void TDatabasePool::CheckpointLoop() {
    // A passive checkpoint copies what no reader still needs and never waits for a reader or a
    // writer, so it runs beside the calls every quarter of a second. It cannot start the log over
    // while writers keep adding to it: that is the truncation's work, once the log is long.
    std::unique_ptr<TDatabase> db;
    std::unique_lock lock(FCheckpointMutex);
    for (;;) {
        FCheckpointWake.wait_for(lock, std::chrono::milliseconds(250),
                                 [this] { return FCheckpointStop || FTruncateDue; });
        if (FCheckpointStop)
            break;
        const bool truncate = std::exchange(FTruncateDue, false);
        lock.unlock();
        bool busy = false, failed = false;
        try {
            if (!db)
                db = std::make_unique<TDatabase>(FPath, 0);
            if (truncate)
                busy = !TruncateLog(*db);
            else
                db->Exec("PRAGMA wal_checkpoint(PASSIVE)");
        } catch (const EDatabaseError&) {
            db.reset(); // tried again at the next round
            failed = true;
        }
        lock.lock();
        if (failed && FReserved) {
            // A turn kept for a checkpoint that could not run: the writers must not wait for it.
            FGate->LeaveReserved();
            FReserved = false;
        }
        if (busy || failed) {
            // Readers kept the log from being started over: the writers go on for a moment before
            // the next try takes their turn again.
            FReserveAfter = std::chrono::steady_clock::now() + kRetryPause;
            FCheckpointWake.wait_for(lock, kRetryPause, [this] { return FCheckpointStop; });
        }
    }
    if (FReserved)
        FGate->LeaveReserved();
}

bool TDatabasePool::TruncateLog(TDatabase& db) {
    // First the bulk of the copying and the sync of the database beside the writers; then, with
    // the turn reserved ahead of the waiting writers, what they added meanwhile, and the
    // truncation. With the turn no writer of this server adds to the log, and SQLite's own write
    // lock, which the checkpoint takes, is free.
    // Again while the writers add faster than it copies, so the part left for the reserved turn
    // (copied and synced while the writers wait) is small.
    for (int round = 0; round < kCatchUpRounds; ++round) {
        int logFrames = 0, copiedFrames = 0;
        if (sqlite3_wal_checkpoint_v2(db.Handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames,
                                      &copiedFrames) != SQLITE_OK ||
            logFrames - copiedFrames <= kFramesLeftForTheTurn)
            break;
        // Readers still on the part not copied: they are done in a moment.
        std::this_thread::sleep_for(kCatchUpPause);
    }
    {
        std::lock_guard guard(FCheckpointMutex);
        FReserved = true;
    }
    if (!FGate->EnterReserved(TDatabase::kWriterPatience)) {
        std::lock_guard guard(FCheckpointMutex);
        FReserved = false;
        return false;
    }
    sqlite3_busy_timeout(db.Handle(), kReaderPatienceMs);
    const int rc =
        sqlite3_wal_checkpoint_v2(db.Handle(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_busy_timeout(db.Handle(), 0);
    {
        std::lock_guard guard(FCheckpointMutex);
        FGate->LeaveReserved();
        FReserved = false;
    }
    const int primary = rc & 0xff;
    if (primary != SQLITE_OK && primary != SQLITE_BUSY && primary != SQLITE_LOCKED)
        throw EDatabaseError(std::string("checkpoint: ") + sqlite3_errstr(rc));
    return rc == SQLITE_OK;
}

void TDatabasePool::Return(std::unique_ptr<TDatabase> db) {
    // A connection left inside a transaction (a failed rollback) is not lent again.
    if (db->InTransaction())
        return;
    db->LimitWrites(nullptr, 0);
    std::lock_guard guard(FMutex);
    FIdle.push_back(std::move(db));
}
