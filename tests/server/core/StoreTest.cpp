// The store and the framework underneath the procedures: dates, pieces, transactions, migrations,
// and the dispatcher's access levels and write transactions.
#include "server/TestServer.h"

#include "server/rpc/Dates.h"
#include "server/rpc/Dispatcher.h"
#include "server/rpc/LockTable.h"
#include "server/rpc/Pieces.h"
#include "server/store/Database.h"
#include "server/store/DatabasePool.h"
#include "server/store/Schema.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace std::chrono;

// A date number is the year less 1700, then month and day: 2025-12-21 gives 325, 12, 21. The time
// follows the point as hours and minutes with trailing zeros dropped, so 14:30 is .143, 10:00 is
// .1 and 9:05 keeps its leading zero as .0905. Minutes of -1 mean a date without a time.
TEST(DatesTest, ServerDateNumbers) {
    const std::vector<std::tuple<TDateTime, std::string>> cases = {
        {TDateTime{2025y / December / 21, -1}, "3251221"},
        {TDateTime{2025y / December / 21, 14 * 60 + 30}, "3251221.143"},
        {TDateTime{2025y / December / 21, 9 * 60 + 5}, "3251221.0905"},
        {TDateTime{2025y / December / 21, 0}, "3251221"},
        {TDateTime{1999y / January / 1, 10 * 60}, "2990101.1"},
    };
    for (const auto& [dt, text] : cases) {
        EXPECT_EQ(ServerDateNumber(dt), text);
        const auto back = ParseServerDateNumber(text);
        ASSERT_TRUE(back.has_value()) << text;
        EXPECT_EQ(back->Date, dt.Date);
        // Midnight is written without a fraction, just like a date with no time, so the text
        // cannot give back 0 and only later times are compared.
        if (dt.Minutes > 0) {
            EXPECT_EQ(back->Minutes, dt.Minutes);
        }
    }
    // Refused are a missing digit, month 13, a point with nothing after it, a letter in the time
    // and a day that does not exist (30 February 2025).
    for (const char* bad : {"", "325122", "3251321", "3251221.", "3251221.9x", "abcdefg", "3250230"})
        EXPECT_FALSE(ParseServerDateNumber(bad).has_value()) << bad;
}

TEST(DatesTest, ClientDateTexts) {
    struct TCase {
        const char* Text;
        year_month_day Date;
        int Minutes;
    };
    // Expected minutes count from midnight: 9:30 AM is 9 * 60 + 30 = 570, 12:05 AM is 5 because
    // hour 12 before noon is hour 0, and 1:15 PM is 13 * 60 + 15 = 795. A two-digit 19 is read as
    // 2019, and the server's own date number is accepted too.
    const std::vector<TCase> cases = {
        {"12/21/2025", 2025y / December / 21, -1},         {"3/4/2019", 2019y / March / 4, -1},
        {"12/20/19", 2019y / December / 20, -1},           {"12/28/2026@9:30 AM", 2026y / December / 28, 570},
        {"12/28/2026@12:05 AM", 2026y / December / 28, 5}, {"12/28/2026 1:15 PM", 2026y / December / 28, 795},
        {"12/28/2026@14:30", 2026y / December / 28, 870},  {"2026-12-28", 2026y / December / 28, -1},
        {"3261228.0930", 2026y / December / 28, 570},
    };
    for (const auto& c : cases) {
        const auto dt = ParseClientDate(c.Text);
        ASSERT_TRUE(dt.has_value()) << c.Text;
        EXPECT_EQ(dt->Date, c.Date) << c.Text;
        EXPECT_EQ(dt->Minutes, c.Minutes) << c.Text;
    }
    // A date needs all three parts, a real calendar day and a year of no more than four digits.
    // Hour 13 is fine by itself but not together with PM.
    for (const char* bad : {"", "13/01/2020", "2/30/2020", "12/21", "12/21/20255", "tomorrow",
                            "12/21/2025@25:00", "12/21/2025@13:00 PM"})
        EXPECT_FALSE(ParseClientDate(bad).has_value()) << bad;
}

TEST(DatesTest, ChartDayNumberCountsFromThe30thOfDecember1899) {
    EXPECT_DOUBLE_EQ(ChartDayNumber(TDateTime{1899y / December / 31, -1}), 1.0);
    // The time is the fraction of the day: 18 hours of 24 add 0.75 to day 43831.
    EXPECT_DOUBLE_EQ(ChartDayNumber(TDateTime{2020y / January / 1, 18 * 60}), 43831.75);
    EXPECT_EQ(ShortDate(2026y / March / 4), "03/04/2026");
    EXPECT_EQ(IsoText(TDateTime{2026y / March / 4, 9 * 60 + 7}), "2026-03-04 09:07");
}

