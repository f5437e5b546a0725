/*
 * Hands out commit numbers and lets one waiter at a time run the sync on behalf of the others, who
 * sleep on FSynced until FDurable reaches their number; FMutex guards the shared counters.
 */
#include "server/store/GroupSync.h"

std::uint64_t TGroupSync::Committed() {
    std::lock_guard lock(FMutex);
    return ++FCommitted;
}

void TGroupSync::WaitDurable(std::uint64_t number, const std::function<void()>& sync) {
    std::unique_lock lock(FMutex);
    while (FDurable < number) {
        if (FFailure)
            std::rethrow_exception(FFailure);
        if (FSyncing) {
            FSynced.wait(lock);
            continue;
        }
        // Every commit numbered up to now has written its records, so this sync covers them all.
        const std::uint64_t covers = FCommitted;
        FSyncing = true;
        // The mutex is let go while syncing so that further commits can be numbered; those lie
        // above covers and need another round of the loop.
        lock.unlock();
        try {
            sync();
        } catch (...) {
            lock.lock();
            FFailure = std::current_exception();
            FSyncing = false;
            FSynced.notify_all();
            throw;
        }
        lock.lock();
        FSyncing = false;
        ++FSyncs;
        if (covers > FDurable)
            FDurable = covers;
        FSynced.notify_all();
    }
}

std::uint64_t TGroupSync::Syncs() const {
    std::lock_guard lock(FMutex);
    return FSyncs;
}

std::uint64_t TGroupSync::Commits() const {
    std::lock_guard lock(FMutex);
    return FCommitted;
}
