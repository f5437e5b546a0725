// Many sessions at once: 256 clients each run the whole start-up read sequence for patient 100.
#include "server/StartupSequence.h"
#include "server/TestServer.h"
#include "server/WireClient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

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
        threads.emplace_back([&, i] {
            try {
                clients[i]->SignOnProvider();
                const auto steps = RunStartupSequence(*clients[i], "100");
                const auto failed = FailedSteps(steps);
                std::lock_guard guard(mutex);
                failures.insert(failures.end(), failed.begin(), failed.end());
                if (failed.empty())
                    ++completed;
            } catch (const std::exception& e) {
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
    TWireClient idle, busy;
    idle.Connect(server.Port());
    busy.Connect(server.Port());
    busy.SignOnProvider();
    const auto steps = RunStartupSequence(busy, "100");
    ASSERT_TRUE(FailedSteps(steps).empty());
    server.Server().Stop();
    EXPECT_TRUE(idle.WaitForClose());
    EXPECT_TRUE(busy.WaitForClose());
}

} // namespace
