// Commits made durable in groups: a writer returns only after a sync that began after its commit,
// one sync serves every commit written before it began, and after a failed sync no commit is
// confirmed again. Then the server's pool: many writers' commits all arrive, each counted,
// with fewer or as many syncs as commits.
#include "server/store/GroupSync.h"
#include "server/store/DatabasePool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

TEST(GroupSyncTest, OneSyncServesEveryCommitWrittenBeforeItBegan) {
    TGroupSync sync;
    std::vector<std::uint64_t> commits;
    for (int i = 0; i < 6; ++i)
        commits.push_back(sync.Committed());
    std::atomic<int> syncs{0};
    std::vector<std::thread> writers;
    for (const std::uint64_t commit : commits)
        writers.emplace_back([&, commit] { sync.WaitDurable(commit, [&] { ++syncs; }); });
    for (std::thread& writer : writers)
        writer.join();
    // Whichever writer synced first, its sync began after all six commits.
    EXPECT_EQ(syncs, 1);
    EXPECT_EQ(sync.Syncs(), 1u);
    EXPECT_EQ(sync.Commits(), 6u);
}

TEST(GroupSyncTest, CommitWrittenDuringASyncWaitsForTheNextOne) {
    TGroupSync sync;
    const std::uint64_t first = sync.Committed();
    std::uint64_t second = 0;
    int syncs = 0;
    sync.WaitDurable(first, [&] {
        ++syncs;
        second = sync.Committed(); // written while the log is being synced: not covered
    });
    EXPECT_EQ(syncs, 1);
    sync.WaitDurable(second, [&] { ++syncs; });
    EXPECT_EQ(syncs, 2);
    sync.WaitDurable(first, [&] { ++syncs; }); // long durable: no sync
    EXPECT_EQ(syncs, 2);
}

TEST(GroupSyncTest, AfterAFailedSyncNoCommitIsCalledDurableAgain) {
    TGroupSync sync;
    const std::uint64_t commit = sync.Committed();
    EXPECT_THROW(sync.WaitDurable(commit, [] { throw std::runtime_error("disk failed"); }),
                 std::runtime_error);
    EXPECT_EQ(sync.Syncs(), 0u);
    // A later sync could succeed without the pages the failed one dropped: neither the same
    // commit nor a new one is confirmed, and no sync is tried.
    int syncs = 0;
    EXPECT_THROW(sync.WaitDurable(commit, [&] { ++syncs; }), std::runtime_error);
    EXPECT_THROW(sync.WaitDurable(sync.Committed(), [&] { ++syncs; }), std::runtime_error);
    EXPECT_EQ(syncs, 0);
}

class GroupSyncPoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "tavrel-groupsync-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        Directory = pattern;
        Path = Directory + "/clinic.db";
        TDatabase db(Path);
        db.Exec("CREATE TABLE saves(writer INTEGER, n INTEGER)");
    }
    void TearDown() override { std::filesystem::remove_all(Directory); }
    std::string Directory;
    std::string Path;
};

TEST_F(GroupSyncPoolTest, EveryCommitOfManyWritersIsCountedAndKept) {
    constexpr int kWriters = 8;
    constexpr int kTransactions = 10;
    TDatabasePool pool(Path);
    pool.SyncInGroups();
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            auto db = pool.Acquire();
            for (int n = 0; n < kTransactions; ++n) {
                TTransaction tx(*db);
                db->Prepare("INSERT INTO saves(writer, n) VALUES(?, ?)").Bind(1, w).Bind(2, n).Run();
                tx.Commit();
            }
            // A write outside a transaction is a commit of its own.
            db->Prepare("INSERT INTO saves(writer, n) VALUES(?, -1)").Bind(1, w).Run();
        });
    }
    for (std::thread& writer : writers)
        writer.join();

    const std::uint64_t commits = kWriters * (kTransactions + 1);
    EXPECT_EQ(pool.GroupSync().Commits(), commits);
    EXPECT_GE(pool.GroupSync().Syncs(), 1u);
    EXPECT_LE(pool.GroupSync().Syncs(), commits);
    {
        // The pool's connections leave the sync to the group; any other connection syncs itself.
        auto db = pool.Acquire();
        EXPECT_EQ(db->QueryInt("PRAGMA synchronous", 0), 1);
    }
    TDatabase check(Path);
    EXPECT_EQ(check.QueryInt("PRAGMA synchronous", 0), 2);
    EXPECT_EQ(check.QueryInt("SELECT COUNT(*) FROM saves", 0), static_cast<std::int64_t>(commits));
}

} // namespace
