// The dosing grid's warnings and key filter: tablet fractions other than one half, days above
// the daily maximum, and which keys a day field takes.
#include "app/logic/visit/DoseWarnings.h"
#include "app/logic/visit/DayFieldKeys.h"
#include "app/logic/visit/PillStrength.h"

#include <gtest/gtest.h>

using namespace visit;

namespace {

// The locales are fixed here so that the decimal separator under test, a point or a comma, does
// not depend on the machine that runs the tests.
const QLocale kUs(QLocale::English, QLocale::UnitedStates);
const QLocale kGerman(QLocale::German, QLocale::Germany);

// The result marks the digits after the separator, by start and length within the text: "10.75"
// gives start 3 and length 2. It is the value that counts, not the number of digits, so "1.50"
// passes as a half and "2.0" as a whole tablet, while "0.05" is warned about.
TEST(TabletFraction, OnlyHalvesAndWholeTabletsAreReliable) {
    struct TCase {
        const char* Text;
        int Start; // -1: no warning
        int Length;
    } cases[] = {
        {"0.25", 2, 2}, {"1.5", -1, 0}, {"1.50", -1, 0}, {"2", -1, 0},    {"2.", -1, 0},
        {"2.0", -1, 0}, {"0.05", 2, 2}, {"1.3", 2, 1},   {"10.75", 3, 2},
    };
    for (const TCase& c : cases) {
        const auto fraction = UnreliableTabletFraction(QString::fromLatin1(c.Text), kUs);
        // A row without a warning has no fraction to look into, so it must leave the loop before
        // the result is dereferenced.
        if (c.Start < 0) {
            EXPECT_FALSE(fraction) << c.Text;
            continue;
        }
        // The lines below dereference the result, so an empty one has to end the test here instead
        // of only being recorded.
        ASSERT_TRUE(fraction) << c.Text;
        EXPECT_EQ(fraction->Start, c.Start) << c.Text;
        EXPECT_EQ(fraction->Length, c.Length) << c.Text;
    }
    // The workstation's own decimal point counts too.
    EXPECT_TRUE(UnreliableTabletFraction(QStringLiteral("0,25"), kGerman));
    EXPECT_FALSE(UnreliableTabletFraction(QStringLiteral("0,5"), kGerman));
}

// The limit itself is allowed: 30 passes in either spelling and 30.01 is the first value here to
// warn. An empty day field counts as no excess.
TEST(DailyMaximum, ThirtyPassesAndAnythingAboveWarns) {
    EXPECT_FALSE(ExceedsDailyMaximum(QStringLiteral("30")));
    EXPECT_FALSE(ExceedsDailyMaximum(QStringLiteral("30.00")));
    EXPECT_TRUE(ExceedsDailyMaximum(QStringLiteral("30.01")));
    EXPECT_TRUE(ExceedsDailyMaximum(QStringLiteral("31")));
    EXPECT_FALSE(ExceedsDailyMaximum(QStringLiteral("")));
    EXPECT_EQ(ExcessiveDosageText(),
              QStringLiteral("Dosage exceeds daily maximum of 30 mg.\r\nYou may wish to reconsider."));
}

// Text, Caret and Selected describe the field before the key, and the key takes the place of the
// selected characters. With "1.25", caret 2 and two selected, 7 gives "1.7" and is taken. A 2
// typed at the front gives "21.25", still two fraction digits. A point over the whole of "1.5"
// would leave a lone point and is refused. Backspace passes even when the fraction is full.
TEST(DayFieldKeys, DigitsAndOneDecimalPointWithAtMostTwoFractionDigits) {
    struct TCase {
        const char* Text;
        int Caret;
        int Selected;
        char16_t Key;
        bool Accepted;
    } cases[] = {
        {"1", 1, 0, u'.', true},     {"1.5", 3, 0, u'.', false},  {"1.5", 0, 3, u'.', false},
        {"1.2", 3, 0, u'5', true},   {"1.25", 4, 0, u'0', false}, // a third digit would be rounded away
        {"1.25", 0, 0, u'2', true},  {"", 0, 0, u'a', false},     {"", 0, 0, u'-', false},
        {"1.25", 4, 0, u'\b', true}, {"1.25", 2, 2, u'7', true},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(DayFieldAccepts({QString::fromLatin1(c.Text), c.Caret, c.Selected}, QChar(c.Key), kUs),
                  c.Accepted)
            << c.Text << " key " << char(c.Key);
}

// Nothing is trimmed or rounded to make a text fit: a space at either end, a sign, an exponent or
// a third fraction digit refuses the whole text. Unfinished forms such as "2." and ".5" are taken,
// and so is an empty field.
TEST(DayFieldText, APastedTextIsTakenOnlyWhenItIsADoseAsAWhole) {
    struct TCase {
        const char* Text;
        bool Accepted;
    } cases[] = {
        {"", true},     {"0", true},      {"12", true},     {"1.5", true},  {"1.25", true}, {".5", true},
        {"2.", true},   {"1.333", false}, {"1.2.3", false}, {"-1", false},  {" 2", false},  {"2 ", false},
        {"abc", false}, {"1e2", false},   {"2,5", false},   {"1^2", false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(DayFieldTextAccepted(QString::fromLatin1(c.Text), kUs), c.Accepted) << c.Text;
    // The workstation's own decimal point.
    EXPECT_TRUE(DayFieldTextAccepted(QStringLiteral("2,5"), kGerman));
    // The point is refused under the German locale just as the comma is under the US one above.
    EXPECT_FALSE(DayFieldTextAccepted(QStringLiteral("2.5"), kGerman));
}

TEST(LabValueKeys, InrTakesTwoFractionDigitsAndHctOne) {
    // Puts the caret at the end with nothing selected, so each key is judged as one typed after
    // the text.
    const auto accepts = [](const char* text, char16_t key, int digits) {
        const QString t = QString::fromLatin1(text);
        return LabValueAccepts({t, int(t.size()), 0}, QChar(key), digits, kUs);
    };
    EXPECT_TRUE(accepts("2.5", u'5', kInrFractionDigits));
    EXPECT_FALSE(accepts("2.55", u'1', kInrFractionDigits));
    EXPECT_TRUE(accepts("40", u'.', kHctFractionDigits));
    EXPECT_TRUE(accepts("40.", u'5', kHctFractionDigits));
    // The result would be "40.51", one fraction digit more than an Hct value may have, though an
    // INR could hold it.
    EXPECT_FALSE(accepts("40.5", u'1', kHctFractionDigits));
    EXPECT_FALSE(accepts("2.5", u'.', kInrFractionDigits));
    EXPECT_FALSE(accepts("", u'.', kInrFractionDigits)); // a lone point is no number
    EXPECT_FALSE(accepts("2", u'x', kInrFractionDigits));
    // Replacing the selection is judged on the text that results.
    EXPECT_TRUE(LabValueAccepts({QStringLiteral("2.55"), 2, 2}, QChar(u'1'), kInrFractionDigits, kUs));
}

// The loops report the character's code as a number, since a backspace or a line end would not be
// readable in a failure message.
TEST(OtherFieldKeys, PhoneLocationAndGoal) {
    for (QChar c : QStringLiteral("0123456789()-Xx\b"))
        EXPECT_TRUE(PhoneAccepts(c)) << int(c.unicode());
    for (QChar c : QStringLiteral(" .a+^|"))
        EXPECT_FALSE(PhoneAccepts(c)) << int(c.unicode());
    for (QChar c : QStringLiteral("Az09 ,\b"))
        EXPECT_TRUE(LocationAccepts(c)) << int(c.unicode());
    // The last character is an accented letter: only the unaccented letters tried above pass.
    for (QChar c : QStringLiteral(".-^|\xe9"))
        EXPECT_FALSE(LocationAccepts(c)) << int(c.unicode());
    // The carriage return and line feed together become one space, not two.
    EXPECT_EQ(CleanLocationText(QStringLiteral("Main\r\nLab")), QStringLiteral("Main Lab"));
    for (QChar c : QStringLiteral("0-.Oo\r\b"))
        EXPECT_TRUE(GoalKeyAccepts(c, kUs)) << int(c.unicode());
    for (QChar c : QStringLiteral("tX ,^"))
        EXPECT_FALSE(GoalKeyAccepts(c, kUs)) << int(c.unicode());
    // The range field takes the point but not the hyphen, which the goal field above accepts.
    EXPECT_TRUE(GoalRangeKeyAccepts(QChar(u'.'), kUs));
    EXPECT_FALSE(GoalRangeKeyAccepts(QChar(u'-'), kUs));
}

// Text that gives no usable strength yields an empty result, and "0.5" is among it although it is
// a number. The exact float comparisons hold because 2.5 and the whole numbers have exact binary
// forms.
TEST(PillStrength, TypedStrengthAndTheStrengthACancelRestores) {
    EXPECT_EQ(PillStrengthFromText(QStringLiteral("2.5")), 2.5f);
    EXPECT_EQ(PillStrengthFromText(QStringLiteral("1")), 1.0f);
    EXPECT_FALSE(PillStrengthFromText(QStringLiteral("0.5")));
    EXPECT_FALSE(PillStrengthFromText(QStringLiteral("")));
    EXPECT_FALSE(PillStrengthFromText(QStringLiteral("five")));
    // The second argument decides which strength comes back: -1 gives the third argument, a
    // positive value gives itself, and 0 gives the first argument.
    EXPECT_EQ(StrengthAfterDosingCancel(5, -1, 2.5f), 2.5f);
    EXPECT_EQ(StrengthAfterDosingCancel(5, 3, 2.5f), 3.0f);
    EXPECT_EQ(StrengthAfterDosingCancel(5, 0, 2.5f), 5.0f);
    EXPECT_EQ(PillStrengthItems().join(u' '), QStringLiteral("1 2 2.5 3 4 5 6 7.5 10"));
}

} // namespace
