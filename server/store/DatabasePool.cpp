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
    return TLease(*this, std::make_unique<TDatabase>(FPath, FBusyTimeoutMs.load(), FGate));
}

void TDatabasePool::Return(std::unique_ptr<TDatabase> db) {
    // A connection left inside a transaction (a failed rollback) is not lent again.
    if (db->InTransaction())
        return;
    std::lock_guard guard(FMutex);
    FIdle.push_back(std::move(db));
}
