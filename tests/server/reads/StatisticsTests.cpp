// Percent in goal and show rate.
#include "ReadsFixture.h"

#include "server/rpc/reads/ReadSupport.h"
#include "server/rpc/reads/Statistics.h"

using namespace reads;

namespace {

class StatisticsTest : public TReadsTest {
protected:
    StatisticsTest() {
        AddClinic("1;1", 1, "ANTICOAGULATION CLINIC");
        AddPatient(100, "DOE,JOHN Q");
        // The goal in force today; the visits below were judged against the goals of their day.
        Enrol(100, "1;1", "2.5-3.5");
    }
};

// Each visit is judged against the goal in force at that visit, not today's goal: a server that
// used the record top's goal for every visit would answer 43^7 here.
TEST_F(StatisticsTest, PercentInGoalUsesTheGoalInForceAtEachVisit) {
    AddEntry(100, TEntry(400, "9.0").WithGoal("2.0-3.0")); // older than a year: not counted
    AddEntry(100, TEntry(200, "2.2").WithGoal("2.0-3.0")); // in (out by today's goal)
    AddEntry(100, TEntry(180, "2.9").WithGoal("2.0-3.0")); // in by both
    AddEntry(100, TEntry(150, "").WithGoal("2.0-3.0"));    // no INR: not counted
    AddEntry(100, TEntry(120, "3.3").WithGoal("2.5-3.5")); // in (out by the old goal)
    AddEntry(100, TEntry(90, "2.4").WithGoal(""));         // goal carried from the visit before: out
    AddEntry(100, TEntry(60, "5.0").WithGoal("2.5-3.5").WithComplexity(1)); // complex: out
    AddEntry(100, TEntry(30, ">8").WithGoal("2.5-3.5"));                    // above the goal
    AddEntry(100, TEntry(20, "2.7").WithGoal("2.5-3.5").WithComments({"COMPLEX PATIENT", "Next draw: x"}));

    // All visits: 7 values, 4 in goal (2.2, 2.9, 3.3, 2.7).
    EXPECT_EQ(Call("KDTV1 PCGOAL", {"100", ""}).Text, "57^7");
    // Stable visits only: the complex visit (by its complexity or by its comment line) is left out.
    EXPECT_EQ(Call("KDTV1 PCGOAL", {"100", "1"}).Text, "60^5");
}

TEST_F(StatisticsTest, PercentInGoalWithoutValuesAndWithBadPatients) {
    EXPECT_EQ(Call("KDTV1 PCGOAL", {"100", "1"}).Text, "0^0");
    EXPECT_TRUE(Call("KDTV1 PCGOAL", {"4711", "1"}).Refused);
    EXPECT_TRUE(Call("KDTV2 SHOWRATE", {"x"}).Refused);
}

TEST(InGoalRules, BoundsQualifiersAndUnreadableValues) {
    struct TCase {
        const char* Inr;
        const char* Goal;
        int Expected; // 1 in goal, 0 not, -1 not counted
    };
    const TCase cases[] = {
        {"2.0", "2.0-3.0", 1},  {"3.0", "2.0-3.0", 1}, {"3.01", "2.0-3.0", 0}, {"1.9", " 2.0 - 3.0 ", 0},
        {">8", "2.0-3.0", 0},   {"<1", "2.0-3.0", 0},  {">3", "2.0-3.0", 0},   {"999", "2.0-3.0", -1},
        {"abc", "2.0-3.0", -1}, {"", "2.0-3.0", -1},   {"2.5", "Other", -1},   {"2.5", "3.0-2.0", -1},
    };
    for (const TCase& c : cases) {
        const auto inr = ParseInr(c.Inr);
        const auto goal = ParseGoal(c.Goal);
        const int got = (!inr || !goal) ? -1 : (InGoal(*inr, *goal) ? 1 : 0);
        EXPECT_EQ(got, c.Expected) << c.Inr << " in " << c.Goal;
    }
}

TEST_F(StatisticsTest, ShowRateCountsPastScheduledVisits) {
    AddAppointment(100, -60, "kept");
    AddAppointment(100, -45); // drawn two days late: kept
    AddEntry(100, TEntry(43, "2.6"));
    AddAppointment(100, -30); // nothing drawn: missed
    AddAppointment(100, -20); // only a missed-appointment entry: missed
    AddEntry(100, TEntry(20, "").WithTiming("3"));
    AddAppointment(100, -10, "missed");
    AddAppointment(100, -5, "cancelled"); // not counted
    AddAppointment(100, 0);               // due today, not drawn yet: not counted
    AddAppointment(100, 7);               // future: not counted
    AddAppointment(100, -400, "kept");    // older than a year: not counted
    EXPECT_EQ(Call("KDTV2 SHOWRATE", {"100"}).Text, "40^5");
}

TEST_F(StatisticsTest, ShowRateWithoutScheduledVisitsHasAnEmptyPercent) {
    EXPECT_EQ(Call("KDTV2 SHOWRATE", {"100"}).Text, "^0");
}

} // namespace
