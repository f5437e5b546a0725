// The hash queue on its own: sources served in turn, its bounds, and what a stop does to jobs
// that have not begun.
#include "server/signon/HashQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>
#include <thread>

namespace {

// A job that holds the queue's only thread until Open().
struct TGate {
    std::promise<void> Opened;
    std::shared_future<void> Wait{Opened.get_future().share()};
    void Open() { Opened.set_value(); }
};

TEST(HashQueueTest, SourcesAreServedInTurn) {
    THashQueue queue(1, 100, 50);
    TGate gate;
    std::mutex mutex;
    std::vector<std::string> order;
    std::promise<void> allDone;
    int left = 22;
    auto record = [&](std::string name) {
        return [&, name] {
            std::lock_guard guard(mutex);
            order.push_back(name);
            if (--left == 0)
                allDone.set_value();
        };
    };
    ASSERT_TRUE(queue.Submit("flood", [w = gate.Wait] { w.wait(); }));
    for (int i = 1; i <= 20; ++i)
        ASSERT_TRUE(queue.Submit("flood", record("flood " + std::to_string(i))));
    ASSERT_TRUE(queue.Submit("clinician", record("clinician")));
    ASSERT_TRUE(queue.Submit("other", record("other")));
    gate.Open();
    allDone.get_future().wait();
    const auto position = [&](const std::string& name) {
        return std::find(order.begin(), order.end(), name) - order.begin();
    };
    // Twenty jobs of the flood were ahead; each other source waited for one of them at most.
    EXPECT_LE(position("clinician"), 1);
    EXPECT_LE(position("other"), 2);
    EXPECT_EQ(order.back(), "flood 20");
}

TEST(HashQueueTest, TheQueueAndEachSourceAreBounded) {
    THashQueue queue(1, 4, 2);
    TGate gate;
    ASSERT_TRUE(queue.Submit("busy", [w = gate.Wait] { w.wait(); }));
    // The running job no longer counts as waiting.
    while (queue.Waiting() != 0)
        std::this_thread::yield();
    EXPECT_TRUE(queue.Submit("a", [] {}));
    EXPECT_TRUE(queue.Submit("a", [] {}));
    EXPECT_FALSE(queue.Submit("a", [] {})) << "the source's share is full";
    EXPECT_TRUE(queue.Submit("b", [] {}));
    EXPECT_TRUE(queue.Submit("c", [] {}));
    EXPECT_FALSE(queue.Submit("d", [] {})) << "the queue is full";
    EXPECT_EQ(queue.Waiting(), 4u);
    gate.Open();
}

TEST(HashQueueTest, StoppingDropsWhatHasNotBegunAndFinishesWhatHas) {
    THashQueue queue(1, 100, 100);
    TGate gate;
    std::atomic<bool> started{false}, finished{false};
    std::atomic<int> ran{0}, dropped{0};
    ASSERT_TRUE(queue.Submit("a", [&, w = gate.Wait] {
        started = true;
        w.wait();
        finished = true;
    }));
    while (!started)
        std::this_thread::yield();
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(queue.Submit(
            "b", [&] { ++ran; }, [&] { ++dropped; }));
    queue.DropWaiting();
    EXPECT_EQ(dropped.load(), 5);
    gate.Open();
    queue.Stop();
    EXPECT_TRUE(finished.load());
    EXPECT_EQ(ran.load(), 0);
    EXPECT_FALSE(queue.Submit("c", [] {})) << "a stopped queue takes nothing";
}

} // namespace
