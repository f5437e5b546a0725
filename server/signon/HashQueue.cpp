/*
 * Runs jobs on a fixed set of threads, serving their sources in rotation. Submit files a job under
 * its source, and Work takes one job from the source at the front of FTurns. FMutex guards the
 * queues, the turns, the count and the stop flag, but is released before a job or a dropped
 * callback runs. A source is in FTurns exactly once while it has waiting jobs.
 */
#include "server/signon/HashQueue.h"

#include <algorithm>

// All three numbers are raised to at least 1; a zero would leave a queue that accepts or runs
// nothing.
THashQueue::THashQueue(int threads, std::size_t limit, std::size_t perSource)
    : FLimit(std::max<std::size_t>(limit, 1)), FPerSource(std::max<std::size_t>(perSource, 1)) {
    for (int i = 0; i < std::max(threads, 1); ++i)
        FThreads.emplace_back([this] { Work(); });
}

THashQueue::~THashQueue() {
    Stop();
}

bool THashQueue::Submit(const std::string& source, std::function<void()> job, std::function<void()> dropped) {
    {
        std::lock_guard guard(FMutex);
        if (FStopping || FWaiting >= FLimit)
            return false;
        // This may create an empty entry, but FPerSource is at least 1, so an empty queue is never
        // refused and no empty entry stays behind.
        std::deque<TJob>& jobs = FBySource[source];
        if (jobs.size() >= FPerSource)
            return false;
        if (jobs.empty())
            FTurns.push_back(source);
        jobs.push_back(TJob{std::move(job), std::move(dropped)});
        ++FWaiting;
    }
    FReady.notify_one();
    return true;
}

void THashQueue::Work() {
    for (;;) {
        TJob job;
        {
            std::unique_lock lock(FMutex);
            FReady.wait(lock, [this] { return FStopping || FWaiting > 0; });
            if (FWaiting == 0)
                return; // stopping, nothing left
            // With jobs A1, A2, A3 from A and then B1 from B, the order taken is A1, B1, A2, A3.
            const std::string source = FTurns.front();
            FTurns.pop_front();
            auto it = FBySource.find(source);
            job = std::move(it->second.front());
            it->second.pop_front();
            --FWaiting;
            // The source waits for its next turn behind every other source.
            if (it->second.empty())
                FBySource.erase(it);
            else
                FTurns.push_back(source);
        }
        job.Run();
    }
}

void THashQueue::DropWaiting() {
    std::vector<TJob> dropped;
    {
        std::lock_guard guard(FMutex);
        for (auto& [source, jobs] : FBySource)
            for (TJob& job : jobs)
                dropped.push_back(std::move(job));
        FBySource.clear();
        FTurns.clear();
        FWaiting = 0;
    }
    // Called after unlocking, so a callback may use this queue without blocking on its mutex.
    for (TJob& job : dropped)
        if (job.Dropped)
            job.Dropped();
}

void THashQueue::Stop() {
    {
        std::lock_guard guard(FMutex);
        // Set before dropping, so Submit cannot add a job after the queue has been emptied.
        FStopping = true;
    }
    DropWaiting();
    FReady.notify_all();
    for (std::thread& thread : FThreads)
        if (thread.joinable())
            thread.join();
    FThreads.clear();
}

std::size_t THashQueue::Waiting() const {
    std::lock_guard guard(FMutex);
    return FWaiting;
}
