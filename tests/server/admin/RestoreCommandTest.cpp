// tavrel-server --restore as an administrator runs it: the backup in place of the database, never
// under a running server, never mixed with the old database's log.
#include "server/RunProgram.h"
#include "server/ScratchDirectory.h"
#include "server/ServerProcess.h"
#include "server/WireClient.h"

#include "server/store/Database.h"
#include "server/store/Schema.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// Drives the server program's restore command as a child process and judges it by exit status,
// printed text and the files left on disk. Each test builds its databases in a scratch directory,
// takes a backup with the program itself, runs the restore, then reopens the result to count rows
// or compares raw bytes. The databases built here are closed before the program runs on them, so a
// refusal can only come from the arguments, the backup or a server that is really running.
TProgramResult RunServer(std::vector<std::string> args) {
    args.insert(args.begin(), TAVREL_SERVER_EXE);
    return RunProgram(std::move(args));
}

class RestoreCommandTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return Directory.Path(name); }

    // A clinic database holding the rows "row 1" to "row count" in a table of their own.
    static void MakeDatabase(const std::string& path, int count) {
        TDatabase db(path);
        MigrateSchema(db);
        db.Exec("CREATE TABLE rows_kept(x TEXT)");
        // The recursion adds i + 1 only while i is below count: for 10 the last row added comes
        // from i = 9, giving exactly ten rows. The first SELECT has no condition, so a count of 0
        // would still give one row.
        db.Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                std::to_string(count) + ") INSERT INTO rows_kept SELECT 'row ' || i FROM n");
    }
    // Opening the database replays a log lying beside it, so the count includes rows that are only
    // in the -wal.
    static int Rows(const std::string& path) {
        TDatabase db(path);
        return static_cast<int>(db.QueryInt("SELECT COUNT(*) FROM rows_kept", -1));
    }

    TScratchDirectory Directory{"tavrel-restore"};
};

