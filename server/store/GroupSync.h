#pragma once
// Commits made durable in groups. The server's connections commit without waiting for the disk
// (their commit only writes the log), pass the writer's turn on, and only then wait here until a
// sync of the log covers their commit; the reply goes out after that. One sync covers every commit
// written before it began, so writers queued at the gate share one instead of each syncing in turn
// while the others wait behind it.
//
//     const std::uint64_t mine = sync.Committed(); // right after COMMIT, still holding the turn
//     gate.Leave();
//     sync.WaitDurable(mine, [&] { SyncTheLog(); });
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>

class TGroupSync {
public:
    // Numbers a commit whose log records have been written (not yet synced).
    std::uint64_t Committed();
    // Returns once commit `number` is on disk. Runs `sync` (which syncs the log) unless a sync that
    // began after that commit is under way or done. A failing sync is thrown to its caller and to
    // every caller after it, waiting or new: after a failed sync the system may have dropped the
    // log's unwritten pages and a later sync can succeed without them, so no commit is called
    // durable again until the server is restarted.
    void WaitDurable(std::uint64_t number, const std::function<void()>& sync);

    // How many syncs and commits there have been (the tests compare them).
    std::uint64_t Syncs() const;
    std::uint64_t Commits() const;

private:
    mutable std::mutex FMutex;
    std::condition_variable FSynced;
    std::uint64_t FCommitted = 0; // the number of the last commit written
    std::uint64_t FDurable = 0;   // every commit up to this number is on disk
    std::uint64_t FSyncs = 0;
    bool FSyncing = false;
    std::exception_ptr FFailure; // the first failed sync, thrown to every caller after it
};
