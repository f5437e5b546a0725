#pragma once
// A small clinic for the write-procedure tests: the in-process server on a fresh database with
// two clinics (one without a parameter set), three users, an enrolled patient and one not yet
// enrolled, two orderable items and a pending consult. "Today" is pinned to 20 Dec 2026.
#include "server/ReplyText.h"
#include "server/TestServer.h"
#include "server/WireClient.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

inline constexpr std::int64_t kProvider = 10;    // holds PROVIDER; signature code "SIGN10"
inline constexpr std::int64_t kColleague = 11;   // no keys; signature code "SIGN11"
inline constexpr std::int64_t kCosigner = 12;    // holds PROVIDER; not signed on in the tests
inline constexpr std::int64_t kEnrolled = 100;   // enrolled at clinic 7
inline constexpr std::int64_t kNewPatient = 101; // known to the server, not enrolled
inline constexpr std::int64_t kConsult = 40;     // pending consult of kEnrolled
inline constexpr const char* kInrItem = "5";
inline constexpr const char* kCbcItem = "6";

class TWritesTest : public ::testing::Test {
protected:
    TWritesTest();
    // The same clinic on a server whose settings `adjust` changes first.
    explicit TWritesTest(std::function<void(TServerSettings&)> adjust);

    // A session signed on with the anticoagulation context (count width 4, as the client).
    std::unique_ptr<TWireClient> SignOn(std::int64_t user);
    // SignOn, then "KDTV1 LOCK" of the patient, as the client does at start-up.
    std::unique_ptr<TWireClient> OpenChart(std::int64_t user, std::int64_t patient);

    // A call that must succeed; its reply lines.
    static std::vector<std::string> Lines(TWireClient& client, std::string_view procedure,
                                          std::vector<TWireArgument> args);
    static std::vector<std::string> Lines(TWireClient& client, std::string_view procedure,
                                          std::initializer_list<std::string> literals);

    // One value of the test's own connection to the database.
    std::string Query(std::string_view sql, std::int64_t arg = 0);
    std::int64_t Count(std::string_view sql, std::int64_t arg = 0);
    // Every row of every table in a fixed order: equal texts mean nothing was changed.
    std::string DatabaseText();
    // Audit rows of one procedure for the patient.
    std::int64_t AuditRows(std::string_view procedure, std::int64_t patient);

    bool Registered(std::string_view procedure) {
        return FServer.Server().Procedures().Find(procedure) != nullptr;
    }

    TTestServer FServer;
};

// The codes each test user signs on with.
std::string AccessOf(std::int64_t user);
std::string VerifyOf(std::int64_t user);

// The record-top list of "KDTV1 ADDTOP" (subscripts "0" to "8") from its parts.
struct TRecordTop {
    std::string Patient;                // item 0
    std::vector<std::string> Top;       // the 20 pieces of the record-top line
    std::string Special, Risks, People; // items 2 to 4
    std::string Reminder;               // item 5
    std::string Bridging = "0";         // item 6
    std::string BridgingComments;       // item 7
    std::string Clinic = "7";           // item 8

    static TRecordTop Typical(std::int64_t patient);
    TWireArgument Argument() const;
};

// The save list of "KDTV1 COMPTEST".
struct TVisitSave {
    std::string Patient;
    std::vector<std::string> Entry; // the 13 pieces of the flowsheet entry line
    std::string Mode = "SAVE";
    std::string Draw = "^7^^";
    std::string Complication;
    std::vector<std::string> Comments;
    std::vector<std::string> Instructions;

    static TVisitSave Typical(std::int64_t patient);
    TWireArgument Argument() const;
};

// The values as a list with the subscripts "0", "1", "2" ...
TWireArgument Numbered(const std::vector<std::string>& values);
std::string Join(const std::vector<std::string>& pieces, char delimiter = '^');
