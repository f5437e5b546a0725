// The clinic report of patients under poor control, on a small clinic whose figures are worked
// out by hand (today is 10 March 2026; the six months begin on 10 September 2025).
#include "ReadsFixture.h"

#include <map>

namespace {

class PoorControlReportTest : public TReadsTest {
protected:
    PoorControlReportTest() {
        AddClinic("1;1", 1, "ANTICOAGULATION CLINIC");
        AddClinic("2;1", 2, "COUMADIN CLINIC EAST");
    }

    // An entry every 14 days from 168 days ago to today (168 days counted), INR 2.5 unless the
    // day is given another value.
    void Fortnightly(std::int64_t patient, const std::map<int, std::string>& values = {},
                     const std::string& goal = "2.0-3.0") {
        for (int daysAgo = 168; daysAgo >= 0; daysAgo -= 14) {
            const auto it = values.find(daysAgo);
            AddEntry(patient, TEntry(daysAgo, it == values.end() ? "2.5" : it->second).WithGoal(goal));
        }
    }
};

TEST_F(PoorControlReportTest, ListsPatientsUnderPoorControlByTtrWithTheCriteriaMet) {
    AddPatient(1, "ALPHA,STEADY", "111111111");
    Enrol(1, "1;1");
    Fortnightly(1);
    // 1.8 throughout, the middle result from an outside laboratory: 0 %.
    AddPatient(2, "BRAVO,LOW", "222222222");
    Enrol(2, "1;1");
    AddEntry(2, TEntry(56, "1.8"));
    AddEntry(2, TEntry(28, "1.8").WithLocation("QUEST LAB").WithPhone("555-0100"));
    AddEntry(2, TEntry(0, "1.8"));
    // Two results of 5.0: each costs the 28 days around it but 5 (2.5 -> 5.0 over 14 days is in
    // range for 3 days, 5.0 -> 2.5 for 2): 122 of 168 days, 72.6 %.
    AddPatient(3, "CHARLIE,TWO HIGH", "333333333");
    Enrol(3, "1;1");
    Fortnightly(3, {{84, "5.0"}, {42, "5.0"}});
    // ">8" counts as 8: 2 days in range before it, 1 after: 143 of 168 days, 85.1 %.
    AddPatient(4, "DELTA,VERY HIGH", "444444444");
    Enrol(4, "1;1");
    Fortnightly(4, {{42, ">8"}});
    // 3.2 throughout; the goal 2.5-3.5 set at the visit 84 days ago holds from that day: the 84
    // days before it are out of 2.0-3.0, the 84 after it in: 50 %.
    AddPatient(5, "HOTEL,GOAL CHANGED", "555555555");
    Enrol(5, "1;1", "2.5-3.5");
    for (int daysAgo = 168; daysAgo >= 0; daysAgo -= 14)
        AddEntry(5, TEntry(daysAgo, "3.2").WithGoal(daysAgo > 84 ? "2.0-3.0" : "2.5-3.5"));
    // Two INRs of 1.5 or below 80 days apart: no interval to interpolate, so no TTR; listed last.
    AddPatient(6, "JULIET,NO TTR", "666666666");
    Enrol(6, "1;1");
    AddEntry(6, TEntry(100, "1.2"));
    AddEntry(6, TEntry(20, "<1.0"));
    // Not listed: high results only before the six months; another clinic; discharged.
    AddPatient(7, "GOLF,OLD HIGHS", "777777777");
    Enrol(7, "1;1");
    AddEntry(7, TEntry(200, "9.0"));
    AddEntry(7, TEntry(190, "9.0"));
    Fortnightly(7);
    AddPatient(8, "ECHO,OTHER CLINIC", "888888888");
    Enrol(8, "2;1");
    Fortnightly(8, {{42, "9.0"}});
    AddPatient(9, "FOXTROT,DISCHARGED", "999999999");
    Enrol(9, "1;1", "2.0-3.0", 2);
    Fortnightly(9, {{42, "9.0"}});
    // The goal in force before the six months (1.5-2.0, recorded 300 days ago) still judges the
    // later visits that record none; by the record top's 2.0-3.0 every day would be out.
    AddPatient(10, "INDIA,EARLIER GOAL", "101010101");
    Enrol(10, "1;1", "2.0-3.0");
    AddEntry(10, TEntry(300, "1.8").WithGoal("1.5-2.0"));
    for (int daysAgo = 168; daysAgo >= 0; daysAgo -= 14)
        AddEntry(10, TEntry(daysAgo, "1.8").WithGoal(""));

    const auto lines = Call("KDTV2 POORCTL", {"1"}).Lines();
    ASSERT_EQ(lines.size(), 5u) << Call("KDTV2 POORCTL", {"1"}).Text;
    const auto expect = [&](std::size_t i, const std::string& name, const std::string& rest) {
        EXPECT_EQ(lines[i].substr(0, name.size()), name) << lines[i];
        EXPECT_NE(lines[i].find(rest), std::string::npos) << lines[i];
    };
    expect(0, "BRAVO,LOW", "2222  TTR 0 %    TTR below 65 %");
    expect(1, "HOTEL,GOAL CHANGED", "TTR 50 %   TTR below 65 %");
    expect(2, "CHARLIE,TWO HIGH", "TTR 72 %   2 INRs of 5 or above");
    expect(3, "DELTA,VERY HIGH", "TTR 85 %   INR of 8 or above");
    expect(4, "JULIET,NO TTR", "TTR none   2 INRs of 1.5 or below");
}

TEST_F(PoorControlReportTest, GoalSetAtAVisitWithoutAnInrHoldsFromThatDay) {
    // 3.2 every 28 days; 2.5-3.5 set at a visit without an INR 98 days ago. The 70 days before
    // it are out of 2.0-3.0, the 98 from it on in: 58.3 %. Were the new goal taken only from
    // the next result (84 days ago) it would be 50 %.
    AddPatient(1, "KILO,GOAL WITHOUT INR", "121212121");
    Enrol(1, "1;1", "2.0-3.0");
    for (int daysAgo = 168; daysAgo >= 0; daysAgo -= 28)
        AddEntry(1, TEntry(daysAgo, "3.2").WithGoal(""));
    AddEntry(1, TEntry(98, "").WithGoal("2.5-3.5"));
    const auto lines = Call("KDTV2 POORCTL", {"1"}).Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("TTR 58 %   TTR below 65 %"), std::string::npos) << lines[0];
}

