// The access audit of the server program: the rows of answered reads are on file after the
// program is killed, the --audit reader prints them with its filters, and the journal finds the
// warnings by their priority.
#include "server/RunProgram.h"
#include "server/Server.h"
#include "server/ServerProcess.h"
#include "server/Settings.h"
#include "server/WireClient.h"
#include "server/store/Database.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#ifndef TAVREL_SERVER_EXE
#error "the access audit program tests run the server program: TAVREL_SERVER_EXE names it"
#endif

namespace access_audit_program {

// Runs the server program as its own process, signs clients on over the wire and then examines
// what the run left behind: rows in access_audit, the text of the --audit reader, and the log.
// Each test stops or kills the server before it reads the results. After a kill some rows may
// still lie in the spool, so a second server is started inside the test process on the same
// database to move them into the table before they are counted. The options here are shared by all
// the tests and keep the hashing of codes cheap, so that sign-ons are quick.
const std::vector<std::string> kFastCodes = {"--demo", "--hash-ops", "1", "--hash-mem-kib", "8"};

// Starts and stops a server on the database, which puts in what a killed one left in the spool.
void StartAndStopOn(const std::string& path) {
    TServerSettings settings;
    settings.DatabasePath = path;
    settings.ListenAddress = "127.0.0.1";
    // Port 0 lets the system pick a free port, so this start cannot collide with a server already
    // listening.
    settings.Port = 0;
    settings.Log = false;
    TServer server(settings);
    server.Start();
    server.Stop();
    // Wait returns after the server has finished its work, so callers can query the table straight
    // away.
    server.Wait();
}

// Splits at line feeds only, so a carriage return stays at the end of its line, which the CSV
// header check relies on. A final line feed adds no empty line, and empty text gives an empty
// list.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(AccessAuditProgram, NoAnsweredReadIsMissingAfterAKill) {
    TServerProcess server(TAVREL_SERVER_EXE, kFastCodes);
    ASSERT_TRUE(server.Running()) << server.Log();
    TWireClient client;
    client.Connect(server.Port());
    ASSERT_TRUE(client.SignOn("PROV1234", "PROV1234!!"));
    // Without the application context the server refuses the reads, and a refused read leaves no
    // row to count.
    ASSERT_TRUE(client.CreateContext());
    int answered = 0;
    for (int i = 0; i < 300; ++i) {
        // Odd i reads the patient and even i the flow sheet call, so 300 rounds make 150 of each.
        const TWireReply reply = client.Call(i % 2 ? "KDTV PATIENT" : "KDTV1 FLOWTT", {LiteralArg("100")});
        ASSERT_FALSE(reply.IsError) << reply.Text;
        ++answered;
    }
    // SIGKILL cannot be caught, so the process has no chance to write out anything it still holds
    // in memory; each row found later was already outside it.
    server.Stop(SIGKILL);
    const std::string path = server.DatabasePath();
    StartAndStopOn(path);
    TDatabase db(path);
    EXPECT_EQ(db.QueryInt("SELECT COUNT(*) FROM access_audit WHERE event IN ('KDTV PATIENT', 'KDTV1 FLOWTT') "
                          "AND patient_id = 100",
                          0),
              answered);
    EXPECT_EQ(db.QueryInt("SELECT COUNT(*) FROM access_audit WHERE event = 'sign-on'", 0), 1);
    // Put in once: a later start finds the spool empty.
    StartAndStopOn(path);
    // Half of the 300 answered reads are KDTV PATIENT, so 150 rows are expected; a spool put in
    // twice would show more.
    EXPECT_EQ(db.QueryInt("SELECT COUNT(*) FROM access_audit WHERE event = 'KDTV PATIENT'", 0), answered / 2);
}

