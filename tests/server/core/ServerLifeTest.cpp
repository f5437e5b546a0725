// The server program's life as the service runs it: SIGHUP re-reads and serves on, and a start
// that cannot succeed (no database, a damaged one, bad settings) ends with a status of its own and
// leaves the database path as it was; --init makes a new database, once.
#include "server/RunProgram.h"
#include "server/ScratchDirectory.h"
#include "server/ServerProcess.h"
#include "server/WireClient.h"

#include "server/store/Database.h"
#include "server/store/Schema.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#ifndef TAVREL_SERVER_EXE
#error "the executable tests run the server program: TAVREL_SERVER_EXE names it"
#endif

namespace fs = std::filesystem;

namespace {

TProgramResult RunServer(std::vector<std::string> args) {
    args.insert(args.begin(), TAVREL_SERVER_EXE);
    return RunProgram(std::move(args));
}

class ServerLifeTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return Directory.Path(name); }

    TScratchDirectory Directory{"tavrel-life"};
};

TEST_F(ServerLifeTest, HangUpReloadsAndServesOn) {
    TServerProcess server(TAVREL_SERVER_EXE, {"--demo", "--hash-ops", "1", "--hash-mem-kib", "8"});
    ASSERT_TRUE(server.Running()) << server.Log();
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(kill(server.Pid(), SIGHUP), 0);
        // The log line tells the signal arrived; wait for it (no timing is asserted).
        const std::size_t expected = static_cast<std::size_t>(round) + 1;
        const auto reloads = [&] {
            const std::string log = server.Log();
            std::size_t count = 0;
            for (std::size_t at = log.find("SIGHUP"); at != std::string::npos;
                 at = log.find("SIGHUP", at + 1))
                ++count;
            return count;
        };
        for (int i = 0; i < 600 && reloads() < expected; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(reloads(), expected) << server.Log();
        TWireClient client;
        client.Connect(server.Port());
        client.SignOnProvider();
        EXPECT_EQ(client.Call("KDTV PATIENT", {"100"}).Text.substr(0, 14), "100^DOE,JOHN Q");
    }
    EXPECT_EQ(server.Stop(), 0) << server.Log();
}

TEST_F(ServerLifeTest, RefusedStartsEndWithTheirOwnStatusAndChangeNothing) {
    // A sound database damaged on purpose: garbage over the pages where its filler rows lie.
    const std::string damaged = Path("damaged.db");
    {
        TDatabase db(damaged);
        MigrateSchema(db);
        db.Exec("CREATE TABLE filler(x TEXT)");
        db.Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                "INSERT INTO filler SELECT printf('%0500d', i) FROM n");
        db.Exec("PRAGMA journal_mode = DELETE");
    }
    {
        std::fstream file(damaged, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(static_cast<std::streamoff>(fs::file_size(damaged) - 3 * 4096 + 100));
        const std::string garbage(2 * 4096, '\x5a');
        file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    }
    const std::string damagedBytes = FileBytes(damaged);
    const std::string missing = Path("mistyped.db");

    const struct {
        const char* Name;
        std::vector<std::string> Args;
        int Status;
        const char* Says;
    } cases[] = {
        {"serving a missing database", {"--db", missing, "--port", "0"}, 6, "--init"},
        {"adding a user to a missing database",
         {"--db", missing, "--add-user", "DOE,JANE"},
         6,
         "no database"},
        {"storing a version in a missing database",
         {"--db", missing, "--required-version", "1.2"},
         6,
         "no database"},
        {"serving a damaged database", {"--db", damaged, "--port", "0"}, 3, "damaged"},
        {"the demo into a damaged database", {"--db", damaged, "--port", "0", "--demo"}, 3, "--restore"},
        {"adding a user to a damaged database", {"--db", damaged, "--add-user", "DOE,JANE"}, 3, "damaged"},
        {"bad settings", {"--db", damaged, "--port", "99999"}, 2, "--port needs a number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A server that wrongly starts serving is ended by timeout (status 124), not waited for.
        // On loopback, so that clear text on the network is not what refuses the start.
        std::vector<std::string> args = {"/usr/bin/timeout", "120", TAVREL_SERVER_EXE, "--listen",
                                         "127.0.0.1"};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        const TProgramResult result = RunProgram(args);
        EXPECT_EQ(result.Status, c.Status) << result.Output;
        EXPECT_NE(result.Output.find(c.Says), std::string::npos) << result.Output;
        EXPECT_FALSE(fs::exists(missing)) << "a mistyped path became a new database";
        EXPECT_TRUE(FileBytes(damaged) == damagedBytes) << "the refused start changed the damaged database";
        EXPECT_FALSE(fs::exists(damaged + "-wal"));
    }
}

TEST_F(ServerLifeTest, InitMakesANewEmptyDatabaseOnce) {
    const std::string path = Path("clinic.db");
    const TProgramResult made = RunServer({"--init", "--db", path});
    ASSERT_EQ(made.Status, 0) << made.Output;
    EXPECT_EQ(RunServer({"--check", "--db", path}).Status, 0);
    {
        TDatabase db(path);
        EXPECT_EQ(db.QueryInt("SELECT COUNT(*) FROM users", -1), 0);
        EXPECT_EQ(db.QueryInt("SELECT COUNT(*) FROM patients", -1), 0);
        db.Exec("INSERT INTO settings(key, value) VALUES('marker', 'kept')");
    }
    // A second --init takes nothing over, whatever the file holds.
    const std::string notes = Path("notes.txt");
    std::ofstream(notes) << "not a database";
    for (const std::string& existing : {path, notes}) {
        const std::string before = FileBytes(existing);
        const TProgramResult again = RunServer({"--init", "--db", existing});
        EXPECT_EQ(again.Status, 1) << again.Output;
        EXPECT_NE(again.Output.find("is there already"), std::string::npos) << again.Output;
        EXPECT_TRUE(FileBytes(existing) == before);
    }
    TDatabase db(path);
    EXPECT_EQ(db.QueryInt("SELECT COUNT(*) FROM settings WHERE key = 'marker'", 0), 1);
    // A folder that is not there: refused, nothing made.
    EXPECT_EQ(RunServer({"--init", "--db", Path("none/clinic.db")}).Status, 1);
}

} // namespace
