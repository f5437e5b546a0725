// The start-up reads for the demo patients, with the layouts the client takes apart.
#include "server/TestServer.h"
#include "server/WireClient.h"

#include "server/demo/DemoData.h"
#include "server/rpc/Dates.h"
#include "server/rpc/Pieces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Calls the read procedures as the demo provider, takes the caret-separated replies apart and
// compares the pieces with the demo data. One server serves the whole suite, while each test gets
// its own signed-on connection. Edits to the database therefore outlive a test, and the tests on
// settings, notes and clinics undo theirs at the end. Lines and Line fail the test on an error
// reply, so tests that expect an error use Client.Call directly. Piece counts from 1 but the
// vectors of SplitPieces count from 0: Piece(x, 8) is element 7.
class StartupReadsTest : public ::testing::Test {
protected:
    // Runs once before the first test. googletest makes a new fixture object for each test, so the
    // shared server must be held by a static pointer.
    static void SetUpTestSuite() { Server = new TTestServer(); }
    static void TearDownTestSuite() {
        delete Server;
        Server = nullptr;
    }
    void SetUp() override {
        Client.Connect(Server->Port());
        // The application procedures work straight after this call, so it leaves the connection
        // with a context as well as a sign-on.
        Client.SignOnProvider();
    }

    // The checks here do not stop the test: after an error the reply's lines are still returned.
    // Callers must therefore check the size before indexing, or use at(), which throws.
    std::vector<std::string> Lines(std::string_view procedure, std::initializer_list<std::string> args) {
        const TWireReply reply = Client.Call(procedure, args);
        EXPECT_TRUE(reply.Received);
        EXPECT_FALSE(reply.IsError) << procedure << ": " << reply.Text;
        return reply.Lines();
    }
    // An empty reply becomes an empty string, so a caller cannot tell it from a reply whose first
    // line is empty.
    std::string Line(std::string_view procedure, std::initializer_list<std::string> args) {
        const auto lines = Lines(procedure, args);
        return lines.empty() ? std::string() : lines.front();
    }
    // Gives month, day and four-digit year, such as 12/20/2019. PatientHeaderLine cuts it by
    // position and depends on that layout.
    static std::string Today() { return ShortDate(LocalDate(std::chrono::system_clock::now())); }

    static TTestServer* Server;
    TWireClient Client;
};

TTestServer* StartupReadsTest::Server = nullptr;

TEST_F(StartupReadsTest, RequiredClientVersionAndKeys) {
    EXPECT_FALSE(Line("KDWU PARAM", {"KDTV GUI VERSION"}).empty());
    EXPECT_EQ(Line("KDWU HASKEY", {"JVPROGMODE"}), "1");
    // A key the user lacks is answered with "0" and not with an error.
    EXPECT_EQ(Line("KDWU HASKEY", {"KDELSE"}), "0");
    Server->Db().Exec(
        "INSERT OR REPLACE INTO settings(key, value) VALUES('required_client_version', '2.3.0.1')");
    // The server is not restarted, so the procedure must take the value from the database at the
    // call.
    EXPECT_EQ(Line("KDWU PARAM", {"KDTV GUI VERSION"}), "2.3.0.1");
    // Takes the version away again, so that later tests on the shared server do not see it.
    Server->Db().Exec("DELETE FROM settings WHERE key = 'required_client_version'");
}

TEST_F(StartupReadsTest, PatientHeaderLine) {
    const auto p = SplitPieces(Line("KDTV PATIENT", {"100"}));
    ASSERT_GE(p.size(), 10u);
    EXPECT_EQ(p[0], "100");
    EXPECT_EQ(p[1], "DOE,JOHN Q");
    EXPECT_EQ(p[2], "M");
    EXPECT_EQ(p[5], "123456789");
    EXPECT_EQ(p[6].size(), 8u); // a short date such as 12/20/19
    // Shortens the year to two digits: from 12/20/2019 the first six characters are "12/20/" and
    // the two from position 8 are "19", which makes 12/20/19.
    EXPECT_EQ(p[6], Today().substr(0, 6) + Today().substr(8, 2));
    EXPECT_EQ(p[7], "101;AC");
    EXPECT_EQ(p[8], "900");
    EXPECT_TRUE(ParseServerDateNumber(p[9]).has_value()) << p[9];
    // No patient, an unknown one, or one that is not a number.
    EXPECT_EQ(Line("KDTV PATIENT", {""}), "");
    // An unknown patient gives "0" in piece 1 and no error, unlike the procedures in the last
    // test. An empty argument gives an empty reply.
    EXPECT_EQ(Piece(Line("KDTV PATIENT", {"999"}), 1), "0");
    EXPECT_EQ(Piece(Line("KDTV PATIENT", {"10; DROP TABLE patients"}), 1), "0");
}

