// Clinic reports run on workers of their own: while more reports than there are workers of any
// kind are running (held inside their handler here, so nothing depends on timing), another
// session's calls are all answered, and no more reports run at once than the report workers.
#include "../writes/WritesFixture.h"

#include "broker/wire/Request.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Each clinic report, with arguments it takes.
struct TClinicReport {
    const char* Procedure;
    std::vector<std::string> Args;
};

class TReportIsolationTest : public TWritesTest, public ::testing::WithParamInterface<TClinicReport> {
protected:
    // A report that stays in its handler until released.
    struct THeldReports {
        std::mutex Mutex;
        std::condition_variable Changed;
        int Running = 0;
        int MostAtOnce = 0;
        int Finished = 0;
        bool Released = false;
    };

    void HoldReports(const char* procedure, THeldReports& held) {
        FServer.Server().Procedures().Add(procedure, [&held](TRpcContext&, const TRpcArgs&) {
            std::unique_lock lock(held.Mutex);
            held.MostAtOnce = std::max(held.MostAtOnce, ++held.Running);
            held.Changed.notify_all();
            // Released by the test; the limit only keeps a broken server from hanging the suite.
            held.Changed.wait_for(lock, std::chrono::seconds(60), [&] { return held.Released; });
            --held.Running;
            ++held.Finished;
            return std::string("0");
        });
    }
};

TEST_P(TReportIsolationTest, ReportsHoldOnlyTheirShareWhileOtherCallsGoOn) {
    const TClinicReport& report = GetParam();
    THeldReports held;
    HoldReports(report.Procedure, held);
    const TServer& server = FServer.Server();
    const int reports = server.DatabaseWorkers() + server.ReportWorkers() + server.NetworkThreads() + 2;

    std::vector<std::unique_ptr<TWireClient>> reporters;
    for (int i = 0; i < reports; ++i)
        reporters.push_back(SignOn(kProvider));
    auto probe = OpenChart(kColleague, kEnrolled);

    std::vector<std::thread> threads;
    for (auto& reporter : reporters)
        threads.emplace_back([&reporter, &report] {
            std::vector<TWireArgument> args;
            for (const std::string& arg : report.Args)
                args.push_back(LiteralArg(arg));
            reporter->Call(report.Procedure, std::move(args));
        });
    {
        std::unique_lock lock(held.Mutex);
        ASSERT_TRUE(held.Changed.wait_for(lock, std::chrono::seconds(60),
                                          [&] { return held.Running == server.ReportWorkers(); }));
    }

    // Every worker that reports may have is taken, the rest of the reports wait: the other
    // session's calls are answered all the same, before any report has finished.
    int answered = 0;
    for (int i = 0; i < 20; ++i) {
        const TWireReply reply = probe->Call("KDTV1 FLOWTT", {std::to_string(kEnrolled)});
        answered += reply.Received && !reply.IsError ? 1 : 0;
    }
    {
        std::lock_guard lock(held.Mutex);
        EXPECT_EQ(held.Finished, 0);
        held.Released = true;
    }
    held.Changed.notify_all();
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(answered, 20);
    EXPECT_EQ(held.Finished, reports);
    EXPECT_EQ(held.MostAtOnce, server.ReportWorkers());
}

INSTANTIATE_TEST_SUITE_P(EveryClinicReport, TReportIsolationTest,
                         ::testing::Values(TClinicReport{"KDTV2 ALLGOAL", {"30", "7"}},
                                           TClinicReport{"KDTV2 PTAPPT", {"7"}},
                                           TClinicReport{"KDTV2 NOACT", {"30", "7"}},
                                           TClinicReport{"KDTV2 POORCTL", {"7"}}),
                         [](const ::testing::TestParamInfo<TClinicReport>& info) {
                             return std::string(info.param.Procedure).substr(6);
                         });

} // namespace
