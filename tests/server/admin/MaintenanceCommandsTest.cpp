// tavrel-server --backup and --check as an administrator runs them: as their own process beside a
// server that keeps serving. A backup taken in the middle of a stream of saves must restore to a
// sound database holding every save acknowledged before the backup began.
#include "server/RunProgram.h"
#include "server/TestServer.h"
#include "server/WireClient.h"

#include "server/demo/DemoData.h"
#include "server/store/Database.h"
#include "server/store/Schema.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Runs tavrel-server with the arguments and waits for it.
TProgramResult RunServerCommand(std::vector<std::string> args) {
    args.insert(args.begin(), TAVREL_SERVER_EXE);
    return RunProgram(std::move(args));
}

class TTempFolder {
public:
    TTempFolder() {
        std::string pattern = (fs::temp_directory_path() / "tavrel-admin-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a temporary folder");
        FPath = pattern;
    }
    ~TTempFolder() {
        std::error_code ec;
        fs::remove_all(FPath, ec);
    }
    std::string operator/(const std::string& name) const { return (FPath / name).string(); }

private:
    fs::path FPath;
};

// The numbers of the "save N" complications the database holds.
std::set<int> SavesIn(const std::string& path) {
    TDatabase db(path);
    TStatement st = db.Prepare("SELECT description FROM complications WHERE description LIKE 'save %'");
    std::set<int> saves;
    while (st.Step())
        saves.insert(std::stoi(st.Text(0).substr(5)));
    return saves;
}

// One session holding patient 100's chart files complications "save 1", "save 2" ... one after
// another until told to stop; Acknowledged() counts the saves the server has answered.
class TSaveStream {
public:
    explicit TSaveStream(unsigned short port) {
        FClient.Connect(port);
        FClient.SignOnProvider();
        const TWireReply lock = FClient.Call("KDTV1 LOCK", {"100^" + std::to_string(kDemoProviderId)});
        if (lock.IsError || lock.Text != "1")
            throw std::runtime_error("the record lock was refused: " + lock.Text);
        FThread = std::thread([this] { Run(); });
    }
    ~TSaveStream() { Stop(); }

    int Acknowledged() const { return FAcknowledged.load(); }
    // Waits until at least count saves are acknowledged; false when the stream failed first.
    bool WaitFor(int count) {
        std::unique_lock lock(FMutex);
        return FChanged.wait_for(lock, std::chrono::seconds(120), [&] {
            return FAcknowledged.load() >= count || !FFailure.empty();
        }) && FFailure.empty();
    }
    std::string Failure() {
        std::lock_guard lock(FMutex);
        return FFailure;
    }
    void Stop() {
        FStop = true;
        if (FThread.joinable())
            FThread.join();
    }

private:
    void Run() {
        for (int n = 1; !FStop; ++n) {
            const TWireReply reply =
                FClient.Call("KDTV3 COMPENT", {"100", std::to_string(kDemoProviderId), "100",
                                               "save " + std::to_string(n), "01/15/2024"});
            std::lock_guard lock(FMutex);
            if (!reply.Received || reply.IsError || reply.Text != "1") {
                FFailure = "save " + std::to_string(n) + " failed: " + reply.Text;
                FChanged.notify_all();
                return;
            }
            FAcknowledged = n;
            FChanged.notify_all();
        }
    }

    TWireClient FClient;
    std::thread FThread;
    std::atomic<bool> FStop{false};
    std::atomic<int> FAcknowledged{0};
    std::mutex FMutex;
    std::condition_variable FChanged;
    std::string FFailure;
};