TEST_F(PoorControlReportTest, NoPatientUnderPoorControlGivesNoLines) {
    AddPatient(1, "ALPHA,STEADY", "111111111");
    Enrol(1, "1;1");
    Fortnightly(1);
    EXPECT_TRUE(Call("KDTV2 POORCTL", {"1"}).Lines().empty());
    EXPECT_TRUE(Call("KDTV2 POORCTL", {"9"}).Refused); // no such clinic
}

// A clinic of 400 generated patients (goals, readings and dates of every kind, names shared, some
// discharged, the rows of all patients interleaved in the table) gives the report exactly as the
// server gave it when it gathered the whole clinic before assessing anyone: the same bytes.
TEST_F(PoorControlReportTest, GeneratedClinicGivesTheReportByteForByte) {
    std::uint64_t state = 20260310;
    const auto next = [&](std::uint64_t n) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return (state >> 33) % n;
    };
    const std::vector<std::string> goals = {"2.0-3.0", "2.5-3.5", "1.5-2.0", "Other", "", "3.0-4.0"};
    const std::vector<std::string> inrs = {"2.5", "1.8", "1.2", "<1.0", "5.0", ">8",  "9.0", "3.1",
                                           "999", "",    "abc", "2.2",  "1.5", "8.0", "2.9", " 2.4 "};
    constexpr int kPatients = 400;
    Db().Exec("BEGIN");
    std::vector<int> entriesLeft;
    for (int id = 1; id <= kPatients; ++id) {
        const std::string name = next(5) == 0 ? "SAME,NAME" : "PATIENT,NUMBER " + std::to_string(next(1000));
        AddPatient(id, name, std::to_string(100000000 + next(900000000)));
        Enrol(id, next(10) == 0 ? "2;1" : "1;1", goals[next(goals.size())], next(12) == 0 ? 2 : 0);
        entriesLeft.push_back(static_cast<int>(next(14)));
    }
    // Round after round one entry of every patient that has some left, so no patient's rows lie
    // together in the table.
    for (bool added = true; added;) {
        added = false;
        for (int id = 1; id <= kPatients; ++id) {
            int& left = entriesLeft[static_cast<std::size_t>(id - 1)];
            if (left == 0)
                continue;
            --left;
            added = true;
            TEntry entry(static_cast<int>(next(260)), inrs[next(inrs.size())]);
            entry.WithGoal(next(3) == 0 ? goals[next(goals.size())] : "");
            AddEntry(id, entry);
        }
    }
    Db().Exec("COMMIT");

    const std::string text = Call("KDTV2 POORCTL", {"1"}).Text;
    std::uint64_t hash = 14695981039346656037ULL; // FNV-1a
    for (const unsigned char c : text)
        hash = (hash ^ c) * 1099511628211ULL;
    EXPECT_EQ(SplitReplyLines(text).size(), 242u);
    EXPECT_EQ(hash, 8010425279396467563ULL) << text;
}

} // namespace
