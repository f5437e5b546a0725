#include "server/store/DatabasePool.h"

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
    if (FOwnCheckpoints)
        db->Exec("PRAGMA wal_autocheckpoint = 0");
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

void TDatabasePool::CheckpointLoop() {
    // A passive checkpoint copies what no reader still needs and never waits for a reader or a
    // writer, so it runs beside the calls. A quarter of a second keeps the WAL to what the
    // writers add in that time.
    std::unique_ptr<TDatabase> db;
    std::unique_lock lock(FCheckpointMutex);
    while (
        !FCheckpointWake.wait_for(lock, std::chrono::milliseconds(250), [this] { return FCheckpointStop; })) {
        lock.unlock();
        try {
            if (!db)
                db = std::make_unique<TDatabase>(FPath, 0);
            db->Exec("PRAGMA wal_checkpoint(PASSIVE)");
        } catch (const EDatabaseError&) {
            db.reset(); // tried again at the next round
        }
        lock.lock();
    }
}

void TDatabasePool::Return(std::unique_ptr<TDatabase> db) {
    // A connection left inside a transaction (a failed rollback) is not lent again.
    if (db->InTransaction())
        return;
    std::lock_guard guard(FMutex);
    FIdle.push_back(std::move(db));
}