// A server that ended without closing its database (a crash, a power cut) leaves commits in the
// -wal that the file itself does not hold yet; the next opening replays them.
void AddRowsLeftInTheLog(const std::string& path, int from, int to) {
    // The writer is a separate process because it must end with its connection still open, which
    // the test process could not do without ending itself.
    const pid_t child = fork();
    if (child == 0) {
        sqlite3* db = nullptr;
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
            _exit(1);
        // Automatic checkpoints are turned off so that no commit is moved from the log into the
        // database file while the rows are written.
        const std::string sql = "PRAGMA wal_autocheckpoint = 0; WITH RECURSIVE n(i) AS (SELECT " +
                                std::to_string(from) + " UNION ALL SELECT i + 1 FROM n WHERE i < " +
                                std::to_string(to) + ") INSERT INTO rows_kept SELECT 'row ' || i FROM n";
        // _exit runs no destructors or exit handlers and sqlite3_close is not called, so the
        // checkpoint that a last close performs does not happen and the rows stay in the log.
        _exit(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// The backup holds rows 1 to 10 and the log then brings the database to 20. Any count above 10
// after the restore means that the old log was replayed over the restored file.
TEST_F(RestoreCommandTest, RestoreOverANewerLogGivesExactlyTheBackupsRows) {
    const std::string database = Path("clinic.db");
    const std::string backup = Path("backup.db");
    MakeDatabase(database, 10);
    ASSERT_EQ(RunServer({"--backup", backup, "--db", database}).Status, 0);
    AddRowsLeftInTheLog(database, 11, 20);
    ASSERT_GT(fs::file_size(database + "-wal"), 0u) << "the fixture needs commits left in the log";
    // The mode differs from the 0600 of a backup file, so a restore that merely carried over the
    // backup's mode would fail the check below.
    chmod(database.c_str(), 0640);

    const TProgramResult restored = RunServer({"--restore", backup, "--db", database});
    ASSERT_EQ(restored.Status, 0) << restored.Output;
    EXPECT_NE(restored.Output.find("restored"), std::string::npos) << restored.Output;
    // The log files are looked for before Rows opens the database, because opening one in WAL mode
    // can create them again.
    EXPECT_FALSE(fs::exists(database + "-wal"));
    EXPECT_FALSE(fs::exists(database + "-shm"));
    struct stat info {};
    ASSERT_EQ(stat(database.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u) << "the restored file keeps the database's mode";
    EXPECT_EQ(Rows(database), 10) << "the old log's rows came back";
    const TProgramResult check = RunServer({"--check", "--db", database});
    EXPECT_EQ(check.Status, 0) << check.Output;
    // The replaced state is kept whole beside it, its log included.
    EXPECT_EQ(Rows(database + ".before-restore"), 20);
}

TEST_F(RestoreCommandTest, RefusalsLeaveTheDatabaseAsItWas) {
    const std::string database = Path("clinic.db");
    MakeDatabase(database, 5);
    {
        TDatabase db(database);
        db.Exec("PRAGMA journal_mode = DELETE"); // one file, so its bytes tell every change
    }
    const std::string good = Path("good.db");
    ASSERT_EQ(RunServer({"--backup", good, "--db", database}).Status, 0);
    const std::string newer = Path("newer.db");
    MakeDatabase(newer, 1);
    TDatabase(newer).Exec("UPDATE schema_version SET version = version + 1 WHERE grp = 'core'");
    const std::string damaged = Path("damaged.db");
    MakeDatabase(damaged, 400);
    {
        // Leaving WAL mode moves the log's content into the file, so the size taken below covers
        // all pages and no log can hide the damage.
        TDatabase(damaged).Exec("PRAGMA journal_mode = DELETE");
        // Opening for both reading and writing keeps the existing content; out alone would
        // truncate the file.
        std::fstream file(damaged, std::ios::in | std::ios::out | std::ios::binary);
        // Counted in pages of 4096 bytes, the garbage starts 100 bytes into the third page from
        // the end and runs for 8192 bytes, ending 100 bytes into the last page.
        file.seekp(static_cast<std::streamoff>(fs::file_size(damaged) - 3 * 4096 + 100));
        const std::string garbage(2 * 4096, '\x5a');
        file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    }
    std::ofstream(Path("notes.txt")) << std::string(8192, 'n');
    const std::string before = FileBytes(database);

    // Statuses 1, 3 and 5 match what --check returns for an unreadable, damaged or newer database;
    // 2 marks arguments that cannot be carried out.
    const struct {
        const char* Name;
        std::string Backup;
        int Status;
        const char* Says;
    } cases[] = {
        {"missing backup", Path("none.db"), 1, "not restored"},
        {"not a database", Path("notes.txt"), 1, "not restored"},
        {"damaged backup", damaged, 3, "damaged"},
        {"newer backup", newer, 5, "schema newer"},
        {"the database itself", database, 2, "is the database itself"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TProgramResult result = RunServer({"--restore", c.Backup, "--db", database});
        EXPECT_EQ(result.Status, c.Status) << result.Output;
        EXPECT_NE(result.Output.find(c.Says), std::string::npos) << result.Output;
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing two whole database files.
        EXPECT_TRUE(FileBytes(database) == before);
        EXPECT_FALSE(fs::exists(database + ".before-restore"));
    }
    // The backup is a good one here, so only the added --demo can cause the refusal.
    EXPECT_EQ(RunServer({"--restore", good, "--db", database, "--demo"}).Status, 2);
    // No partial copy is left behind.
    for (const auto& entry : fs::directory_iterator(Directory.Root()))
        EXPECT_EQ(entry.path().filename().string().find(".restore-"), std::string::npos) << entry.path();
}

TEST_F(RestoreCommandTest, RefusedWhileAServerUsesTheDatabase) {
    TServerProcess server(TAVREL_SERVER_EXE, {"--demo", "--hash-ops", "1", "--hash-mem-kib", "8"});
    ASSERT_TRUE(server.Running()) << server.Log();
    const std::string backup = Path("backup.db");
    ASSERT_EQ(RunServer({"--backup", backup, "--db", server.DatabasePath()}).Status, 0);

    // The same command with the same backup succeeds at the end of the test, which shows that the
    // running server is the only reason for this refusal.
    const TProgramResult refused = RunServer({"--restore", backup, "--db", server.DatabasePath()});
    EXPECT_EQ(refused.Status, 1) << refused.Output;
    EXPECT_NE(refused.Output.find("a server is using"), std::string::npos) << refused.Output;
    EXPECT_FALSE(fs::exists(server.DatabasePath() + ".before-restore"));
    TWireClient client;
    client.Connect(server.Port());
    client.SignOnProvider();
    EXPECT_EQ(client.Call("KDTV PATIENT", {"100"}).Text.substr(0, 14), "100^DOE,JOHN Q");

    // The server must have exited before the restore is tried again, so a failed stop ends the
    // test here.
    ASSERT_EQ(server.Stop(), 0);
    const TProgramResult restored = RunServer({"--restore", backup, "--db", server.DatabasePath()});
    EXPECT_EQ(restored.Status, 0) << restored.Output;
}

} // namespace
