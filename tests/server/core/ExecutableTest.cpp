// The tavrel-server executable: its first output line, the demo set, migration of an existing
// database, and a clean exit on SIGTERM.
#include "server/WireClient.h"

#include "server/store/Database.h"
#include "server/store/Schema.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#ifndef TAVREL_SERVER_EXE
#error "the executable tests run the server program: TAVREL_SERVER_EXE names it"
#endif

namespace {

// Runs the server program as a child process, with a new temporary directory and database for each
// test. Start launches it on a port the system picks and hands back the first line it prints, from
// which PortOf takes the port for a client; an empty line means the server ended without
// listening. Pid holds a single child, so a test must reap it, through Stop or its own waitpid,
// before it calls Start again. Some tests also open the database file directly, to check or
// prepare what the server finds there.
class ExecutableTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "tavrel-exe-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        Directory = pattern;
        Db = Directory + "/clinic.db";
    }
    void TearDown() override {
        // A test that ended early leaves its server running; it is killed and reaped before its
        // directory is removed.
        if (Pid > 0) {
            kill(Pid, SIGKILL);
            waitpid(Pid, nullptr, 0);
        }
        std::filesystem::remove_all(Directory);
    }

    // Starts the server and returns its first stdout line.
    std::string Start(std::vector<std::string> extra) {
        int out[2];
        EXPECT_EQ(pipe(out), 0);
        std::vector<std::string> args = {TAVREL_SERVER_EXE, "--db",   Db, "--listen",
                                         "127.0.0.1",       "--port", "0"};
        // The extra options come after the defaults, so a test that passes --listen again relies
        // on the later value taking effect.
        args.insert(args.end(), extra.begin(), extra.end());
        Pid = fork();
        if (Pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            std::vector<char*> argv;
            // argv holds pointers into the strings of args, which must stay unchanged until execv.
            for (auto& arg : args)
                argv.push_back(arg.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            // Reached only if execv fails. _exit leaves at once, so the child neither runs the
            // rest of the tests nor flushes buffers copied from the parent.
            _exit(127);
        }
        // The parent must drop its copy of the write end, or the read below would never see the
        // end of the pipe when the server exits without a line.
        close(out[1]);
        std::string line;
        char c = 0;
        // Reading byte by byte stops exactly at the newline. The call blocks until the server
        // prints a line or closes its output.
        while (read(out[0], &c, 1) == 1 && c != '\n')
            line += c;
        close(out[0]);
        return line;
    }
    int Stop() {
        kill(Pid, SIGTERM);
        int status = 0;
        waitpid(Pid, &status, 0);
        // The process is reaped and its number may be given to another one, so TearDown must not
        // signal it.
        Pid = -1;
        // A server killed by a signal has no exit status; -1 keeps that apart from a clean 0.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    static unsigned short PortOf(const std::string& line) {
        // The last colon is the one before the port, also in the IPv6 form: "listening on
        // [::]:4000" gives 4000.
        return static_cast<unsigned short>(std::stoi(line.substr(line.rfind(':') + 1)));
    }

    std::string Directory;
    std::string Db;
    pid_t Pid = -1;
};

TEST_F(ExecutableTest, ListensSignsOnAndStopsCleanly) {
    const std::string line = Start({"--demo"});
    ASSERT_EQ(line.rfind("listening on 127.0.0.1:", 0), 0u) << line;
    TWireClient client;
    client.Connect(PortOf(line));
    client.SignOnProvider();
    EXPECT_EQ(client.Call("KDTV PATIENT", {"100"}).Text.substr(0, 14), "100^DOE,JOHN Q");
    EXPECT_EQ(Stop(), 0);
    EXPECT_TRUE(client.WaitForClose());
}

