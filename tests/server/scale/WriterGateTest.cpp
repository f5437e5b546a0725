// The writer gate's reserved turn: it comes right after the writer holding the turn, before every
// writer already waiting, and the queue goes on after it; a reservation withdrawn before its turn
// came holds no one up.
#include "server/store/WriterGate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

TEST(WriterGateTest, ReservedTurnComesBeforeTheWaitingWritersAndTheQueueGoesOn) {
    TWriterGate gate;
    ASSERT_TRUE(gate.Enter(1s)); // the writer holding the turn
    std::mutex mutex;
    std::vector<std::string> order;
    std::atomic<int> queued{0};
    const auto writer = [&](std::string name) {
        ++queued;
        ASSERT_TRUE(gate.Enter(10s));
        {
            std::lock_guard guard(mutex);
            order.push_back(name);
        }
        gate.Leave();
    };
    std::thread b(writer, "b"), c(writer, "c");
    while (queued < 2)
        std::this_thread::yield();
    std::this_thread::sleep_for(50ms); // both are in the queue by now

    gate.Reserve(); // as the log's hook does, from the writer holding the turn
    std::thread reserved([&] {
        ASSERT_TRUE(gate.EnterReserved(10s));
        {
            std::lock_guard guard(mutex);
            order.push_back("reserved");
        }
        gate.LeaveReserved();
    });
    std::this_thread::sleep_for(50ms);
    {
        std::lock_guard guard(mutex);
        EXPECT_TRUE(order.empty()) << "someone wrote while the turn was held";
    }
    gate.Leave();
    b.join();
    c.join();
    reserved.join();
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], "reserved");

    // Reserved on a free gate: its turn has come at once, and a writer waits for its end.
    gate.Reserve();
    ASSERT_TRUE(gate.EnterReserved(0ms));
    EXPECT_FALSE(gate.Enter(20ms));
    gate.LeaveReserved();
    ASSERT_TRUE(gate.Enter(1s));

    // Withdrawn before its turn came: the queue is not held up by it.
    gate.Reserve();
    gate.LeaveReserved();
    gate.Leave();
    ASSERT_TRUE(gate.Enter(1s));
    gate.Leave();
}

} // namespace
