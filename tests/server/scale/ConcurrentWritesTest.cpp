// Sixteen sessions saving at the same moment, each on its own patient: every write succeeds, in
// turn at the server's writer gate. SQLite's own busy wait is switched off here, so
// writers that met each other at SQLite's write lock instead would be refused with "database is
// locked" at once.
#include "../writes/WritesFixture.h"

#include <latch>
#include <mutex>
#include <thread>

namespace {

// Adds patients 300 to 315, one per session, each with a record top. The ids from 300 up also let
// the final counts pick out this test's rows.
class TConcurrentWritesTest : public TWritesTest {
protected:
    static constexpr int kSessions = 16;
    static std::int64_t PatientOf(int session) { return 300 + session; }

    void SetUp() override {
        // With a wait of 0, SQLite reports a held lock immediately instead of retrying, so a
        // collision cannot hide as a short delay.
        FServer.Server().Pool().SetBusyTimeout(0);
        TDatabase& db = FServer.Db();
        TStatement patient =
            db.Prepare("INSERT INTO patients(id, name, ssn, clinic_id) VALUES(?, ?, '000001111', '7;1')");
        TStatement top =
            db.Prepare("INSERT INTO record_tops(patient_id, goal, clinic_id) VALUES(?, '2.0-3.0', '7;1')");
        for (int i = 0; i < kSessions; ++i) {
            patient.Reset();
            patient.Bind(1, PatientOf(i)).Bind(2, "PATIENT,NUMBER" + std::to_string(i));
            patient.Run();
            top.Reset();
            top.Bind(1, PatientOf(i));
            top.Run();
        }
    }
};

TEST_F(TConcurrentWritesTest, SixteenSessionsSavingAtOnceAllSucceed) {
    std::vector<std::unique_ptr<TWireClient>> charts;
    // The charts are opened one after another before any thread starts, so only the writes
    // compete.
    for (int i = 0; i < kSessions; ++i)
        charts.push_back(OpenChart(kProvider, PatientOf(i)));

    std::mutex mutex;
    std::vector<std::string> failures;
    // Each thread counts the latch down and waits for zero, so no save starts until all sixteen
    // are ready.
    std::latch start(kSessions);
    std::vector<std::thread> threads;
    for (int i = 0; i < kSessions; ++i) {
        // The index is captured by value because the loop goes on changing i while the thread
        // runs.
        threads.emplace_back([&, i] {
            TWireClient& chart = *charts[static_cast<std::size_t>(i)];
            const std::string patient = std::to_string(PatientOf(i));
            // Failures are collected under the mutex, since several threads may append at once,
            // and judged after the joins.
            const auto note = [&](const std::string& what, const TWireReply& reply) {
                if (!reply.Received || reply.IsError) {
                    std::lock_guard guard(mutex);
                    failures.push_back(patient + " " + what + ": " + reply.Text);
                }
            };
            start.arrive_and_wait();
            note("save", chart.Call("KDTV1 COMPTEST", {TVisitSave::Typical(PatientOf(i)).Argument()}));
            for (int k = 0; k < 3; ++k)
                note("complication",
                     chart.Call("KDTV3 COMPENT", {LiteralArg(patient), LiteralArg(std::to_string(kProvider)),
                                                  LiteralArg("100"), LiteralArg("Thrombotic event^"),
                                                  LiteralArg("12/19/2026")}));
            note("reminder", chart.Call("KDTV2 REMIND", {LiteralArg(patient), LiteralArg("01/02/2027"),
                                                         LiteralArg("Check CBC")}));
        });
    }
    // Once every thread has ended, the list can be read without the lock.
    for (std::thread& thread : threads)
        thread.join();

    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(failures.empty()) << failures.size() << " writes failed, the first: " << failures.front();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM flowsheet_entries WHERE patient_id >= 300"), kSessions);
    // Three per session come from the COMPENT calls and the fourth from the visit save: 4 * 16 =
    // 64.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM complications WHERE patient_id >= 300"), 4 * kSessions);
}

} // namespace