TEST(PiecesTest, PiecesAndNumbers) {
    EXPECT_EQ(Piece("a^b^c", 2), "b");
    // Pieces count from 1 and one past the end reads as empty, so the result alone does not tell a
    // missing piece from an empty one.
    EXPECT_EQ(Piece("a^b^c", 4), "");
    EXPECT_EQ(Piece("a|b", 2, '|'), "b");
    EXPECT_EQ(Piece("", 1), "");
    // Two separators always bound three pieces, even when all are empty; joining likewise keeps
    // the empty middle piece, so positions do not shift.
    EXPECT_EQ(SplitPieces("^^").size(), 3u);
    EXPECT_EQ(JoinPieces({"a", "", "c"}), "a^^c");
    EXPECT_EQ(WholeNumber("100"), 100);
    EXPECT_FALSE(WholeNumber("10a").has_value());
    EXPECT_FALSE(WholeNumber("").has_value());
    // Twenty nines exceed what 64 bits can hold: overflow gives no value, not a wrapped or clipped
    // number.
    EXPECT_FALSE(WholeNumber("99999999999999999999").has_value());
    EXPECT_EQ(NumberText(2.50, 1), "2.5");
    EXPECT_EQ(NumberText(35.0), "35");
    EXPECT_EQ(NumberText(45646.375), "45646.375");
}

// Gives each test a directory of its own, so that the files SQLite keeps beside the database in
// WAL mode are removed together with it.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "tavrel-store-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in place, so it needs the string's own
        // writable buffer, and the path is taken only afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        Directory = pattern;
        Path = Directory + "/store.db";
    }
    void TearDown() override { std::filesystem::remove_all(Directory); }
    std::string Directory;
    std::string Path;
};

