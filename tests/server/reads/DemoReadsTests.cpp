// The read procedures over the wire, signed on as the demo provider, for the demo patients.
#include "server/TestServer.h"
#include "server/WireClient.h"

#include "server/rpc/Dates.h"
#include "server/rpc/Pieces.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks the read procedures' replies over a real connection, using the demo patients. One server
// is started for the whole suite and shared through a static pointer, while each test gets a
// client of its own, connected and signed on before the test body runs. Requests go through a
// helper that checks the reply and returns its lines. Flowsheet replies are then walked into one
// header per entry, and those headers serve as the yardstick for what other procedures answer.
class DemoReadsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { FServer = new TTestServer(); }
    static void TearDownTestSuite() {
        delete FServer;
        FServer = nullptr;
    }
    void SetUp() override {
        FClient.Connect(FServer->Port());
        FClient.SignOnProvider();
    }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value, so a refused
    // call is reported and the test goes on with whatever lines came. Callers that need a line
    // take it with at(0), which throws on an empty reply and so fails the test.
    std::vector<std::string> Lines(std::string_view procedure, std::initializer_list<std::string> literals) {
        const TWireReply reply = FClient.Call(procedure, literals);
        EXPECT_TRUE(reply.Received);
        EXPECT_FALSE(reply.IsError) << procedure << ": " << reply.Text;
        return reply.Lines();
    }

    static TTestServer* FServer;
    TWireClient FClient;
};
TTestServer* DemoReadsTest::FServer = nullptr;

struct THeader {
    std::string Line;
    int Comments = 0;
    int Complications = 0;
};

// The flowsheet walked as the client walks it; every line must belong to a group.
std::vector<THeader> Headers(const std::vector<std::string>& lines) {
    std::vector<THeader> headers;
    std::size_t at = 0;
    while (at < lines.size()) {
        THeader h{lines[at], 0, 0};
        // The first piece is "comments,complications|date": from "2,4|03/01/2026" the counts are
        // "2,4".
        const std::string counts = Piece(Piece(h.Line, 1), 1, '|');
        // An unreadable count becomes -1, which the checks below report; it cannot pass for a true
        // 0.
        h.Comments = static_cast<int>(WholeNumber(Piece(counts, 1, ',')).value_or(-1));
        h.Complications = static_cast<int>(WholeNumber(Piece(counts, 2, ',')).value_or(-1));
        EXPECT_GE(h.Comments, 0) << h.Line;
        EXPECT_GE(h.Complications, 0) << h.Line;
        EXPECT_TRUE(WholeNumber(Piece(h.Line, 2)).has_value()) << h.Line;
        // Steps over the header and its lines, so "2,4" moves on by 7. Raising -1 to 0 keeps the
        // step at 1 or more, so the loop ends even on a bad count.
        at += 1 + static_cast<std::size_t>(std::max(0, h.Comments) + std::max(0, h.Complications));
        EXPECT_LE(at, lines.size()) << "counts run past the reply at " << h.Line;
        headers.push_back(h);
    }
    return headers;
}

TEST_F(DemoReadsTest, FlowsheetOfEveryDemoPatientWalksCleanly) {
    struct TCase {
        const char* Patient;
        std::size_t MinEntries;
    };
    for (const TCase& c : {TCase{"100", 40}, TCase{"102", 10}, TCase{"103", 8}, TCase{"104", 5}}) {
        SCOPED_TRACE(c.Patient);
        const auto headers = Headers(Lines("KDTV1 FLOWTT", {c.Patient}));
        ASSERT_GE(headers.size(), c.MinEntries);
        // Starting at 0 also requires the first id to be positive, and the strict comparison
        // catches a repeated entry.
        std::int64_t previous = 0;
        for (const THeader& h : headers) {
            const std::int64_t id = *WholeNumber(Piece(h.Line, 2));
            EXPECT_GT(id, previous) << "entries come oldest first";
            previous = id;
            EXPECT_TRUE(ParseClientDate(Piece(Piece(h.Line, 1), 2, '|')).has_value()) << h.Line;
        }
    }
    // John Doe's history holds complications; outside results carry their laboratory's phone and fax.
    const auto john = Headers(Lines("KDTV1 FLOWTT", {"100"}));
    EXPECT_TRUE(std::any_of(john.begin(), john.end(), [](const THeader& h) { return h.Complications > 0; }));
    EXPECT_TRUE(std::any_of(john.begin(), john.end(), [](const THeader& h) {
        return Piece(h.Line, 4) == "QUEST DIAGNOSTICS|217-555-0300|217-555-0301";
    }));
    // Robert Brown's newest entry is the one left in progress, at an outside laboratory.
    const auto robert = Headers(Lines("KDTV1 FLOWTT", {"103"}));
    // Entries come oldest first, so back() is the newest. Only the name is compared, as a phone
    // and fax may follow it after "|".
    EXPECT_EQ(Piece(Piece(robert.back().Line, 4), 1, '|'), "LABCORP");
}