TEST(MaintenanceCommandsTest, BackupDuringAStreamOfSavesRestoresEverySaveAcknowledgedBeforeIt) {
    TTestServer server(TTestServerOptions{.Demo = true, .Threads = 4, .Log = false, .Adjust = {}});
    TTempFolder folder;
    TSaveStream stream(server.Port());
    ASSERT_TRUE(stream.WaitFor(20)) << stream.Failure();

    constexpr int kBackups = 3;
    for (int round = 1; round <= kBackups; ++round) {
        SCOPED_TRACE("backup " + std::to_string(round));
        const std::string file = folder / ("backup-" + std::to_string(round) + ".db");
        const int acknowledgedBefore = stream.Acknowledged();
        const TProgramResult backup = RunServerCommand({"--backup", file, "--db", server.DatabasePath()});
        ASSERT_EQ(backup.Status, 0) << backup.Output;
        // The stream goes on after the backup: the server was serving all along.
        const int acknowledgedAfter = stream.Acknowledged();
        ASSERT_TRUE(stream.WaitFor(acknowledgedAfter + 10)) << stream.Failure();

        // The backup is one file, for its owner only.
        EXPECT_FALSE(fs::exists(file + "-wal"));
        struct stat info {};
        ASSERT_EQ(stat(file.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);

        // Restored where a server would keep it, it passes the check and holds an unbroken run of
        // saves from the first to one at least as late as the last acknowledged before the backup.
        const std::string restored = folder / ("restored-" + std::to_string(round) + ".db");
        fs::copy_file(file, restored);
        const TProgramResult check = RunServerCommand({"--check", "--db", restored});
        EXPECT_EQ(check.Status, 0) << check.Output;
        const std::set<int> saves = SavesIn(restored);
        ASSERT_FALSE(saves.empty());
        EXPECT_EQ(*saves.begin(), 1);
        EXPECT_EQ(static_cast<int>(saves.size()), *saves.rbegin()) << "a save is missing inside the run";
        EXPECT_GE(*saves.rbegin(), acknowledgedBefore);
        EXPECT_LT(*saves.rbegin(), stream.Acknowledged());
    }
    stream.Stop();
    EXPECT_EQ(stream.Failure(), "");
}

TEST(MaintenanceCommandsTest, FailedBackupLeavesNoFileAndAnEarlierBackupWhole) {
    TTempFolder folder;
    const std::string database = folder / "clinic.db";
    {
        TDatabase db(database);
        MigrateSchema(db);
    }
    const std::string earlier = folder / "earlier.db";
    ASSERT_EQ(RunServerCommand({"--backup", earlier, "--db", database}).Status, 0);
    const auto earlierSize = fs::file_size(earlier);
    std::ofstream(folder / "notes.txt") << "not a database\n";

    struct TCase {
        std::string Name;
        std::vector<std::string> Args;
        std::string Message;
    };
    const std::vector<TCase> cases = {
        {"no database", {"--backup", folder / "new.db", "--db", folder / "missing.db"}, "no database"},
        {"onto the database", {"--backup", database, "--db", database}, "is the database itself"},
        {"onto its log", {"--backup", database + "-wal", "--db", database}, "is the database itself"},
        {"not a Tavrel database", {"--backup", earlier, "--db", folder / "notes.txt"}, "not"},
        {"into a missing folder", {"--backup", folder / "none/new.db", "--db", database}, "cannot create"},
        {"with another command",
         {"--backup", folder / "new.db", "--db", database, "--demo"},
         "take only --db"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TProgramResult result = RunServerCommand(c.Args);
        EXPECT_NE(result.Status, 0);
        EXPECT_NE(result.Output.find(c.Message), std::string::npos) << result.Output;
    }
    EXPECT_FALSE(fs::exists(folder / "new.db"));
    EXPECT_FALSE(fs::exists(folder / "missing.db")) << "the backup created the database it was to copy";
    EXPECT_EQ(fs::file_size(earlier), earlierSize);
    for (const auto& entry : fs::directory_iterator(folder / ""))
        EXPECT_EQ(entry.path().string().find(".partial-"), std::string::npos) << entry.path();

    // A second backup under the same name replaces the first.
    {
        TDatabase db(database);
        db.Exec("CREATE TABLE filler(x TEXT)");
        db.Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                "INSERT INTO filler SELECT printf('%0500d', i) FROM n");
    }
    ASSERT_EQ(RunServerCommand({"--backup", earlier, "--db", database}).Status, 0);
    EXPECT_GT(fs::file_size(earlier), earlierSize);
}

TEST(MaintenanceCommandsTest, CheckTellsEachStateByItsExitStatus) {
    TTempFolder folder;
    // A migrated database with enough rows for several pages of its own.
    const auto migrated = [&](const std::string& name, const std::function<void(TDatabase&)>& change) {
        const std::string path = folder / name;
        TDatabase db(path);
        MigrateSchema(db);
        db.Exec("CREATE TABLE filler(x TEXT)");
        db.Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                "INSERT INTO filler SELECT printf('%0500d', i) FROM n");
        if (change)
            change(db);
        return path;
    };
    const std::string sound = migrated("sound.db", {});
    const std::string older = migrated("older.db", [](TDatabase& db) {
        db.Exec("UPDATE schema_version SET version = version - 1 WHERE grp = 'core'");
    });
    const std::string newer = migrated("newer.db", [](TDatabase& db) {
        db.Exec("UPDATE schema_version SET version = version + 1 WHERE grp = 'writes'");
    });
    const std::string orphan = migrated("orphan.db", [](TDatabase& db) {
        db.Exec("PRAGMA foreign_keys = OFF");
        db.Exec("INSERT INTO user_keys(user_id, key) VALUES(999999, 'PROVIDER')");
    });
    const std::string damaged = migrated("damaged.db", {});
    {
        // Garbage over the last pages, where the filler rows lie.
        std::fstream file(damaged, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(static_cast<std::streamoff>(fs::file_size(damaged) - 3 * 4096 + 100));
        const std::string garbage(2 * 4096, '\x5a');
        file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    }
    const std::string unversioned = folder / "unversioned.db";
    TDatabase(unversioned).Exec("CREATE TABLE t(x)");
    std::ofstream(folder / "notes.txt") << std::string(8192, 'n');

    struct TCase {
        std::string Name;
        std::string Path;
        int Status;
        std::string Output;
    };
    const std::vector<TCase> cases = {
        {"sound", sound, 0, "result: sound"},
        {"missing", folder / "missing.db", 1, "cannot open"},
        {"not SQLite", folder / "notes.txt", 1, "cannot be read"},
        {"not Tavrel", unversioned, 1, "not a Tavrel database"},
        {"damaged", damaged, 3, "result: damaged"},
        {"orphaned rows", orphan, 3, "1 row(s) of user_keys -> users refer to a missing row"},
        {"older schema", older, 4, "schema older"},
        {"newer schema", newer, 5, "schema newer"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TProgramResult result = RunServerCommand({"--check", "--db", c.Path});
        EXPECT_EQ(result.Status, c.Status) << result.Output;
        EXPECT_NE(result.Output.find(c.Output), std::string::npos) << result.Output;
    }
    EXPECT_FALSE(fs::exists(folder / "missing.db")) << "the check created the database";
    // The check reads only: the older database is not brought up to date by it.
    EXPECT_EQ(RunServerCommand({"--check", "--db", older}).Status, 4);
}

} // namespace
