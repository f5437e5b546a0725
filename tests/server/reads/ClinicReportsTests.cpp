// The Utilities tab's clinic-wide reports.
#include "ReadsFixture.h"

#include <algorithm>

namespace {

bool AnyLineHas(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

class ClinicReportsTest : public TReadsTest {
protected:
    ClinicReportsTest() {
        AddClinic("1;1", 1, "ANTICOAGULATION CLINIC");
        AddClinic("2;1", 2, "COUMADIN CLINIC EAST");
        AddPatient(1, "ALPHA,IN GOAL", "111111111");
        Enrol(1, "1;1", "2.0-3.0", 0, DaysFromToday(3));
        AddEntry(1, TEntry(40, "4.5"));
        AddEntry(1, TEntry(5, "2.5")); // the last visit counts, not the earlier one
        AddPatient(2, "BRAVO,HIGH", "222222222");
        Enrol(2, "1;1", "2.0-3.0", 1, DaysFromToday(3));
        AddEntry(2, TEntry(10, "4.1"));
        AddPatient(3, "CHARLIE,QUIET", "333333333");
        Enrol(3, "1;1", "2.0-3.0", 0, DaysFromToday(50));
        AddEntry(3, TEntry(60, "2.5"));
        AddPatient(4, "DELTA,DISCHARGED", "444444444");
        Enrol(4, "1;1", "2.0-3.0", 2, DaysFromToday(3));
        AddEntry(4, TEntry(90, "6.0"));
        AddPatient(5, "ECHO,OTHER CLINIC", "555555555");
        Enrol(5, "2;1", "2.0-3.0", 0, DaysFromToday(3));
        AddEntry(5, TEntry(2, "9.0"));
        AddPatient(6, "FOXTROT,MISSED", "666666666");
        Enrol(6, "1;1", "2.0-3.0", 0, DaysFromToday(20));
        AddEntry(6, TEntry(7, "").WithTiming("3"));
        AddAppointment(6, 10);
        AddAppointment(1, 3); // the same day as the record top's next draw: counted once
        AddPatient(7, "GOLF,NEVER SEEN", "777777777");
        Enrol(7, "1;1");
    }
};

TEST_F(ClinicReportsTest, PercentInGoalAtLastVisitListsThoseNotInGoal) {
    const auto lines = Call("KDTV2 ALLGOAL", {"30", "1"}).Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "50"); // ALPHA in goal, BRAVO not
    EXPECT_EQ(lines.size(), 3u);
    EXPECT_TRUE(AnyLineHas(lines, "BRAVO,HIGH"));
    EXPECT_TRUE(AnyLineHas(lines, "2222"));
    EXPECT_TRUE(AnyLineHas(lines, "INR 4.1"));
    EXPECT_TRUE(AnyLineHas(lines, "FOXTROT,MISSED"));
    for (const char* absent : {"ALPHA", "CHARLIE", "DELTA", "ECHO", "GOLF"})
        EXPECT_FALSE(AnyLineHas(lines, absent)) << absent;
}

// The client takes an empty reply for no lines at all and then leaves its heading as it was; a
// period without activity must come as one empty line, which the client shows as "No Activity".
TEST_F(ClinicReportsTest, PercentInGoalWithoutActivityHasAnEmptyFirstLine) {
    EXPECT_EQ(Call("KDTV2 ALLGOAL", {"1", "1"}).Text, "\r\n");
    // A clinic whose only visit had no INR: no percentage, and that patient is listed.
    AddClinic("3;1", 3, "WEST CLINIC");
    AddPatient(8, "HOTEL,NO DRAW", "888888888");
    Enrol(8, "3;1");
    AddEntry(8, TEntry(1, "").WithTiming("3"));
    const TReadReply west = Call("KDTV2 ALLGOAL", {"30", "3"});
    EXPECT_EQ(west.Text.substr(0, 2), "\r\n");
    ASSERT_EQ(west.Lines().size(), 2u);
    EXPECT_TRUE(west.Lines()[1].find("HOTEL,NO DRAW") != std::string::npos);
}

TEST_F(ClinicReportsTest, FortyFiveDayLoadCountsPatientsPerDay) {
    const auto lines = Call("KDTV2 PTAPPT", {"1"}).Lines();
    ASSERT_EQ(lines.size(), 3u);
    // Day 3: ALPHA (record top and appointment, once) and BRAVO; the discharged and the other
    // clinic's patients are not counted. Day 10: FOXTROT's appointment; day 20: its next draw.
    EXPECT_EQ(lines[0].substr(0, 10), ShortDate(AddDays(Today(), 3)));
    EXPECT_EQ(lines[0].back(), '2');
    EXPECT_EQ(lines[1].substr(0, 10), ShortDate(AddDays(Today(), 10)));
    EXPECT_EQ(lines[1].back(), '1');
    EXPECT_EQ(lines[2].substr(0, 10), ShortDate(AddDays(Today(), 20)));
    EXPECT_EQ(Call("KDTV2 PTAPPT", {"2"}).Lines().size(), 1u);
}

TEST_F(ClinicReportsTest, LostToFollowUpListsActivePatientsWithoutRecentActivity) {
    const auto lines = Call("KDTV2 NOACT", {"30", "1"}).Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].find("CHARLIE,QUIET") != std::string::npos);
    EXPECT_TRUE(lines[0].find(ShortDate(AddDays(Today(), -60))) != std::string::npos);
    EXPECT_TRUE(lines[1].find("GOLF,NEVER SEEN") != std::string::npos);
    EXPECT_TRUE(lines[1].find("Last activity: none") != std::string::npos);
    EXPECT_EQ(Call("KDTV2 NOACT", {"999", "2"}).Text, "");
}

TEST_F(ClinicReportsTest, BadDayCountsAndClinicsAreRefused) {
    const std::vector<std::vector<std::string>> calls = {
        {"KDTV2 ALLGOAL", "abc", "1"}, {"KDTV2 ALLGOAL", "", "1"},   {"KDTV2 ALLGOAL", "0", "1"},
        {"KDTV2 NOACT", "30", "99"},   {"KDTV2 NOACT", "1000", "1"}, {"KDTV2 PTAPPT", ""},
        {"KDTV2 PTAPPT", "1'; --"},
    };
    for (const auto& c : calls) {
        const TReadReply reply = Call(c[0], std::vector<std::string>(c.begin() + 1, c.end()));
        EXPECT_TRUE(reply.Refused) << c[0] << " " << c[1];
    }
    // The clinic may also be given as its whole identifier.
    EXPECT_FALSE(Call("KDTV2 PTAPPT", {"1;1"}).Refused);
}

} // namespace