// Percent in goal of the demo history, counted here independently from the flowsheet reply: every
// demo visit of John Doe was judged against 2.0-3.0 and none was complex.
TEST_F(DemoReadsTest, PercentInGoalMatchesTheFlowsheet) {
    const auto headers = Headers(Lines("KDTV1 FLOWTT", {"100"}));
    const auto today = LocalDate(std::chrono::system_clock::now());
    int counted = 0, inGoal = 0;
    for (const THeader& h : headers) {
        const auto date = ParseClientDate(Piece(Piece(h.Line, 1), 2, '|'));
        const int age = DaysBetween(date->Date, today);
        const std::string inr = Piece(h.Line, 3);
        // Days 0 and 365 both count; a future visit or one without an INR does not.
        if (age < 0 || age > 365 || inr.empty())
            continue;
        ++counted;
        const double value = std::stod(inr);
        // Both ends of the range are in goal: 2.0 and 3.0 count.
        if (value >= 2.0 && value <= 3.0)
            ++inGoal;
    }
    // Stops here rather than dividing by zero below.
    ASSERT_GT(counted, 0);
    // lround takes halves away from zero: 5 of 8 is 62.5, giving "63^8".
    const std::string expected =
        std::to_string(std::lround(100.0 * inGoal / counted)) + "^" + std::to_string(counted);
    EXPECT_EQ(Lines("KDTV1 PCGOAL", {"100", "1"}), std::vector<std::string>{expected});
    EXPECT_EQ(Lines("KDTV1 PCGOAL", {"100", ""}), std::vector<std::string>{expected});
    // Every visit of the complex patient was complex: the stable figure counts none of them.
    EXPECT_EQ(Piece(Lines("KDTV1 PCGOAL", {"102", "1"}).at(0), 2), "0");
    // Shows that the 0 above comes from leaving out complex visits and not from a patient without
    // any.
    EXPECT_NE(Piece(Lines("KDTV1 PCGOAL", {"102", ""}).at(0), 2), "0");
}

TEST_F(DemoReadsTest, ShowRateOutsideInrsAndConditions) {
    const auto rate = Lines("KDTV2 SHOWRATE", {"100"});
    ASSERT_EQ(rate.size(), 1u);
    EXPECT_TRUE(WholeNumber(Piece(rate[0], 1)).has_value()) << rate[0];
    EXPECT_GT(*WholeNumber(Piece(rate[0], 2)), 0);

    // The outside-INR request as the client builds it from the flowsheet (six months, not KWMC).
    const auto headers = Headers(Lines("KDTV1 FLOWTT", {"100"}));
    const auto today = LocalDate(std::chrono::system_clock::now());
    // Each entry adds "^INR^date" to this first "^", so the list begins with two empty pieces:
    // "^^2.4^03/01/2026^2.5^...".
    std::string list = "^";
    int expected = 0;
    for (const THeader& h : headers) {
        const std::string date = Piece(Piece(h.Line, 1), 2, '|');
        const std::string location = Piece(h.Line, 4);
        // The clinic's own results are recognised by the whole location piece, which for them is
        // the bare name. An age of 182 days is still taken, 183 is not.
        if (Piece(h.Line, 3).empty() || location == "KWMC" || location == "PKWMC" ||
            DaysBetween(ParseClientDate(date)->Date, today) >= 183)
            continue;
        list += "^" + Piece(h.Line, 3) + "^" + date;
        ++expected;
    }
    EXPECT_EQ(expected, 2);
    const auto outside = Lines("KDTV1 OUTINR", {list});
    ASSERT_EQ(outside.size(), 2u);
    // Order is judged by the values: of these two demo results the newer one is the higher.
    EXPECT_LT(std::stod(Piece(outside[0], 2)), std::stod(Piece(outside[1], 2)))
        << "the last line is the newest";

    // Eight pairs of applies^default; only the first two conditions apply to this patient.
    EXPECT_EQ(Lines("KDWVQE SCSEL", {"100", "3261221.1", "23"}),
              std::vector<std::string>{"1^0;1^0;0^0;0^0;0^0;0^0;0^0;0^0"});
    EXPECT_EQ(Lines("KDWVQE SCDIS", {"100"}).at(0), "Service Connected: 30%");
}

TEST_F(DemoReadsTest, ClinicReportsCosignersConsultsAndLexicon) {
    EXPECT_FALSE(Lines("KDTV2 ALLGOAL", {"30", "101"}).empty());
    EXPECT_FALSE(Lines("KDTV2 PTAPPT", {"101"}).empty());
    // Nothing is compared here because an empty list is a valid answer; the helper still checks
    // that the call was not refused.
    Lines("KDTV2 NOACT", {"30", "101"});
    EXPECT_EQ(Lines("NTQ REQUIRES COSIGNATURE", {"1", "0", "11"}), std::vector<std::string>{"1"});
    EXPECT_EQ(Lines("KDWTPP GETCOS", {"PR", "1", ""}).size(), 0u)
        << "the provider never co-signs for herself";
    EXPECT_EQ(Piece(Lines("KDTVX CONSULT", {"101", ""}).at(0), 5),
              "Start warfarin for new atrial fibrillation");
    EXPECT_GT(*WholeNumber(Lines("KDWLEX GETFREQ", {"atrial"}).at(0)), 0);
    EXPECT_EQ(Lines("KDWLEX GETI10DX", {"I48", "3261221"}).size(), 9u);
}

// The fixture's own client is already signed on to the same server, so this also shows that one
// connection's sign-on does not open the procedures to another.
TEST_F(DemoReadsTest, RefusedBeforeTheApplicationContext) {
    TWireClient fresh;
    fresh.Connect(FServer->Port());
    for (const char* procedure : {"KDTV1 FLOWTT", "KDWVQE4 LEX", "KDTV2 ALLGOAL"}) {
        const TWireReply reply = fresh.Call(procedure, {"100"});
        EXPECT_TRUE(reply.IsError) << procedure;
    }
}

} // namespace
