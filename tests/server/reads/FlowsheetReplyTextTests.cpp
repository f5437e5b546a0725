// The whole texts of "KDTV1 FLOWTT", "KDTV INR" and "KDTV1 OUTINR" for a small record with
// every kind of line: the client reads them piece by piece, so a faster reply must stay the
// same text, byte for byte.
#include "ReadsFixture.h"

#include "server/rpc/Dates.h"

namespace {

class FlowsheetReplyTextTest : public TReadsTest {
protected:
    FlowsheetReplyTextTest() {
        AddClinic("1;1", 1, "ANTICOAGULATION CLINIC");
        AddPatient(100, "DOE,JOHN Q");
        Enrol(100, "1;1");
        AddPatient(101, "ROE,JANE");
        Enrol(101, "1;1");
    }
    // The month/day/year text of the day `days` before today.
    static std::string Ago(int days) { return ShortDate(AddDays(Today(), -days)); }
    void AddRecord() {
        const auto first = AddEntry(100, TEntry(40, "2.4").WithComments({"Next draw: 02/24/2026 -PAULA"}));
        const auto second = AddEntry(100, TEntry(30, ">8")
                                              .WithLocation("MERCY^LAB|EAST")
                                              .WithPhone("555-0100")
                                              .WithFax("555|0101")
                                              .WithComments({"Held two doses", "line\r\nbreak", ""})
                                              .WithTiming("2")
                                              .WithGoal(""));
        AddComplication(100, second, DaysFromToday(-31), "MB:Death^Minor Bleed^C:fell at home^");
        AddComplication(100, second, "", "11|3/4/2019^C: second report ^");
        AddEntry(100, TEntry(20, "").WithGoal("2.5-3.5"));
        AddEntry(101, TEntry(10, "3.1").WithComments({"another patient"}));
        const auto fourth = AddEntry(100, TEntry(5, "1.9").WithComments({"a", "b"}));
        Db().Exec(
            "UPDATE flowsheet_entries SET entered_by = NULL, notice = 'left^msg', pill_strength = ' 5 ' "
            "WHERE id = " +
            std::to_string(fourth));
        Db().Exec(
            "INSERT INTO labs(patient_id, test, test_name, value, taken_at, source, location, entry_id) "
            "VALUES (100, 'INR', 'PROTIME/INR', '2.4', '" +
            DaysFromToday(-40) + " 08:30', 'local', 'KWMC', " + std::to_string(first) +
            "), (100, 'INR', 'PROTIME/INR', '>8', '" + DaysFromToday(-30) +
            "', 'local', 'KWMC', NULL), (100, 'INR', 'PROTIME/INR', '1.9', '" + DaysFromToday(-5) +
            " 23:59', 'local', 'KWMC', NULL), (100, 'INR', 'PROTIME/INR', '2.0', 'not a date', 'local', "
            "'KWMC', NULL), (100, 'INR', 'PROTIME/INR', '2.2', '" +
            DaysFromToday(-6) + " 09:00', 'outside', 'MERCY', NULL), (101, 'INR', 'PROTIME/INR', '3.1', '" +
            DaysFromToday(-10) + " 09:00', 'local', 'KWMC', NULL)");
    }
};

TEST_F(FlowsheetReplyTextTest, TheRepliesAreTheTextsTheClientReads) {
    AddRecord();
    ASSERT_EQ(Ago(0), "03/10/2026"); // the fixture's fixed day: the chart numbers below follow it
    EXPECT_EQ(Call("KDTV1 FLOWTT", {"100"}).Text,
              "1,0|01/29/2026^1^2.4^KWMC^5^35^5|5|5|5|5|5|5^phone^^PROVIDER,PAULA^^^0^2.0-3.0\r\n"
              "Next draw: 02/24/2026 -PAULA\r\n"
              "3,5|02/08/2026^2^>8^MERCY LAB EAST|555-0100|555 "
              "0101^5^35^5|5|5|5|5|5|5^phone^^PROVIDER,PAULA^^^2^\r\n"
              "Held two doses\r\n"
              "line  break\r\n"
              "\r\n"
              "Complication date: 02/07/2026\r\n"
              "Major bleed: Death\r\n"
              "Minor Bleed\r\n"
              "Comment: fell at home\r\n"
              "Comment: second report\r\n"
              "0,0|02/18/2026^3^^KWMC^5^35^5|5|5|5|5|5|5^phone^^PROVIDER,PAULA^^^0^2.5-3.5\r\n"
              "2,0|03/05/2026^5^1.9^KWMC^ 5 ^35^5|5|5|5|5|5|5^left msg^^^^^0^2.0-3.0\r\n"
              "a\r\n"
              "b");
    EXPECT_EQ(Call("KDTV INR", {"100"}).Text, "1.9^^03/05/2026^46086.999306\r\n"
                                              ">8^^02/08/2026^46061\r\n"
                                              "2.4^^01/29/2026^46051.354167");
    EXPECT_EQ(Call("KDTV1 FLOWTT", {"101"}).Text,
              "1,0|02/28/2026^4^3.1^KWMC^5^35^5|5|5|5|5|5|5^phone^^PROVIDER,PAULA^^^0^2.0-3.0\r\n"
              "another patient");
}

// The percent in goal and the show rate count the last year; the goal in force there may have
// been set long before it.
TEST_F(FlowsheetReplyTextTest, TheStatisticsOfALongRecordCountTheLastYear) {
    AddPatient(102, "LONG,HISTORY");
    Enrol(102, "1;1", "1.5-2.5");
    AddEntry(102, TEntry(420, "2.5").WithGoal("2.0-3.0"));
    AddEntry(102, TEntry(390, "3.1").WithGoal("2.5-3.5"));
    AddEntry(102, TEntry(380, "9.0").WithGoal(""));
    AddEntry(102, TEntry(366, "3.0").WithGoal("  "));
    AddEntry(102, TEntry(300, "3.0").WithGoal(""));
    AddEntry(102, TEntry(200, "2.2").WithGoal("   "));
    AddEntry(102, TEntry(100, "2.4").WithGoal("2.0-3.0"));
    AddEntry(102, TEntry(50, "2.6").WithGoal("").WithComments({" complex patient "}));
    AddEntry(102, TEntry(10, "5.0").WithGoal(""));
    AddEntry(102, TEntry(3, "").WithGoal(""));
    AddEntry(102, TEntry(-2, "2.5").WithGoal(""));
    Db().Exec(
        "UPDATE flowsheet_entries SET inr_date = 'garbage', goal = '0.5-1.0' WHERE patient_id = 102 AND "
        "inr_value = '9.0'");
    for (const auto& [days, status] : std::vector<std::pair<int, std::string>>{{-400, "kept"},
                                                                               {-299, "scheduled"},
                                                                               {-250, "scheduled"},
                                                                               {-201, "missed"},
                                                                               {-104, "scheduled"},
                                                                               {-60, "cancelled"},
                                                                               {-12, "kept"},
                                                                               {-1, "scheduled"},
                                                                               {0, "scheduled"}})
        AddAppointment(102, days, status);
    // In the year: 3.0 in the 2.5-3.5 set before it, 2.2 not, 2.4 in 2.0-3.0, 2.6 in it but at a
    // complex visit, 5.0 not; the visit without an INR, the future one and the unreadable one
    // do not count.
    EXPECT_EQ(Call("KDTV1 PCGOAL", {"102", ""}).Text, "60^5");
    EXPECT_EQ(Call("KDTV1 PCGOAL", {"102", "1"}).Text, "50^4");
    EXPECT_EQ(Call("KDTV2 SHOWRATE", {"102"}).Text, "71^7");
}

} // namespace