// Pieces 11 and 12: how many notes of the signed-on user (the demo provider, user 10) for the
// patient wait unsigned, and the newest one's date. Signed and deleted notes and another
// author's unsigned note do not count.
TEST_F(StartupReadsTest, PatientLineCountsTheUsersUnsignedNotes) {
    // Returns pieces 11 and 12, elements 10 and 11. EXPECT_EQ does not stop the lambda, so a short
    // reply is caught again before the indexing.
    auto unsignedPieces = [&] {
        const auto p = SplitPieces(Line("KDTV PATIENT", {"102"}));
        EXPECT_EQ(p.size(), 12u);
        return p.size() < 12 ? std::pair<std::string, std::string>{}
                             : std::pair<std::string, std::string>{p[10], p[11]};
    };
    EXPECT_EQ(unsignedPieces(), (std::pair<std::string, std::string>{"0", ""}));
    // Each of these notes fails one condition: signed, deleted, another author, another patient.
    // All are dated after the two notes added later, so a filter missing from the date but present
    // in the count would show the wrong day.
    Server->Db().Exec("INSERT INTO notes(patient_id, title, author_id, status, created_at) VALUES "
                      "(102, '3', 10, 'signed', '2026-12-19 09:00'), "
                      "(102, '3', 10, 'deleted', '2026-12-19 10:00'), "
                      "(102, '3', 11, 'unsigned', '2026-12-20 11:00'), "
                      "(103, '3', 10, 'unsigned', '2026-12-20 12:00')");
    EXPECT_EQ(unsignedPieces(), (std::pair<std::string, std::string>{"0", ""}));
    Server->Db().Exec("INSERT INTO notes(patient_id, title, author_id, status, created_at) VALUES "
                      "(102, '3', 10, 'unsigned', '2026-12-17 08:30'), "
                      "(102, '3', 10, 'unsigned', '2026-12-18 14:05')");
    // Both new notes count; the later one, 2026-12-18 14:05, gives 12/18/2026 without its time.
    EXPECT_EQ(unsignedPieces(), (std::pair<std::string, std::string>{"2", "12/18/2026"}));
    Server->Db().Exec("DELETE FROM notes WHERE patient_id IN (102, 103)");
}

TEST_F(StartupReadsTest, EnrolmentCheck) {
    // Only 101 answers "1". The discharged patient, 104, answers "0" like those with an active
    // record.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"100", "0"}, {"101", "1"}, {"102", "0"}, {"103", "0"}, {"104", "0"}};
    for (const auto& [patient, expected] : cases)
        EXPECT_EQ(Line("KDTV1 PTCHECK", {patient}), expected) << patient;
    // Text that is not a number is an error here, whereas KDTV PATIENT answers "0" to it.
    EXPECT_TRUE(Client.Call("KDTV1 PTCHECK", {"abc"}).IsError);
}

TEST_F(StartupReadsTest, UserAndClinicList) {
    const auto user = SplitPieces(Line("KDTV PROVIDER", {}));
    ASSERT_EQ(user.size(), 3u);
    EXPECT_EQ(user[0], std::to_string(kDemoProviderId));
    EXPECT_EQ(user[1], "Paula Provider, MD");
    EXPECT_EQ(user[2], "PAULA PROVIDER");

    const auto clinics = Lines("KDTVSET GETCLINS", {});
    // A first line and then one line per clinic, name^id. The id includes its semicolon and goes
    // back whole to KDTVSET GET.
    ASSERT_EQ(clinics.size(), 3u);
    EXPECT_NE(clinics[0], "0");
    EXPECT_EQ(clinics[1], "ANTICOAGULATION CLINIC^101;AC");
    EXPECT_EQ(clinics[2], "COUMADIN CLINIC EAST^102;EAST");
}

