#pragma once
// The memory all sessions together may hold for requests, taken and given back by each session
// as its request grows and ends. Thread-safe.
#include <atomic>
#include <cstddef>

class TMemoryBudget {
public:
    explicit TMemoryBudget(std::size_t limit) : FLimit(limit) {}

    // Takes `bytes` when they fit under the limit.
    bool TryTake(std::size_t bytes) {
        std::size_t used = FUsed.load(std::memory_order_relaxed);
        do {
            if (bytes > FLimit || used > FLimit - bytes)
                return false;
        } while (!FUsed.compare_exchange_weak(used, used + bytes, std::memory_order_relaxed));
        return true;
    }
    void Give(std::size_t bytes) { FUsed.fetch_sub(bytes, std::memory_order_relaxed); }
    std::size_t Used() const { return FUsed.load(std::memory_order_relaxed); }

private:
    std::size_t FLimit;
    std::atomic<std::size_t> FUsed{0};
};