TEST_F(ExecutableTest, DemoIsLoadedOnlyIntoAnEmptyDatabaseAndDataSurvivesARestart) {
    ASSERT_FALSE(Start({"--demo"}).empty());
    ASSERT_EQ(Stop(), 0);
    const std::string line = Start({"--demo", "--required-version", "1.2.3.4"});
    ASSERT_FALSE(line.empty());
    {
        TDatabase db(Db);
        EXPECT_EQ(db.QueryInt("SELECT COUNT(*) FROM patients WHERE id = 100", 0), 1);
        // Still the three users of the first start: a second load of the demo set would have added
        // to them or failed.
        EXPECT_EQ(db.QueryInt("SELECT COUNT(*) FROM users", 0), 3);
    }
    TWireClient client;
    client.Connect(PortOf(line));
    client.SignOnProvider();
    EXPECT_EQ(client.Call("KDWU PARAM", {"KDTV GUI VERSION"}).Text, "1.2.3.4");
    EXPECT_EQ(Stop(), 0);
}

TEST_F(ExecutableTest, DualStackListenerTakesIpv4Clients) {
    const std::string line = Start({"--demo", "--listen", "::", "--plaintext"});
    if (line.empty())
        GTEST_SKIP() << "no IPv6 on this machine";
    ASSERT_EQ(line.rfind("listening on [::]:", 0), 0u) << line;
    TWireClient client;
    client.Connect(PortOf(line)); // 127.0.0.1 reaches the IPv6 socket as a mapped address
    EXPECT_TRUE(client.SignOn("PROV1234", "PROV1234!!"));
    EXPECT_EQ(Stop(), 0);
}

TEST_F(ExecutableTest, DatabaseOfANewerServerIsNotUsed) {
    ASSERT_FALSE(Start({"--demo"}).empty());
    ASSERT_EQ(Stop(), 0);
    {
        TDatabase db(Db);
        db.Exec("UPDATE schema_version SET version = version + 1 WHERE grp = 'core'");
    }
    EXPECT_EQ(Start({}), ""); // it never listens
    // Waited for without Stop, because a SIGTERM could end the process before it gives its own
    // exit status.
    int status = 0;
    waitpid(Pid, &status, 0);
    Pid = -1;
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 5); // its own status: the unit does not restart it
}

// A copy in the rollback journal's mode (as a backup is) that a newer server wrote: the refused
// start leaves every byte of it as it was, and makes no log beside it.
TEST_F(ExecutableTest, RefusedNewerDatabaseKeepsEveryByte) {
    {
        TDatabase db(Db);
        // Builds the schema in this process, so no server has touched the file before the refused
        // start.
        MigrateSchema(db);
        db.Exec("UPDATE schema_version SET version = version + 1 WHERE grp = 'reads'");
        db.Exec("PRAGMA journal_mode = DELETE");
    }
    const auto bytes = [this] {
        std::ifstream file(Db, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    };
    const std::string before = bytes();
    // An SQLite file begins with a 100-byte header; the check also makes sure that byte 18, read
    // next, exists.
    ASSERT_GT(before.size(), 100u);
    ASSERT_EQ(before[18], 1); // the rollback journal's file format
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{}, std::vector<std::string>{"--demo"}}) {
        EXPECT_EQ(Start(command), "");
        int status = 0;
        waitpid(Pid, &status, 0);
        Pid = -1;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 5);
        // Compared inside EXPECT_TRUE so that a failure does not print two binary files.
        EXPECT_TRUE(bytes() == before) << "the refused start changed the database";
        EXPECT_FALSE(std::filesystem::exists(Db + "-wal"));
    }
}

TEST_F(ExecutableTest, BadArgumentsAreRefusedWithUsage) {
    // 70000 is above 65535, the highest TCP port; the other case is an option the server does not
    // know.
    for (std::vector<std::string> bad :
         {std::vector<std::string>{"--port", "70000"}, std::vector<std::string>{"--bogus"}}) {
        EXPECT_EQ(Start(bad), "");
        int status = 0;
        waitpid(Pid, &status, 0);
        Pid = -1;
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 2);
    }
}

} // namespace
