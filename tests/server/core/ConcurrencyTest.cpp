// Many sessions at once: 256 clients each run the whole start-up read sequence for patient 100.
#include "server/StartupSequence.h"
#include "server/TestServer.h"
#include "server/WireClient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Two tests put a server running inside the test process under load from real client connections,
// with client calls made on separate threads. The first opens all sessions before starting any
// work, then collects each session's failures under one mutex. The second parks a call inside a
// handler and stops the server around it, using two flags and a condition variable to fix the
// order of events.
TEST(ConcurrencyTest, ManySessionsRunTheStartupSequenceWithoutAnError) {
    constexpr int kSessions = 256;
    TTestServer server(TTestServerOptions{.Demo = true, .Threads = 4, .Log = false, .Adjust = {}});

    std::vector<std::unique_ptr<TWireClient>> clients;
    for (int i = 0; i < kSessions; ++i) {
        clients.push_back(std::make_unique<TWireClient>());
        clients.back()->ReceiveTimeoutSeconds = 60;
        clients.back()->Connect(server.Port());
    }
    // Every session is open before any starts its sequence, so they really run side by side.
    EXPECT_EQ(server.Server().SessionCount(), static_cast<std::size_t>(kSessions));

    std::mutex mutex;
    std::vector<std::string> failures;
    std::atomic<int> completed{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kSessions; ++i) {
        // The index is captured by value because the loop changes it while earlier threads run.
        // Everything else is by reference, which holds because the threads are joined before these
        // locals go.
        threads.emplace_back([&, i] {
            try {
                clients[i]->SignOnProvider();
                const auto steps = RunStartupSequence(*clients[i], "100");
                const auto failed = FailedSteps(steps);
                // Taken only after the sequence has finished, so the mutex guards the merge and
                // does not make the sessions run one by one.
                std::lock_guard guard(mutex);
                failures.insert(failures.end(), failed.begin(), failed.end());
                if (failed.empty())
                    ++completed;
            } catch (const std::exception& e) {
                // An exception that left the thread function would end the whole test program, so
                // it becomes a recorded failure.
                std::lock_guard guard(mutex);
                failures.push_back(e.what());
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(completed.load(), kSessions);
    EXPECT_TRUE(failures.empty()) << failures.size()
                                  << " failures, first: " << (failures.empty() ? "" : failures[0]);
}

TEST(ConcurrencyTest, StopAnswersTheCallInFlightAndClosesEverySession) {
    TTestServer server;
    // A procedure that holds its call until the test lets it go, so the call is certainly still
    // running when the stop is asked for.
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool release = false;
    server.Server().Procedures().Add(
        "KDTV TEST HOLD",
        [&](TRpcContext&, const TRpcArgs&) {
            std::unique_lock lock(mutex);
            entered = true;
            changed.notify_all();
            // Waiting gives up the mutex, so the test thread can see entered and later set
            // release.
            changed.wait(lock, [&] { return release; });
            return std::string("held call done");
        },
        TAccess::Anyone);

    TWireClient idle, busy;
    idle.Connect(server.Port());
    busy.Connect(server.Port());
    busy.SignOnProvider();
    TWireReply reply;
    std::thread caller([&] { reply = busy.Call("KDTV TEST HOLD"); });
    {
        std::unique_lock lock(mutex);
        // Not an ASSERT: returning early would destroy a joinable thread, which terminates the
        // program.
        EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(30), [&] { return entered; }))
            << "the held call never reached its handler";
    }
    // The handler is still held here, so Stop must return without waiting for it; otherwise
    // release would never be set.
    server.Server().Stop();
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    changed.notify_all();
    // The caller thread writes reply, so it is read only after the join.
    caller.join();
    EXPECT_TRUE(reply.Received);
    EXPECT_FALSE(reply.IsError) << reply.Text;
    EXPECT_EQ(reply.Text, "held call done");
    EXPECT_TRUE(idle.WaitForClose());
    EXPECT_TRUE(busy.WaitForClose());
}

} // namespace
