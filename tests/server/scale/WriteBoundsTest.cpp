// What sustained writing may cost: the write-ahead log stays within its bound while sessions write
// without a pause and others read, and nothing a session was told is saved goes missing when the
// log is started over; a session writing faster than its bound is refused with a clear reply and
// nothing saved, while another session goes on writing.
#include "../writes/WritesFixture.h"

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

constexpr std::size_t kLogBound = 512 * 1024;

std::size_t FileSize(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? static_cast<std::size_t>(info.st_size) : 0;
}

TWireReply AddComplication(TWireClient& chart, std::int64_t patient) {
    return chart.Call("KDTV3 COMPENT",
                      {LiteralArg(std::to_string(patient)), LiteralArg(std::to_string(kProvider)),
                       LiteralArg("100"), LiteralArg("Thrombotic event^"), LiteralArg("12/19/2026")});
}

class TLogBoundTest : public TWritesTest {
protected:
    static constexpr int kWriters = 4;
    static constexpr int kReaders = 2;
    static std::int64_t PatientOf(int writer) { return 300 + writer; }

    TLogBoundTest()
        : TWritesTest([](TServerSettings& settings) {
              settings.MaxLogBytes = kLogBound;
              settings.SessionWritesPerMinute = 0; // writes as fast as the server takes them
          }) {}

    void SetUp() override {
        TDatabase& db = FServer.Db();
        for (int i = 0; i < kWriters; ++i) {
            TStatement patient = db.Prepare("INSERT INTO patients(id, name, ssn, clinic_id) VALUES(?, "
                                            "'PATIENT,WRITER', '000001111', '7;1')");
            patient.Bind(1, PatientOf(i));
            patient.Run();
            TStatement top = db.Prepare(
                "INSERT INTO record_tops(patient_id, goal, clinic_id) VALUES(?, '2.0-3.0', '7;1')");
            top.Bind(1, PatientOf(i));
            top.Run();
        }
    }
};

TEST_F(TLogBoundTest, SustainedWritesKeepTheLogWithinItsBoundAndLoseNothing) {
    std::vector<std::unique_ptr<TWireClient>> writers, readers;
    for (int i = 0; i < kWriters; ++i)
        writers.push_back(OpenChart(kProvider, PatientOf(i)));
    for (int i = 0; i < kReaders; ++i)
        readers.push_back(SignOn(kColleague));

    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    std::atomic<int> acknowledged{0};
    std::atomic<bool> done{false};
    std::mutex mutex;
    std::vector<std::string> failures;
    const auto fail = [&](const std::string& what) {
        std::lock_guard guard(mutex);
        failures.push_back(what);
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < kWriters; ++i)
        threads.emplace_back([&, i] {
            while (std::chrono::steady_clock::now() < end) {
                const TWireReply reply = AddComplication(*writers[static_cast<std::size_t>(i)], PatientOf(i));
                if (!reply.Received || reply.IsError)
                    return fail("write: " + reply.Text);
                ++acknowledged;
            }
        });
    // Readers that never all pause at once: a passive checkpoint alone never starts the log over.
    for (int i = 0; i < kReaders; ++i)
        threads.emplace_back([&, i] {
            while (std::chrono::steady_clock::now() < end) {
                const TWireReply reply = readers[static_cast<std::size_t>(i)]->Call("KDTV1 FLOWTT", {"100"});
                if (!reply.Received || reply.IsError)
                    return fail("read: " + reply.Text);
            }
        });
    std::size_t largestFile = 0;
    std::thread sampler([&] {
        const std::string log = FServer.DatabasePath() + "-wal";
        while (!done) {
            largestFile = std::max(largestFile, FileSize(log));
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    for (std::thread& thread : threads)
        thread.join();
    done = true;
    sampler.join();

    ASSERT_TRUE(failures.empty()) << failures.size() << " calls failed, the first: " << failures.front();
    ASSERT_GT(acknowledged.load(), 0);
    // The log held more than the bound's worth of commits over the run, and never the bound at once.
    EXPECT_GT(static_cast<std::size_t>(acknowledged.load()) * 4096, 4 * kLogBound);
    EXPECT_LE(FServer.Server().Pool().LargestLog(), kLogBound);
    EXPECT_LE(largestFile, kLogBound);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM complications WHERE patient_id >= 300"), acknowledged.load());
}

class TSessionWriteRateTest : public TWritesTest {
protected:
    static constexpr int kPerMinute = 5;
    TSessionWriteRateTest()
        : TWritesTest([](TServerSettings& settings) { settings.SessionWritesPerMinute = kPerMinute; }) {}
};

TEST_F(TSessionWriteRateTest, ASessionBeyondItsWriteRateIsRefusedAndOthersGoOn) {
    auto chart = OpenChart(kProvider, kEnrolled);
    for (int i = 0; i < kPerMinute; ++i) {
        const TWireReply reply = AddComplication(*chart, kEnrolled);
        ASSERT_TRUE(reply.Received && !reply.IsError) << i << ": " << reply.Text;
    }
    const std::int64_t saved = Count("SELECT COUNT(*) FROM complications");
    const TWireReply refused = AddComplication(*chart, kEnrolled);
    ASSERT_TRUE(refused.Received);
    EXPECT_TRUE(refused.IsError);
    EXPECT_NE(refused.Text.find("writes faster than the server takes (5 writes a minute); nothing was saved"),
              std::string::npos)
        << refused.Text;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM complications"), saved);
    // Reads go on for the refused session, and another session of the same user has a bound of
    // its own.
    EXPECT_FALSE(chart->Call("KDTV1 FLOWTT", {std::to_string(kEnrolled)}).IsError);
    ASSERT_EQ(chart->Call("KDTV1 UNLOCK", {std::to_string(kEnrolled)}).Text, "1");
    auto other = OpenChart(kProvider, kEnrolled);
    const TWireReply written = AddComplication(*other, kEnrolled);
    EXPECT_TRUE(written.Received && !written.IsError) << written.Text;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM complications"), saved + 1);
}

} // namespace