TEST_F(StartupReadsTest, ParameterSetsOfBothClinics) {
    // The two clinics differ in the pieces compared, such as 1 against 0 for the draw time and for
    // ICD-10, so values taken from the wrong clinic fail.
    const auto a = Lines("KDTVSET GET", {"101;AC", "3251221.09"});
    ASSERT_EQ(a.size(), 4u);
    EXPECT_EQ(SplitPieces(a[0]).size(), 18u);
    EXPECT_EQ(Piece(a[0], 1), "ANTICOAGULATION CLINIC");
    EXPECT_EQ(Piece(a[0], 13), "1"); // encounter credit
    EXPECT_EQ(Piece(a[1], 5), "TAVREL MEDICAL CENTER ANTICOAGULATION CLINIC");
    // A bar parts two values inside one caret piece, so Piece returns both together.
    EXPECT_EQ(Piece(a[1], 4), "217-555-0100|217-555-0101");
    EXPECT_EQ(Piece(a[1], 7), "1"); // draw time of day
    EXPECT_EQ(Piece(a[2], 2), "501|502");
    EXPECT_EQ(Piece(a[2], 9), "Z79.01");
    EXPECT_EQ(Piece(a[2], 11), "1"); // ICD-10
    EXPECT_EQ(Piece(a[3], 1), "Z51.81");

    const auto b = Lines("KDTVSET GET", {"102;EAST", "3251221.09"});
    ASSERT_EQ(b.size(), 4u);
    EXPECT_EQ(Piece(b[0], 1), "COUMADIN CLINIC EAST");
    EXPECT_EQ(Piece(b[1], 7), "0");
    EXPECT_EQ(Piece(b[2], 2), "501|0");
    EXPECT_EQ(Piece(b[2], 11), "0");
}

TEST_F(StartupReadsTest, ParameterSetNotSetUp) {
    // The last id would match a clinic if it were pasted into SQL text; it must be handled as one
    // more unknown id.
    for (const std::string clinic : {"999;X", "", "1' OR '1'='1"}) {
        const auto lines = Lines("KDTVSET GET", {clinic, "3251221"});
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], std::string(17, '^')) << clinic;
    }
    // A parameter set without its letter heading is not set up either: line 2 piece 5 is empty.
    Server->Db().Exec("UPDATE clinics SET letter_heading = '' WHERE id = '102;EAST'");
    // Only the heading is emptied; at(1) throws if the second line is missing.
    EXPECT_EQ(Piece(Lines("KDTVSET GET", {"102;EAST", "3251221"}).at(1), 5), "");
    Server->Db().Exec(
        "UPDATE clinics SET letter_heading = 'TAVREL EAST COUMADIN CLINIC' WHERE id = '102;EAST'");
}

TEST_F(StartupReadsTest, IndicationsCarryCodes) {
    const auto lines = Lines("KDTVSET INDICS", {"3251221"});
    ASSERT_GE(lines.size(), 9u);
    // The record of patient 100 carries the same pair joined by an equals sign: A Fib=I48.91.
    EXPECT_EQ(lines[0], "A Fib^I48.91");
    for (const auto& line : lines)
        EXPECT_FALSE(Piece(line, 2).empty()) << line;
}

TEST_F(StartupReadsTest, AppointmentMatchGivesAServerDateNumber) {
    EXPECT_TRUE(ParseServerDateNumber(Line("KDTV APPTMTCH", {"100", "102;EAST"})).has_value());
}

