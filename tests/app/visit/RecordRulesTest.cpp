// Rules of the record values a visit may change: the persons sentence, the goal, the
// indication list, the reminder, the last-INR colour, the record-top texts and text that
// travels inside pieces.
#include "app/logic/RecordTop.h"
#include "app/logic/visit/GoalRange.h"
#include "app/logic/visit/IndicationList.h"
#include "app/logic/visit/LastInrColour.h"
#include "app/logic/visit/PeopleSentence.h"
#include "app/logic/visit/PieceSafeText.h"
#include "app/logic/visit/Reminder.h"

#include <gtest/gtest.h>

using namespace visit;

namespace {

// Each line but the last is followed by ", " and the last is preceded by " & ", which puts two
// spaces into "Ann,  & Bob.". A comma, ampersand or full stop already typed is not doubled, and an
// empty first line gives no sentence even when a name follows it.
TEST(PeopleSentence, CommasAmpersandAndFullStop) {
    struct TCase {
        const char* Memo;
        const char* Sentence; // nullptr: none
    } cases[] = {
        {"Ann\nBob", "Ann,  & Bob."},
        {"Ann", "Ann."},
        {"Ann.", "Ann."},
        {"Ann,\n&Bob.", "Ann, &Bob."},
        {"Ann\nBob\nCy\n", "Ann, Bob,  & Cy."}, // a final line break adds no line
        {"\nBob", nullptr},
        {"", nullptr},
    };
    for (const TCase& c : cases) {
        // The result is optional: no sentence is a different answer from an empty one, so the rows
        // with nullptr check for a missing value.
        const auto sentence = PeopleSentence(MemoLines(QString::fromLatin1(c.Memo)));
        if (!c.Sentence)
            EXPECT_FALSE(sentence) << c.Memo;
        else
            EXPECT_EQ(sentence, std::optional<QString>(QString::fromLatin1(c.Sentence))) << c.Memo;
    }
    // A carriage return with its line feed is one break, and no "\r" stays behind at the end of
    // "a".
    EXPECT_EQ(MemoLines(QStringLiteral("a\r\nb")), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

TEST(GoalRange, SwappedAsNumbersNotAsText) {
    // Only the order changes. The ends keep the digits they were given, so "3.0" does not become
    // "3".
    EXPECT_EQ(OtherGoalRange(QStringLiteral("3.0"), QStringLiteral("2.0")), QStringLiteral("2.0-3.0"));
    EXPECT_EQ(OtherGoalRange(QStringLiteral("2.0"), QStringLiteral("3.0")), QStringLiteral("2.0-3.0"));
    // As text "10" sorts before "9".
    EXPECT_EQ(OtherGoalRange(QStringLiteral("10"), QStringLiteral("9")), QStringLiteral("9-10"));
    EXPECT_EQ(OtherGoalRange(QStringLiteral("9"), QStringLiteral("10")), QStringLiteral("9-10"));
    // A range needs both ends; with either one empty there is no result rather than half a range.
    EXPECT_FALSE(OtherGoalRange(QString(), QStringLiteral("3")));
    EXPECT_FALSE(OtherGoalRange(QStringLiteral("2"), QString()));
    EXPECT_EQ(GoalChartTitle(QStringLiteral("2.0-3.0")), QStringLiteral("INR  (Goal: 2.0-3.0)"));
}

// A value with ">" or "<" in front is out of goal without being compared, even when the goal is
// empty. Leading blanks, a value that is no number, or a goal that is no range such as "Other"
// give Unchanged, which is an answer of its own and not a third colour.
TEST(LastInrColour, GoalEndsAreInGoal) {
    struct TCase {
        const char* Inr;
        const char* Goal;
        TLastInrColour Colour;
    } cases[] = {
        {"2.0", "2.0-3.0", TLastInrColour::InGoal},      {"3.0", "2.0-3.0", TLastInrColour::InGoal},
        {"3.1", "2.0-3.0", TLastInrColour::OutOfGoal},   {"1.9", "2.0-3.0", TLastInrColour::OutOfGoal},
        {">8", "2.0-3.0", TLastInrColour::OutOfGoal},    {"<1", "", TLastInrColour::OutOfGoal},
        {"  2.5", "2.0-3.0", TLastInrColour::Unchanged}, {"", "2.0-3.0", TLastInrColour::Unchanged},
        {"2.5", "", TLastInrColour::Unchanged},          {"2.5", "Other", TLastInrColour::Unchanged},
        {"high", "2.0-3.0", TLastInrColour::Unchanged},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(LastInrColour(QString::fromLatin1(c.Inr), QString::fromLatin1(c.Goal)), c.Colour)
            << c.Inr << " " << c.Goal;
}

TEST(IndicationList, ALookedUpDiagnosisJoinsInItsAlphabeticalPlace) {
    // Entries are name, caret, code. "Other^" stands last although it would sort before "Valve
    // replacement", so the search for a place has to cope with an end that is out of order.
    const QStringList items{QStringLiteral("Atrial fibrillation^I48.91"), QStringLiteral("DVT^I82.40"),
                            QStringLiteral("Valve replacement^Z95.2"), QStringLiteral("Other^")};
    const auto inserted = InsertIndication(items, QStringLiteral("cardiomyopathy^I42.9"));
    ASSERT_TRUE(inserted);
    // Case must not count: by character code the small "c" would sort behind "Valve replacement",
    // but the entry belongs between "Atrial fibrillation" and "DVT", at index 1.
    EXPECT_EQ(inserted->NewIndex, 1);
    EXPECT_EQ(inserted->Items.at(1), QStringLiteral("cardiomyopathy^I42.9"));
    EXPECT_EQ(inserted->Items.last(), QStringLiteral("Other^"));
    EXPECT_EQ(inserted->Items.size(), 5);
    // An entry already in the list is not inserted twice; the missing result tells the caller that
    // nothing was added.
    EXPECT_FALSE(InsertIndication(items, QStringLiteral("DVT^I82.40")));
    // The lookup delivers the code first and the name second. The list wants them the other way
    // round and drops the remaining pieces.
    EXPECT_EQ(IndicationItemFromLookup(QStringLiteral("I42.9^Cardiomyopathy^5^ICD-10-CM")),
              QStringLiteral("Cardiomyopathy^I42.9"));
    EXPECT_FALSE(IndicationItemFromLookup(QString()));
}

TEST(Reminder, TextFirstThenAFutureDate) {
    const QDate today(2026, 12, 16);
    EXPECT_EQ(ReminderProblem({}, today.addDays(3), today)->Caption, QStringLiteral("Reminder Text Needed"));
    // Today itself is refused, so tomorrow, checked next, is the earliest date that passes.
    EXPECT_EQ(ReminderProblem(QStringLiteral("call"), today, today)->Text,
              QStringLiteral("Reminder date must be in the future"));
    EXPECT_FALSE(ReminderProblem(QStringLiteral("call"), today.addDays(1), today));
}

TEST(PieceSafeText, CaretAndBarAreTakenOut) {
    EXPECT_TRUE(IsPieceDelimiter(QChar(u'^')));
    EXPECT_TRUE(IsPieceDelimiter(QChar(u'|')));
    EXPECT_FALSE(IsPieceDelimiter(QChar(u'&')));
    // The delimiters are dropped, not replaced by blanks, so the neighbouring letters close up.
    EXPECT_EQ(WithoutPieceDelimiters(QStringLiteral("a^b|c")), QStringLiteral("abc"));
}

TEST(RecordTopTexts, UnchangedClearedAndReplacedAreToldApart) {
    app::AddTopInput in;
    in.Risks = QStringLiteral("Falls");
    in.People = QStringLiteral("Ann\r\nBob");
    // The items are built anew from the current input at each call, so every change to it below
    // shows in the next check. Item 3 carries the risks and item 4 the persons.
    const auto item = [&](int n) { return app::AddTopItems(in).at(n).second; };
    EXPECT_EQ(item(3), QString()); // unchanged: the server keeps its text
    EXPECT_EQ(item(4), QString());
    in.RisksChanged = in.PeopleChanged = true;
    EXPECT_EQ(item(3), QStringLiteral("Falls"));
    // Line breaks turn into carets, one piece per person, which is why a typed caret must never
    // get into such a text.
    EXPECT_EQ(item(4), QStringLiteral("Ann^Bob"));
    in.Risks.clear();
    // An empty value already means "unchanged", so a text the user emptied needs a marker of its
    // own; otherwise the server would keep "Falls".
    EXPECT_EQ(item(3), app::kClearedRecordText);
    // Withdrawing the permission clears the persons, whatever the change flag says.
    in.PeopleChanged = false;
    in.PeoplePermission = false;
    EXPECT_EQ(item(4), app::kClearedRecordText);
}

} // namespace