TEST(AccessAuditProgram, TheReaderPrintsTheRowsOldestFirstWithItsFilters) {
    TServerProcess server(TAVREL_SERVER_EXE, kFastCodes);
    ASSERT_TRUE(server.Running()) << server.Log();
    // Each user reads a different patient, so a filter by user and a filter by patient can both be
    // told apart by the patient number printed.
    for (const auto& [access, verify, patient] :
         {std::tuple{"PROV1234", "PROV1234!!", "100"}, std::tuple{"PHARM1234", "PHARM1234!!", "101"}}) {
        TWireClient client;
        client.Connect(server.Port());
        ASSERT_TRUE(client.SignOn(access, verify));
        ASSERT_TRUE(client.CreateContext());
        ASSERT_FALSE(client.Call("KDTV PATIENT", {LiteralArg(patient)}).IsError);
        client.Goodbye();
    }
    ASSERT_EQ(server.Stop(), 0);
    const std::string db = server.DatabasePath();
    const std::string exe = TAVREL_SERVER_EXE;

    const TProgramResult all = RunProgram({exe, "--audit", "--db", db});
    ASSERT_EQ(all.Status, 0) << all.Output;
    const std::vector<std::string> lines = Lines(all.Output);
    std::vector<std::string> times;
    // The first field is the time, compared as text. Equal neighbours pass, since is_sorted only
    // rejects a step backwards.
    for (const std::string& line : lines)
        times.push_back(line.substr(0, line.find(' ')));
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end())) << all.Output;

    // "no such line" stands for no expectation: as Present it skips the check, and as Absent it is
    // text the output does not hold, so that check passes.
    struct TCase {
        std::vector<std::string> Filter;
        std::string Present, Absent;
    } cases[] = {
        {{"--patient", "100"}, "KDTV PATIENT  100", "KDTV PATIENT  101"},
        {{"--user", "pharmacist,pete"}, "KDTV PATIENT  101", "KDTV PATIENT  100"},
        {{"--from", "2000-01-01", "--to", "2999-12-31"}, "KDTV PATIENT  100", "no such line"},
        {{"--to", "2000-01-01"}, "no such line", "KDTV PATIENT"},
        // A name is a value, never SQL.
        {{"--user", "x' OR '1'='1"}, "no such line", "KDTV PATIENT"},
    };
    for (const TCase& c : cases) {
        std::vector<std::string> argv = {exe, "--audit", "--db", db};
        argv.insert(argv.end(), c.Filter.begin(), c.Filter.end());
        const TProgramResult result = RunProgram(argv);
        SCOPED_TRACE(c.Filter.front() + " " + c.Filter[1]);
        ASSERT_EQ(result.Status, 0) << result.Output;
        if (c.Present != "no such line") {
            EXPECT_NE(result.Output.find(c.Present), std::string::npos) << result.Output;
        }
        EXPECT_EQ(result.Output.find(c.Absent), std::string::npos) << result.Output;
    }

    const TProgramResult csv = RunProgram({exe, "--audit", "--db", db, "--patient", "101", "--csv"});
    ASSERT_EQ(csv.Status, 0) << csv.Output;
    const std::vector<std::string> rows = Lines(csv.Output);
    // This must be fatal, because rows[1] is read below and needs a data line after the header.
    ASSERT_GE(rows.size(), 2u) << csv.Output;
    EXPECT_EQ(rows[0], "at,user,session,address,what,patient,detail\r");
    // The name contains a comma itself, so it must be quoted to remain one field; the commas
    // around it show that the match is the whole field.
    EXPECT_NE(rows[1].find(",\"PHARMACIST,PETE\","), std::string::npos) << rows[1];

    const TProgramResult bad = RunProgram({exe, "--audit", "--db", db, "--from", "12/20/2026"});
    EXPECT_EQ(bad.Status, 2) << bad.Output;
    EXPECT_NE(bad.Output.find("YYYY-MM-DD"), std::string::npos) << bad.Output;
}

TEST(AccessAuditProgram, UnderTheJournalEachLineCarriesItsPriority) {
    // The child inherits this variable, which systemd sets for services whose output goes to the
    // journal. It is removed once the server has started so that programs run later do not see it.
    setenv("JOURNAL_STREAM", "8:1234", 1);
    TServerProcess server(TAVREL_SERVER_EXE, kFastCodes);
    unsetenv("JOURNAL_STREAM");
    ASSERT_TRUE(server.Running()) << server.Log();
    TWireClient client;
    client.Connect(server.Port());
    EXPECT_FALSE(client.SignOn("PROV1234", "wrong"));
    client.Close();
    server.Stop();
    // Both flags start false, so a missing line fails the test just as a wrong priority does. If a
    // message appears more than once, the last one decides.
    bool started = false, refused = false;
    for (const std::string& line : Lines(server.Log())) {
        // The prefixes are syslog levels as the journal reads them: 6 is informational and 4 is a
        // warning.
        if (line.find("server started") != std::string::npos)
            started = line.starts_with("<6>");
        if (line.find("sign-on failed") != std::string::npos)
            refused = line.starts_with("<4>");
    }
    EXPECT_TRUE(started) << server.Log();
    EXPECT_TRUE(refused) << server.Log();
}

} // namespace access_audit_program