TEST_F(StartupReadsTest, HeaderData) {
    EXPECT_EQ(SplitPieces(Line("KDTV HCT", {"100"})).at(0), "41.2");
    EXPECT_EQ(Piece(Line("KDTV HCT", {"100"}), 3), "HEMATOCRIT");
    // Piece 3 names the test, and it differs by patient: 100 has a hematocrit, 102 a hemoglobin.
    EXPECT_EQ(Piece(Line("KDTV HCT", {"102"}), 3), "HEMOGLOBIN A");

    const auto address = SplitPieces(Line("KDTV3 PTADR", {"100"}));
    ASSERT_EQ(address.size(), 8u);
    EXPECT_EQ(address[0], "123 MAIN STREET");
    EXPECT_EQ(address[3] + "," + address[4] + "," + address[5], "SPRINGFIELD,IL,62701");
    EXPECT_EQ(address[6], "0");
    EXPECT_EQ(address[7], "");
    // The same position as address[7], which is empty for patient 100.
    EXPECT_EQ(Piece(Line("KDTV3 PTADR", {"102"}), 8), ".121"); // temporary address
    EXPECT_EQ(Piece(Line("KDTV3 PTADR", {"103"}), 7), "1");    // bad-address flag

    EXPECT_EQ(Line("KDTV3 PTFONE", {"100"}), "217-555-0142^217-555-0199");
}

TEST_F(StartupReadsTest, LocalInrsNewestFirstOnTheChartScale) {
    const auto lines = Lines("KDTV INR", {"100"});
    ASSERT_GE(lines.size(), 36u);
    // Higher than any real day number, so the first line passes the comparison.
    double previous = 1e9;
    for (const auto& line : lines) {
        const auto pieces = SplitPieces(line);
        ASSERT_EQ(pieces.size(), 4u) << line;
        EXPECT_TRUE(ParseClientDate(pieces[2]).has_value()) << line;
        // The whole part is the day and the fraction the time within it; floor drops the time
        // before the comparison with the date text.
        const double day = std::stod(pieces[3]);
        // Strictly less, so two results with the same day and time would fail as well.
        EXPECT_LT(day, previous) << "newest first";
        previous = day;
        // The chart number and the date text name the same day.
        EXPECT_DOUBLE_EQ(std::floor(day), ChartDayNumber(TDateTime{ParseClientDate(pieces[2])->Date, -1}));
    }
    // A known patient without results gets an empty reply, not the error an unknown patient gets.
    EXPECT_EQ(Lines("KDTV INR", {"101"}).size(), 0u);
}

TEST_F(StartupReadsTest, RecordTopOfTheEnrolledPatient) {
    const auto lines = Lines("KDTV1 ACDATA", {"100", "3251221"});
    ASSERT_EQ(lines.size(), 6u);
    const auto top = SplitPieces(lines[3]);
    ASSERT_EQ(top.size(), 21u);
    EXPECT_EQ(top[0], "100");
    EXPECT_EQ(top[1], "2.0-3.0");
    EXPECT_EQ(top[2], "A Fib=I48.91");
    // Keeps the text before the first blank, so a time after the date is dropped. Without a blank,
    // find returns npos and substr keeps the whole text.
    const auto next = ParseClientDate(top[3].substr(0, top[3].find(' ')));
    ASSERT_TRUE(next.has_value()) << top[3];
    // Measured from the day of the run, so the demo data must place the next draw relative to
    // today and not on a fixed date.
    EXPECT_GT(DaysBetween(LocalDate(std::chrono::system_clock::now()), next->Date), 0)
        << "next draw after today";
    EXPECT_EQ(top[5], "Indefinite");
    EXPECT_EQ(top[7], "Y");
    EXPECT_EQ(top[9], "0");
    EXPECT_EQ(top[10], "2");
    // Empty for a finished record; patient 103, whose record is in progress, has TEMPSAVE here.
    EXPECT_EQ(top[12], "");
    EXPECT_EQ(top[18], "0"); // not locked
    EXPECT_EQ(Piece(lines[0], 2), "Takes warfarin with supper at 5 PM.");
    EXPECT_EQ(Piece(lines[1], 2), "History of GI bleed (2015).");
    EXPECT_EQ(Piece(lines[5], 1), "0");
}

