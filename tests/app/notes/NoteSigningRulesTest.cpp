// The note signing rules by tables: who must name an ordering provider, the note text list,
// the order's date parameter, the co-signer search text and the replies a choice accepts.
#include "app/logic/notes/NoteSigningRules.h"

#include <gtest/gtest.h>

namespace {

using namespace notes;

// The table amounts to one rule: "0" when Kdes is set, or when Kdelse and Provider are both set,
// and "1" otherwise. Kdelse or Provider alone is not enough.
TEST(NoteSigningRules, OrderingProviderIsNeededUnlessTheUserMayOrder) {
    const struct {
        bool Kdes, Kdelse, Provider;
        const char* Needed;
    } cases[] = {
        {true, false, false, "0"}, {true, true, true, "0"},   {false, true, true, "0"},
        {false, true, false, "1"}, {false, false, true, "1"}, {false, false, false, "1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OrderProviderNeeded({c.Kdes, c.Kdelse, c.Provider}), QString::fromLatin1(c.Needed))
            << c.Kdes << c.Kdelse << c.Provider;
}

// Numbering starts at 1 and counts empty and blank lines too, so a line keeps its place. A tab
// becomes four blanks, a control character is dropped, and a caret stays.
TEST(NoteSigningRules, NoteTextListNumbersEveryLineAndCleansIt) {
    const QStringList lines{QStringLiteral("Seen in clinic."),
                            QString(),
                            QStringLiteral(" "),
                            QStringLiteral("Dose\tMon"),
                            QStringLiteral("bell\x07 gone"),
                            QStringLiteral("caret ^ kept")};
    const auto entries = NoteTextEntries(lines);
    const QList<QPair<QString, QString>> expected{
        {QStringLiteral("\"TEXT\",1,0"), QStringLiteral("Seen in clinic.")},
        {QStringLiteral("\"TEXT\",2,0"), QString()},
        {QStringLiteral("\"TEXT\",3,0"), QStringLiteral(" ")},
        {QStringLiteral("\"TEXT\",4,0"), QStringLiteral("Dose    Mon")},
        {QStringLiteral("\"TEXT\",5,0"), QStringLiteral("bell gone")},
        {QStringLiteral("\"TEXT\",6,0"), QStringLiteral("caret ^ kept")},
    };
    EXPECT_EQ(entries, expected);
    EXPECT_TRUE(NoteTextEntries({}).isEmpty());
}

// The time follows the date after "@" in 24-hour form with leading zeros, so five past two in the
// afternoon gives 14:05. Without the time shown, the same QTime is ignored.
TEST(NoteSigningRules, OrderDateCarriesTheAppointmentTimeWhenKept) {
    const QDate draw(2026, 12, 28);
    const struct {
        bool TimeShown;
        QTime Time;
        const char* Expected;
    } cases[] = {
        {false, QTime(8, 30), "12/28/2026"},
        {true, QTime(8, 30), "12/28/2026@08:30"},
        // An afternoon appointment stays in the afternoon.
        {true, QTime(14, 5), "12/28/2026@14:05"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OrderDateParameter(draw, c.TimeShown, c.Time), QString::fromLatin1(c.Expected))
            << c.Expected;
}

// The text is cut by two characters and put in capitals: "prov" leaves "pr" and gives "PR". Input
// of two characters or fewer gives an empty search instead of an error.
TEST(NoteSigningRules, CosignerSearchDropsTheLastTwoCharacters) {
    const std::pair<const char*, const char*> cases[] = {
        {"prov", "PR"}, {"Provider,P", "PROVIDER"}, {"ab", ""}, {"a", ""}, {"", ""}};
    for (const auto& [typed, search] : cases)
        EXPECT_EQ(CosignerSearchText(QString::fromLatin1(typed)), QString::fromLatin1(search)) << typed;
}

TEST(NoteSigningRules, ChoicesAndReplies) {
    // An empty id, zero and a negative number all mean that nobody was chosen.
    for (const char* id : {"", "0", "-1"})
        EXPECT_FALSE(IsChosenPerson(QString::fromLatin1(id))) << id;
    EXPECT_TRUE(IsChosenPerson(QStringLiteral("10")));
    // What counts is the part before the first caret, which must be a number above zero. "42^"
    // passes with nothing after the caret, while "x^1" fails although a 1 follows it.
    const std::pair<const char*, bool> replies[] = {
        {"42", true}, {"42^", true}, {"0^The note is signed.", false},
        {"", false},  {"-3", false}, {"x^1", false}};
    for (const auto& [reply, accepted] : replies)
        EXPECT_EQ(IsAcceptedReply(QString::fromLatin1(reply)), accepted) << reply;
}

} // namespace
