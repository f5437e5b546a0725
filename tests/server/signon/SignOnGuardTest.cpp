// Failed sign-on counting: per access code and per place, counted before the codes are checked,
// a success taking back only its own count, a stranger unable to lock a clinician out where he
// works, and counters forgotten once they have run out.
#include "server/signon/SignOnGuard.h"

#include <gtest/gtest.h>

namespace {

using std::chrono::seconds;
// The guard is handed the time with each call, so the tests step through minutes and months from
// this fixed point without sleeping.
const auto kT0 = std::chrono::system_clock::time_point(std::chrono::hours(1000));

// In order: five failures for one access code, the 300 seconds they count for, twenty failures for
// one place, and the thirty days a place stays trusted for a code that signed on there.
TSignOnLimits Limits() {
    return TSignOnLimits{5, seconds(300), 20, std::chrono::hours(24 * 30)};
}

// Begin both counts an attempt and answers how long to wait; zero means the codes may be checked.
// An attempt never reported as Succeeded stands as a failure.
TEST(SignOnGuardTest, FiveFailuresLockTheCodeEverywhereForThePeriod) {
    TSignOnGuard guard(Limits());
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(guard.Begin("10.0.0.1", "code-a", kT0 + seconds(i)).count(), 0) << i;
    EXPECT_GT(guard.Begin("10.0.0.1", "code-a", kT0 + seconds(6)).count(), 0);
    EXPECT_GT(guard.Begin("10.0.0.9", "code-a", kT0 + seconds(6)).count(), 0) << "the code, elsewhere";
    EXPECT_EQ(guard.Begin("10.0.0.9", "code-b", kT0 + seconds(6)).count(), 0) << "other codes are not";
    // The last admitted attempt was at second 4, so the lock ends by 304. The refused tries at
    // second 6 must not prolong it: counted from them, the code would still be locked until 306.
    EXPECT_EQ(guard.Begin("10.0.0.9", "code-a", kT0 + seconds(305)).count(), 0) << "the period has passed";
}

TEST(SignOnGuardTest, AttemptsAreCountedBeforeTheirCodesAreChecked) {
    // Forty attempts on one code arrive together; none has an outcome yet.
    TSignOnGuard guard(Limits());
    int checked = 0;
    for (int i = 0; i < 40; ++i)
        checked += guard.Begin("10.0.0.1", "code-a", kT0).count() == 0;
    // The code's limit of five stops these attempts well before the place's twenty could.
    EXPECT_EQ(checked, 5);
}

TEST(SignOnGuardTest, AValidSignOnBetweenGuessesDoesNotOpenThePlaceAgain) {
    // Forty wrong guesses with distinct access codes, each fourth followed by a valid sign-on
    // from the same address.
    TSignOnGuard guard(Limits());
    // Each guess uses a code of its own, so no code comes near five and only the place's count can
    // refuse. If a valid sign-on emptied that count, it would never pass four guesses and all
    // forty would be let in.
    int checked = 0;
    for (int i = 0; i < 40; ++i) {
        checked += guard.Begin("10.0.0.1", "guess-" + std::to_string(i), kT0).count() == 0;
        // Succeeded is called only after a Begin that was admitted, because it takes back what
        // that Begin counted.
        if (i % 4 == 3 && guard.Begin("10.0.0.1", "valid", kT0).count() == 0)
            guard.Succeeded("10.0.0.1", "valid", kT0);
    }
    EXPECT_EQ(checked, 20);
}

TEST(SignOnGuardTest, SuccessClearsOnlyTheCodeThatSucceeded) {
    TSignOnGuard guard(Limits());
    // The whole test makes fifteen attempts, fewer than the place's twenty, so the counts of the
    // codes alone decide every result.
    for (int i = 0; i < 4; ++i) {
        guard.Begin("10.0.0.1", "code-a", kT0);
        guard.Begin("10.0.0.1", "code-b", kT0);
    }
    ASSERT_EQ(guard.Begin("10.0.0.1", "code-a", kT0).count(), 0);
    guard.Succeeded("10.0.0.1", "code-a", kT0);
    // code-a starts afresh; code-b still has its four and the fifth locks it.
    EXPECT_EQ(guard.Begin("10.0.0.1", "code-b", kT0).count(), 0);
    // The attempt that brings the count to five is still admitted; the lock shows from the next
    // one on.
    EXPECT_GT(guard.Begin("10.0.0.1", "code-b", kT0).count(), 0);
    // Had the success taken back only its own attempt, code-a would still have four failures, and
    // the second of these tries would be refused.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(guard.Begin("10.0.0.1", "code-a", kT0).count(), 0) << i;
}

TEST(SignOnGuardTest, APlaceIsForgivenOneFailureAtATime) {
    TSignOnGuard guard(Limits());
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(guard.Begin("10.0.0.1", "", kT0).count(), 0) << i;
    const auto wait = guard.Begin("10.0.0.1", "valid", kT0);
    EXPECT_EQ(wait, seconds(60)) << "a place is refused until one failure is forgiven";
    EXPECT_GT(guard.Begin("10.0.0.1", "", kT0 + seconds(59)).count(), 0);
    // One failure is forgiven after 60 seconds, and this attempt uses up the room at once, so
    // second 61 is refused again. The refused tries at 0 and 59 cannot have been counted, or the
    // place would still be full here.
    EXPECT_EQ(guard.Begin("10.0.0.1", "", kT0 + seconds(60)).count(), 0);
    EXPECT_GT(guard.Begin("10.0.0.1", "", kT0 + seconds(61)).count(), 0) << "one, not the whole bucket";
    EXPECT_EQ(guard.Begin("10.0.0.2", "", kT0 + seconds(61)).count(), 0) << "another address is not";
}

// Only the first four groups of an IPv6 address, its /64 network, make up the place, while an IPv4
// address is kept whole.
TEST(SignOnGuardTest, IPv6AddressesCountByTheirPrefix) {
    EXPECT_EQ(TSignOnGuard::PlaceOf("2001:db8:1:2:a::1"), TSignOnGuard::PlaceOf("2001:db8:1:2:ffff::9"));
    EXPECT_NE(TSignOnGuard::PlaceOf("2001:db8:1:2::1"), TSignOnGuard::PlaceOf("2001:db8:1:3::1"));
    EXPECT_EQ(TSignOnGuard::PlaceOf("192.0.2.7"), "192.0.2.7");
    EXPECT_EQ(TSignOnGuard::PlaceOf("2001:db8:1:2:a::1"), "2001:db8:1:2::/64");

    TSignOnGuard guard(Limits());
    int checked = 0;
    for (int i = 0; i < 40; ++i) {
        char host[64];
        std::snprintf(host, sizeof host, "2001:db8:1:2::%x", i + 1);
        // Begin takes the place as it is given, so the caller has to pass the address through
        // PlaceOf first. The forty hosts, ::1 to ::28 in hexadecimal, all become one place and
        // share its twenty.
        checked += guard.Begin(TSignOnGuard::PlaceOf(host), "", kT0).count() == 0;
    }
    EXPECT_EQ(checked, 20) << "new addresses of the same network gain nothing";
}

TEST(SignOnGuardTest, AStrangerCannotLockAClinicianOutWhereHeWorks) {
    TSignOnGuard guard(Limits());
    ASSERT_EQ(guard.Begin("10.1.1.1", "clinician", kT0).count(), 0);
    guard.Succeeded("10.1.1.1", "clinician", kT0);
    // Someone elsewhere types the clinician's access code with wrong verify codes.
    for (int i = 0; i < 5; ++i)
        guard.Begin("203.0.113.5", "clinician", kT0 + seconds(10));
    // A third address is tried, to show that the lock belongs to the code and not to the address
    // that did the guessing.
    EXPECT_GT(guard.Begin("203.0.113.6", "clinician", kT0 + seconds(11)).count(), 0) << "locked elsewhere";
    EXPECT_EQ(guard.Begin("10.1.1.1", "clinician", kT0 + seconds(11)).count(), 0) << "not at his own place";
    guard.Succeeded("10.1.1.1", "clinician", kT0 + seconds(11));
    // A place trusted long ago no longer is.
    TSignOnGuard later(Limits());
    later.Begin("10.1.1.1", "clinician", kT0);
    later.Succeeded("10.1.1.1", "clinician", kT0);
    // Thirty-one days is one more than the trust lasts, so the old home is now locked out together
    // with every other place.
    const auto monthLater = kT0 + std::chrono::hours(24 * 31);
    for (int i = 0; i < 5; ++i)
        later.Begin("203.0.113.5", "clinician", monthLater);
    EXPECT_GT(later.Begin("10.1.1.1", "clinician", monthLater).count(), 0);
}

// Attempts from a clinic behind one shared address (10.5.0.1), where the nurse and the doctor
// have signed on before, with an insider guessing there; "elsewhere" is another address.
struct TAttempt {
    const char* Place;
    const char* Code;
    // True reports Succeeded after each admitted try; false leaves the count standing, which is
    // all the guard ever sees of a wrong code.
    bool Right;
    // Counted from kT0, not from the attempt before it.
    seconds At;
    int Times = 1;
    seconds Every{0};     // between the repeats
    bool Guesses = false; // each repeat another access code (Code + its number)
};

constexpr char kClinic[] = "10.5.0.1";
constexpr char kElsewhere[] = "203.0.113.5";
constexpr seconds kDay{24 * 60 * 60};

// Whether the last of the attempts was let in to have its codes checked.
bool Attempt(TSignOnGuard& guard, const TAttempt& a) {
    bool admitted = false;
    for (int i = 0; i < a.Times; ++i) {
        // Ten tries from second 70, 60 apart, run up to second 610.
        const auto at = kT0 + a.At + i * a.Every;
        // Numbered codes such as guess-0 to guess-19 fill the place without locking any one code;
        // a fixed code runs into its own limit of five first.
        const std::string code = a.Guesses ? a.Code + std::to_string(i) : std::string(a.Code);
        admitted = guard.Begin(a.Place, code, at).count() == 0;
        if (admitted && a.Right)
            guard.Succeeded(a.Place, code, at);
    }
    // Earlier repeats may have ended differently; only the outcome of the last is returned.
    return admitted;
}

TEST(SignOnGuardTest, AnInsiderCannotLockTheClinicOutAndGuessingStaysBounded) {
    // Signing on at second 0 makes the clinic the nurse's home, and the success takes its own
    // count back, so the insider still finds all twenty failures of the place to use up.
    const TAttempt nurseAtHome{kClinic, "nurse", true, seconds(0)};
    const TAttempt doctorAtHome{kClinic, "doctor", true, seconds(0)};
    const TAttempt insiderFillsThePlace{kClinic, "guess-", false, seconds(10), 20, seconds(0), true};
    // Five wrong tries with a code at its own home reach that code's limit there, in a count apart
    // from the place's, as the doctor and guess-x scenarios below show.
    const TAttempt insiderGuessesTheNursesVerifyCode{kClinic, "nurse", false, seconds(10), 5};
    // Each scenario plays Before in order and judges Last alone. The times sit just past the
    // limits: a place filled at second 10 has room for one guess by 70, and a code locked at 10 is
    // free again after 310, hence 311.
    const struct {
        const char* Name;
        std::vector<TAttempt> Before;
        TAttempt Last;
        bool Admitted;
    } scenarios[] = {
        {"twenty wrong sign-ons: the nurse still gets in at home",
         {nurseAtHome, insiderFillsThePlace},
         {kClinic, "nurse", true, seconds(11)},
         true},
        {"and a try a minute after them keeps her out no more",
         {nurseAtHome, insiderFillsThePlace, {kClinic, "try-", false, seconds(70), 10, seconds(60), true}},
         {kClinic, "nurse", true, seconds(700)},
         true},
        {"the insider's next guess is refused",
         {nurseAtHome, insiderFillsThePlace},
         {kClinic, "guess-x", false, seconds(11)},
         false},
        {"then one guess a minute",
         {nurseAtHome, insiderFillsThePlace},
         {kClinic, "guess-x", false, seconds(70)},
         true},
        {"staff who never signed on there are refused while it is full",
         {nurseAtHome, insiderFillsThePlace},
         {kClinic, "newcomer", true, seconds(11)},
         false},
        {"a home more than the trust period ago is no home",
         {nurseAtHome, {kClinic, "guess-", false, 31 * kDay, 20, seconds(0), true}},
         {kClinic, "nurse", true, 31 * kDay + seconds(1)},
         false},
        {"a colleague's verify code guessed at home: five tries, then refused",
         {nurseAtHome, insiderGuessesTheNursesVerifyCode},
         {kClinic, "nurse", false, seconds(11)},
         false},
        {"that holds out the nurse alone",
         {nurseAtHome, doctorAtHome, insiderGuessesTheNursesVerifyCode},
         {kClinic, "doctor", true, seconds(11)},
         true},
        {"and takes nothing from the place",
         {nurseAtHome, insiderGuessesTheNursesVerifyCode},
         {kClinic, "guess-x", false, seconds(11)},
         true},
        {"until the period has passed",
         {nurseAtHome, insiderGuessesTheNursesVerifyCode},
         {kClinic, "nurse", true, seconds(311)},
         true},
        {"wrong codes elsewhere lock the code there",
         {nurseAtHome, {kElsewhere, "nurse", false, seconds(10), 5}},
         {kElsewhere, "nurse", true, seconds(11)},
         false},
        {"but not at home",
         {nurseAtHome, {kElsewhere, "nurse", false, seconds(10), 5}},
         {kClinic, "nurse", true, seconds(11)},
         true},
        {"a full place elsewhere is no concern of the clinic's",
         {nurseAtHome, {kElsewhere, "guess-", false, seconds(10), 20, seconds(0), true}},
         {kClinic, "newcomer", true, seconds(11)},
         true},
    };
    for (const auto& scenario : scenarios) {
        // A fresh guard for each scenario keeps counts and trusted places from leaking into the
        // next.
        TSignOnGuard guard(Limits());
        for (const TAttempt& before : scenario.Before)
            Attempt(guard, before);
        EXPECT_EQ(Attempt(guard, scenario.Last), scenario.Admitted) << scenario.Name;
    }
}

TEST(SignOnGuardTest, CountersThatHaveRunOutAreForgotten) {
    TSignOnGuard guard(Limits());
    for (int i = 0; i < 1000; ++i) {
        const std::string place = "10.2." + std::to_string(i / 250) + "." + std::to_string(i % 250);
        guard.Begin(place, "code-" + std::to_string(i), kT0);
        // Every tenth place also gets a successful sign-on, so that trusted places as well as
        // failures have to be forgotten.
        if (i % 10 == 0) {
            guard.Begin(place, "valid-" + std::to_string(i), kT0);
            guard.Succeeded(place, "valid-" + std::to_string(i), kT0);
        }
    }
    EXPECT_GT(guard.Entries(), 1000u);
    // By now both the 300 seconds and the thirty days of trust have run out. No separate clean-up
    // is called, so an ordinary attempt has to be enough to clear the old entries.
    guard.Begin("10.9.9.9", "", kT0 + std::chrono::hours(24 * 31));
    // The one entry allowed is what the attempt just made may have added itself.
    EXPECT_LE(guard.Entries(), 1u);
}

} // namespace