TEST_F(StartupReadsTest, RecordTopOfTheComplexPatient) {
    const auto lines = Lines("KDTV1 ACDATA", {"102", "3251221"});
    ASSERT_EQ(lines.size(), 6u);
    const auto top = SplitPieces(lines[3]);
    EXPECT_EQ(top[9], "1");
    EXPECT_EQ(top[17], Today()); // reminder due today
    EXPECT_EQ(top[20], "24");    // no draws on Tuesday and Thursday
    EXPECT_EQ(Piece(lines[2], 2), "ANA SMITH (DAUGHTER) 217-555-0124");
    EXPECT_EQ(Piece(lines[2], 3), "JOSE SMITH (HUSBAND)");
    EXPECT_EQ(Piece(lines[4], 2), "Check creatinine before the next dose change.");
    // A "1" comes with text in piece 2; patient 100 has "0" here.
    EXPECT_EQ(Piece(lines[5], 1), "1");
    EXPECT_FALSE(Piece(lines[5], 2).empty());
}

TEST_F(StartupReadsTest, RecordTopInProgressAndDischarged) {
    EXPECT_EQ(Piece(Lines("KDTV1 ACDATA", {"103", "3251221"}).at(3), 13), "TEMPSAVE");
    const auto top = SplitPieces(Lines("KDTV1 ACDATA", {"104", "3251221"}).at(3));
    EXPECT_EQ(top[5], "Inactive");
    EXPECT_EQ(top[9], "2");
    // A discharged patient has no next draw, so the date that patient 100 has in this piece is
    // empty.
    EXPECT_EQ(top[3], "");
}

TEST_F(StartupReadsTest, PatientListForTheUnlockToolHoldsTheLockedRecords) {
    // The list is what the tool can release: the locked records by name, whoever holds them.
    const auto listed = [&](const std::string& patient) {
        for (const auto& line : Lines("KDTV1 GETPT", {}))
            if (SplitPieces(line).at(0) == patient)
                return true;
        return false;
    };
    // Holds only while no earlier test has left record 100 locked, since the server is shared.
    EXPECT_FALSE(listed("100"));
    TWireClient other;
    other.Connect(Server->Port());
    // Signs on as the same provider, so the two locks differ in their connection and not in their
    // user.
    other.SignOnProvider();
    ASSERT_FALSE(other.Call("KDTV1 LOCK", {"100"}).IsError);
    ASSERT_FALSE(Client.Call("KDTV1 LOCK", {"102"}).IsError);
    const auto lines = Lines("KDTV1 GETPT", {});
    for (const auto& line : lines)
        EXPECT_EQ(SplitPieces(line).size(), 3u);
    // Neighbours are compared by name, piece 2; equal names are allowed, and a list of one or none
    // passes.
    for (std::size_t i = 1; i < lines.size(); ++i)
        EXPECT_LE(SplitPieces(lines[i - 1])[1], SplitPieces(lines[i])[1]);
    // The last piece is the end of the number in the patient header: 123456789 gives 6789.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "100^DOE,JOHN Q^6789"), lines.end());
    EXPECT_TRUE(listed("102"));
    // The tool frees a stuck lock: the other connection has been silent past the broker time-out.
    Server->Clock().Pin(std::chrono::system_clock::now() +
                        std::chrono::seconds(Server->Server().Settings().BrokerTimeoutSeconds + 1));
    // Client frees a lock that the other connection took. The clock is one second past the
    // time-out, so that connection counts as silent without real waiting.
    ASSERT_FALSE(Client.Call("KDTV1 UNLOCK", {"100"}).IsError);
    EXPECT_FALSE(listed("100"));
    // Freeing 100 must leave Client's own lock on 102 in place, although the clock has moved for
    // both.
    EXPECT_TRUE(listed("102"));
}

TEST_F(StartupReadsTest, UnknownPatientIsRefusedWithAClearText) {
    for (const char* procedure : {"KDTV HCT", "KDTV INR", "KDTV3 PTADR", "KDTV3 PTFONE", "KDTV1 ACDATA"}) {
        // Called directly, because Lines would count the expected error as a failure. The text
        // must repeat the number asked for, so the user can see which patient was not found.
        const TWireReply reply = Client.Call(procedure, {"4242"});
        EXPECT_TRUE(reply.IsError) << procedure;
        EXPECT_NE(reply.Text.find("4242"), std::string::npos) << reply.Text;
    }
}

} // namespace
