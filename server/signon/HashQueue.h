#pragma once
// Where every call that checks a code (Argon2id: sign-on, the verify-code change, signature
// checks) runs: a few threads of its own, apart from the network threads and from any other pool,
// behind a bounded queue. Each Argon2id computation takes its memory limit in RAM at once, so the
// number of threads also bounds the memory that hashing can take.
//
// Jobs wait per source (a signed-on user, or the place a sign-on comes from) and are taken from
// the sources in turn, so a source that floods the queue waits behind its own jobs while every
// other source's next job is taken after at most one of each other source. A source may have at
// most `perSource` jobs waiting and the queue at most `limit`; beyond that Submit refuses.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class THashQueue {
public:
    THashQueue(int threads, std::size_t limit, std::size_t perSource);
    ~THashQueue();
    THashQueue(const THashQueue&) = delete;
    THashQueue& operator=(const THashQueue&) = delete;

    // Queues `job`; false (nothing queued) when the queue or the source's share is full, or the
    // queue has stopped. `dropped` runs instead of the job when the queue is stopped before the
    // job began.
    bool Submit(const std::string& source, std::function<void()> job, std::function<void()> dropped = {});
    // Drops every job that has not begun; jobs already running finish.
    void DropWaiting();
    // DropWaiting, then waits for the running jobs and ends the threads.
    void Stop();

    std::size_t Waiting() const;

private:
    struct TJob {
        std::function<void()> Run;
        std::function<void()> Dropped;
    };
    void Work();

    const std::size_t FLimit;
    const std::size_t FPerSource;
    mutable std::mutex FMutex;
    std::condition_variable FReady;
    std::map<std::string, std::deque<TJob>> FBySource;
    std::list<std::string> FTurns; // sources with waiting jobs, the next to be served first
    std::size_t FWaiting = 0;
    bool FStopping = false;
    std::vector<std::thread> FThreads;
};