TEST_F(StoreTest, MigrationsRunOnceAndRecordTheirVersion) {
    TDatabase db(Path);
    MigrateSchema(db);
    MigrateSchema(db); // a second start changes nothing
    // The recorded version is the number of steps applied, so after two runs it must still equal
    // the length of the core list.
    EXPECT_EQ(db.QueryInt("SELECT version FROM schema_version WHERE grp = 'core'", 0),
              static_cast<std::int64_t>(CoreMigrations().size()));
    EXPECT_EQ(db.QueryText("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(db.QueryInt("SELECT COUNT(*) FROM sqlite_master WHERE name = 'flowsheet_entries'", 0), 1);
}

// A database a newer server has brought further is refused before anything is applied to it.
TEST_F(StoreTest, DatabaseOfANewerServerIsRefusedAndLeftAsItIs) {
    const struct {
        const char* Name;
        std::string Sql;
        std::string Named;
    } cases[] = {
        {"core step beyond this server", "UPDATE schema_version SET version = version + 1 WHERE grp = 'core'",
         "\"core\" is at step"},
        {"writes step beyond this server",
         "UPDATE schema_version SET version = version + 3 WHERE grp = 'writes'", "\"writes\" is at step"},
        {"a part this server does not know", "INSERT INTO schema_version(grp, version) VALUES('billing', 1)",
         "does not know that part"},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh file; the connection of the previous round was closed when
        // its db went out of scope.
        std::filesystem::remove(Path);
        TDatabase db(Path);
        MigrateSchema(db);
        db.Exec(c.Sql);
        // The reads part is left behind, so a server that went on would apply its steps.
        db.Exec("UPDATE schema_version SET version = 0 WHERE grp = 'reads'");
        // Puts all parts and their versions into one string, such as "core=5 reads=0 writes=4", so
        // one comparison covers the whole table. The inner ORDER BY keeps the two readings in the
        // same order.
        const std::string before = db.QueryText("SELECT group_concat(grp || '=' || version, ' ') FROM "
                                                "(SELECT grp, version FROM schema_version ORDER BY grp)");
        try {
            MigrateSchema(db);
            // This failure does not end the test, so the comparison below still shows whether the
            // versions were changed.
            ADD_FAILURE() << c.Name << ": the database was used";
        } catch (const ESchemaTooNew& e) {
            EXPECT_NE(std::string(e.what()).find("newer version of tavrel-server"), std::string::npos)
                << e.what();
            EXPECT_NE(std::string(e.what()).find(c.Named), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(Path), std::string::npos) << e.what();
        }
        // The reads part must still be at 0: had its steps run before the check of the other
        // parts, the text would differ.
        EXPECT_EQ(db.QueryText("SELECT group_concat(grp || '=' || version, ' ') FROM "
                               "(SELECT grp, version FROM schema_version ORDER BY grp)"),
                  before)
            << c.Name;
    }

    // The server does not start on it.
    TServerSettings settings;
    // The file is the one the last case left, still holding the unknown billing part.
    settings.DatabasePath = Path;
    settings.ListenAddress = "127.0.0.1";
    // Port 0 lets the system pick a free port, so the test cannot collide with a running server.
    settings.Port = 0;
    settings.Log = false;
    TServer server(settings);
    EXPECT_THROW(server.Start(), ESchemaTooNew);
}

TEST_F(StoreTest, TransactionRollsBackUnlessCommitted) {
    TDatabase db(Path);
    MigrateSchema(db);
    try {
        TTransaction tx(db);
        db.Exec("INSERT INTO settings(key, value) VALUES('a', '1')");
        // Leaves the block without Commit, so the destructor of tx has to undo the insert that
        // already ran.
        throw std::runtime_error("handler failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(db.QueryText("SELECT value FROM settings WHERE key = 'a'"), "");
    {
        TTransaction tx(db);
        db.Exec("INSERT INTO settings(key, value) VALUES('b', '2')");
        TTransaction nested(db); // joins the outer one
        nested.Commit();
        // The inner commit must not end the transaction; otherwise an outer handler that failed
        // later could no longer undo its work.
        EXPECT_TRUE(db.InTransaction());
        tx.Commit();
    }
    EXPECT_EQ(db.QueryText("SELECT value FROM settings WHERE key = 'b'"), "2");
}

TEST_F(StoreTest, BoundValuesNeverBecomeSql) {
    TDatabase db(Path);
    MigrateSchema(db);
    // Pasted into the statement, the quote would close the literal and the rest would drop the
    // table. Used as both key and value, the text must come back unchanged through a bound lookup.
    const std::string hostile = "x'); DROP TABLE settings; --";
    TStatement st = db.Prepare("INSERT INTO settings(key, value) VALUES(?, ?)");
    st.Bind(1, hostile).Bind(2, hostile);
    st.Run();
    EXPECT_EQ(db.QueryText("SELECT value FROM settings WHERE key = ?", hostile), hostile);
}

// The dispatcher with a table of its own: access levels, the write transaction and its audit row.
class DispatcherTest : public StoreTest {
protected:
    // The base set-up must come first because it fills Path, and the schema has to exist before
    // the pooled connections are used.
    void SetUp() override {
        StoreTest::SetUp();
        TDatabase db(Path);
        MigrateSchema(db);
        Pool = std::make_unique<TDatabasePool>(Path);
        Table.Add(
            "T ANYONE", [](TRpcContext&, const TRpcArgs&) { return std::string("a"); }, TAccess::Anyone);
        Table.Add(
            "T SIGNON", [](TRpcContext&, const TRpcArgs&) { return std::string("s"); }, TAccess::SignOn);
        // Added without a level, so it gets the default, which AccessLevels shows to need both a
        // user and the application context.
        Table.Add("T APP", [](TRpcContext&, const TRpcArgs& args) { return "c:" + args.Literal(0); });
        Table.Add(
            "T SIGNING", [](TRpcContext&, const TRpcArgs&) { return std::string("n"); },
            TAccess::NotSignedOn);
        Table.AddWrite(
            "T WRITE",
            [](TRpcContext& ctx, const TRpcArgs& args) {
                TStatement st = ctx.Db().Prepare("INSERT INTO settings(key, value) VALUES(?, 'x')");
                st.Bind(1, args.Literal(0));
                st.Run();
                // Refuses only after the row is inserted, so that a refusal has something to roll
                // back.
                if (args.Literal(1) == "fail")
                    throw ERpcRefused("refused after writing");
                return std::string("1");
            },
            NoLockBecause("the test table guards no record"), TAccess::Anyone);
        Table.AddWrite(
            "T DBFAIL",
            [](TRpcContext& ctx, const TRpcArgs&) {
                // The second row breaks the key: the database refuses the write half-way.
                TStatement st = ctx.Db().Prepare("INSERT INTO settings(key, value) VALUES('twice', 'x')");
                st.Run();
                // A statement that has run must be reset before it can run again; the second run
                // then inserts the same key and fails.
                st.Reset();
                st.Run();
                return std::string("1");
            },
            NoLockBecause("the test table guards no record"), TAccess::Anyone);
        Dispatcher = std::make_unique<TDispatcher>(Table, *Pool, Locks, Clock, Settings);
    }

    // Sends the strings as literal arguments under the shared Session, which a test may change
    // beforehand. The result is the reply, or the refusal text when refused comes back true.
    std::string Run(const std::string& procedure, std::vector<std::string> literals, bool& refused) {
        std::vector<TWireArgument> args;
        for (auto& value : literals)
            args.push_back(TWireArgument{TParamType::literal, value, {}});
        return Dispatcher->Run(Session, procedure, std::move(args), refused);
    }

    TProcedureTable Table;
    std::unique_ptr<TDatabasePool> Pool;
    TLockTable Locks;
    TClock Clock;
    TServerSettings Settings;
    TSessionState Session;
    // Declared after the objects handed to its constructor, so it is destroyed before them.
    std::unique_ptr<TDispatcher> Dispatcher;
};

TEST_F(DispatcherTest, AccessLevels) {
    struct TCase {
        std::int64_t User;
        bool Context;
        bool AnyoneOk, SignOnOk, AppOk, NotSignedOnOk;
    };
    // User 0 stands for nobody signed on. The three rows are a stranger, a user without the
    // application context and a user with it; the procedure for those not signed on is open to the
    // first alone.
    for (const TCase& c :
         {TCase{0, false, true, false, false, true}, TCase{10, false, true, true, false, false},
          TCase{10, true, true, true, true, false}}) {
        Session.UserId = c.User;
        Session.Contexts.clear();
        if (c.Context)
            Session.Contexts.insert(std::string(kApplicationContext));
        // One flag serves all four calls, so Run has to set it both ways: for the stranger it goes
        // false, true, true, false.
        bool refused = false;
        Run("T ANYONE", {}, refused);
        EXPECT_EQ(!refused, c.AnyoneOk);
        Run("T SIGNON", {}, refused);
        EXPECT_EQ(!refused, c.SignOnOk);
        const std::string reply = Run("T APP", {"7"}, refused);
        EXPECT_EQ(!refused, c.AppOk) << reply;
        Run("T SIGNING", {}, refused);
        EXPECT_EQ(!refused, c.NotSignedOnOk);
    }
    bool refused = false;
    EXPECT_NE(Run("T MISSING", {}, refused).find("T MISSING"), std::string::npos);
    EXPECT_TRUE(refused);
}

TEST_F(DispatcherTest, WriteIsOneTransactionWithAnAuditRow) {
    bool refused = false;
    EXPECT_EQ(Run("T WRITE", {"kept", ""}, refused), "1");
    EXPECT_FALSE(refused);
    EXPECT_EQ(Run("T WRITE", {"dropped", "fail"}, refused), "refused after writing");
    EXPECT_TRUE(refused);

    // A separate connection sees only what was committed. The refused call must have lost its
    // audit row along with its setting, which leaves a count of 1 for two calls.
    TDatabase db(Path);
    EXPECT_EQ(db.QueryText("SELECT value FROM settings WHERE key = 'kept'"), "x");
    EXPECT_EQ(db.QueryText("SELECT value FROM settings WHERE key = 'dropped'"), "");
    EXPECT_EQ(db.QueryInt("SELECT COUNT(*) FROM audit WHERE procedure = 'T WRITE'", 0), 1);
}

TEST_F(DispatcherTest, DatabaseFailureInAWriteAnswersThatNothingWasSaved) {
    bool refused = false;
    // The reply names the procedure but not SQLite's own error text, and it may promise that
    // nothing was saved only because the first insert is rolled back too.
    EXPECT_EQ(Run("T DBFAIL", {}, refused),
              "The server could not complete T DBFAIL because of a database problem; nothing was saved.");
    EXPECT_TRUE(refused);
    {
        TDatabase db(Path);
        EXPECT_EQ(db.QueryText("SELECT value FROM settings WHERE key = 'twice'"), "");
        EXPECT_EQ(db.QueryInt("SELECT COUNT(*) FROM audit", 0), 0);
    }
    // The connection the failed call had goes on serving the next one.
    EXPECT_EQ(Run("T WRITE", {"after", ""}, refused), "1");
    EXPECT_FALSE(refused);
}

TEST(ArgsTest, ListsReadTheEmptyStandInBack) {
    // A list entry holding the single byte 1 stands for an empty value and must be read back as
    // one.
    TWireArgument list{TParamType::list, "", {{"0", "100"}, {"1", "\x01"}, {"2", "x"}}};
    const TRpcArgs args({TWireArgument{TParamType::literal, "lit", {}}, list});
    EXPECT_EQ(args.Count(), 2u);
    EXPECT_EQ(args.Literal(0), "lit");
    EXPECT_EQ(args.Literal(1), "");
    // An index past the last argument reads as empty instead of failing, and so does asking for
    // the literal of a list.
    EXPECT_EQ(args.Literal(5), "");
    ASSERT_EQ(args.List(1).size(), 3u);
    EXPECT_EQ(args.List(1)[1].Value, "");
    // ListValue looks up by subscript, not position, and tells an entry with an empty value from
    // an absent one, which gives no value.
    EXPECT_EQ(args.ListValue(1, "1"), std::string());
    EXPECT_EQ(args.ListValue(1, "2"), std::string("x"));
    EXPECT_FALSE(args.ListValue(1, "9").has_value());
    EXPECT_TRUE(args.List(0).empty());
}

} // namespace
