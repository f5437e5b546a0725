// Audit rows are never changed and are deleted only by the retention command; the spool keeps a
// row's every byte; log lines carry their priority for the journal.
#include "../writes/WritesFixture.h"

#include "server/Log.h"
#include "server/audit/AccessLog.h"
#include "server/audit/AuditReport.h"

#include <gtest/gtest.h>

namespace audit_keeping {

// The fixture adds one row helper to the writes fixture, whose server database the first test
// works on directly through SQL. That test depends on its order: refused changes first, then a
// count, then retention with 0 days and with 300, and last a fresh delete to see the refusal
// restored. The other tests need no server: they pass fixed values through the spool, time and log
// formatting functions and compare the text or the fields that come back.
class TAuditKeepingTest : public TWritesTest {
protected:
    void AddRow(const char* table, const std::string& at) {
        // The two tables name this column differently. The argument is made a std::string first
        // because comparing two const char pointers would compare addresses, not text.
        const std::string column = std::string(table) == "audit" ? "procedure" : "event";
        TStatement st = FServer.Db().Prepare("INSERT INTO " + std::string(table) + "(at, " + column +
                                             ", detail) VALUES(?, 'T', '')");
        st.Bind(1, at);
        st.Run();
    }
};

TEST_F(TAuditKeepingTest, RowsCannotBeChangedOrDeletedExceptByTheRetentionCommand) {
    for (const char* table : {"audit", "access_audit"}) {
        SCOPED_TRACE(table);
        AddRow(table, "2026-01-02T10:00:00.000Z");
        for (const std::string& sql : {"UPDATE " + std::string(table) + " SET detail = 'changed'",
                                       "DELETE FROM " + std::string(table)}) {
            // Both ways to fail are covered: a statement that runs is reported by ADD_FAILURE, and
            // one that throws must carry the guard's own words, so an SQL error such as a misspelt
            // table does not pass as a refusal.
            try {
                FServer.Db().Exec(sql);
                ADD_FAILURE() << sql << " was allowed";
            } catch (const EDatabaseError& e) {
                EXPECT_NE(std::string(e.what()).find("audit rows are"), std::string::npos) << e.what();
            }
        }
    }
    // Counted after the refused statements and before the December row, so rows the fixture may
    // have written are included and the later sum is 1 added, 2 removed.
    const std::int64_t before =
        Count("SELECT COUNT(*) FROM audit") + Count("SELECT COUNT(*) FROM access_audit");
    AddRow("access_audit", "2026-12-19T23:59:59.999Z");
    const auto now = std::chrono::sys_days{std::chrono::year{2026} / 12 / 20} + std::chrono::hours(12);
    // This runs while the January rows are still there; after the 300-day call a wrong deletion
    // here could go unseen.
    EXPECT_EQ(ApplyAuditRetention(FServer.Db(), 0, now), 0u) << "0 days keeps everything";
    // 300 days before 2026-12-20 is 2026-02-23: the two rows of January go, the rest stay.
    EXPECT_EQ(ApplyAuditRetention(FServer.Db(), 300, now), 2u);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM audit") + Count("SELECT COUNT(*) FROM access_audit"),
              before + 1 - 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM audit_purge"), 0);
    EXPECT_THROW(FServer.Db().Exec("DELETE FROM access_audit"), EDatabaseError) << "the guard is back";
}

TEST(AuditSpool, ALineGivesBackEveryByteOfItsRow) {
    // The first row's session number is 3 * 2^32 + 7 = 12884901895, which a 32-bit field would cut
    // to 7. The second has zero ids and a detail holding a tab, a newline, a backslash and a
    // carriage return, which would break a tab-separated line if written raw.
    const TAccessRow rows[] = {
        {"2026-12-20T14:03:07.123Z", 10, (std::uint64_t(3) << 32) + 7, "127.0.0.1:5000", "KDTV PATIENT", 100,
         ""},
        {"2026-12-20T14:03:07.124Z", 0, 1, "[::1]:1", "sign-on failed", 0, "tab\there\nline\\end\r"},
    };
    for (const TAccessRow& row : rows) {
        const std::string line = SpoolLine(42, row);
        ASSERT_EQ(line.back(), '\n');
        EXPECT_EQ(line.find('\n'), line.size() - 1) << "one row, one line";
        std::uint64_t sequence = 0;
        TAccessRow back;
        // The parser gets the line without its final newline.
        ASSERT_TRUE(ParseSpoolLine(std::string_view(line).substr(0, line.size() - 1), sequence, back));
        EXPECT_EQ(sequence, 42u);
        EXPECT_EQ(back.At, row.At);
        EXPECT_EQ(back.UserId, row.UserId);
        EXPECT_EQ(back.SessionId, row.SessionId);
        EXPECT_EQ(back.Peer, row.Peer);
        EXPECT_EQ(back.Event, row.Event);
        EXPECT_EQ(back.PatientId, row.PatientId);
        EXPECT_EQ(back.Detail, row.Detail);
    }
    std::uint64_t sequence = 0;
    TAccessRow row;
    // The last input has seven fields, sequence to patient; the detail is absent, and even an
    // empty one needs its tab.
    for (const char* broken : {"", "x\t1\t2", "1\t2026\t10\t7\tpeer\tKDTV PATIENT\t100"})
        EXPECT_FALSE(ParseSpoolLine(broken, sequence, row)) << broken;
}

TEST(AuditTime, IsUtcToTheMillisecond) {
    // 7005 milliseconds must carry into 7 seconds and leave 5, printed with zeros as .005.
    const auto at = std::chrono::sys_days{std::chrono::year{2026} / 12 / 20} + std::chrono::hours(14) +
                    std::chrono::minutes(3) + std::chrono::milliseconds(7005);
    EXPECT_EQ(AuditTime(at), "2026-12-20T14:03:07.005Z");
}

TEST(LogPriority, TheJournalPrefixNamesEachPriority) {
    struct TCase {
        TLogPriority Priority;
        const char* Prefix;
    } cases[] = {{TLogPriority::Error, "<3>"}, {TLogPriority::Warning, "<4>"}, {TLogPriority::Info, "<6>"}};
    for (const TCase& c : cases) {
        // With the last argument true, the newline inside the text must come out as \x0A; left
        // raw, the rest would start a line of its own with priority 4.
        EXPECT_EQ(FormatLogLine(c.Priority, "2026-12-20 14:03", "text\n<4>forged", true),
                  std::string(c.Prefix) + "2026-12-20 14:03 text\\x0A<4>forged\n");
        EXPECT_EQ(FormatLogLine(c.Priority, "2026-12-20 14:03", "text", false), "2026-12-20 14:03 text\n");
    }
}

} // namespace audit_keeping
