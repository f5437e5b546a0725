// The dosing grid's arithmetic: totals and their decimals, the day fields' own
// normalisation, tablets from milligrams and back.
#include "app/logic/visit/DoseArithmetic.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Fixed, so that the expected point and thousands comma do not depend on the machine's locale.
const QLocale kUs(QLocale::English, QLocale::UnitedStates);

// With seven equal days a total is seven times one day, and whichever day a test looks at stands
// for the rest.
TDayTexts Week(const QString& sameEveryDay) {
    TDayTexts days;
    days.fill(sameEveryDay);
    return days;
}

struct TTotalCase {
    float Total;
    int Decimals;
    const char* Shown;
};

// The number of decimals depends on the value: 36.25 needs two, 35.05 gets one and shows as 35.1,
// and 9.999 gets none and shows as 10.
TEST(DoseArithmetic, TotalsShowTheDecimalsTheyNeed) {
    const TTotalCase cases[] = {
        {35.0f, 0, "35"},   {37.5f, 1, "37.5"}, {36.25f, 2, "36.25"},      {35.05f, 1, "35.1"},
        {0.0f, 0, "0"},     {1.4f, 1, "1.4"},   {14.0f / 3.0f, 2, "4.67"}, {1234.5f, 1, "1,234.5"},
        {10.1f, 1, "10.1"}, {9.999f, 0, "10"},
    };
    for (const TTotalCase& c : cases) {
        EXPECT_EQ(TotalDecimals(c.Total), c.Decimals) << c.Total;
        EXPECT_EQ(FormatTotal(c.Total, kUs), QString::fromLatin1(c.Shown)) << c.Total;
    }
}

struct TNormaliseCase {
    const char* Typed;
    const char* Shown;
};

TEST(DoseArithmetic, DayFieldsNormaliseTheirText) {
    const TNormaliseCase cases[] = {
        {"", "0"},
        {"1.333", "1.33"},
        {"0.200000002980232", "0.20"},
        {"2.0000001", "2"},
        {"1.999", "2"},
        // Kept with its decimals: rounding it to 1 would show a dose that was not computed.
        {"1.05", "1.05"},
        {"1.5", "1.5"},
        {"7", "7"},
        {"0.5", "0.5"},
        {"3.", "3."},
    };
    for (const TNormaliseCase& c : cases)
        EXPECT_EQ(NormaliseDayFieldText(QString::fromLatin1(c.Typed), kUs), QString::fromLatin1(c.Shown))
            << c.Typed;
}

// A carry can lengthen the number: 9.995 runs through both nines to 10.00. A negative that rounds
// to zero drops its sign, a missing whole part counts as 0, and exponent notation or empty text
// gives no value at all.
TEST(DoseArithmetic, RoundsDecimalTextHalfAwayFromZero) {
    EXPECT_EQ(RoundDecimalText(u"-12.345"_s, 2), u"-12.35"_s);
    EXPECT_EQ(RoundDecimalText(u"9.995"_s, 2), u"10.00"_s);
    EXPECT_EQ(RoundDecimalText(u".5"_s, 0), u"1"_s);
    EXPECT_EQ(RoundDecimalText(u"-0.001"_s, 2), u"0.00"_s);
    EXPECT_FALSE(RoundDecimalText(u"1e-05"_s, 2).has_value());
    EXPECT_FALSE(RoundDecimalText(QString(), 2).has_value());
}

struct TConversionCase {
    const char* From;
    float Strength;
    // Can carry float noise: 1 mg at strength 5 is 0.2 in float, written out as 0.200000002980232.
    const char* Day;   // as the arithmetic writes it
    const char* Shown; // as the field then shows it
    const char* Total;
};

// Each day is divided by the strength and the week is summed: 7.5 / 5 = 1.5 tablets, 10.5 in
// total. An empty day counts as 0 and does not stop the computation.
TEST(DoseArithmetic, TabletsFromMilligrams) {
    const TConversionCase cases[] = {
        {"5", 2.5f, "2", "2", "14"},         {"1", 5.0f, "0.200000002980232", "0.20", "1.4"},
        {"7.5", 5.0f, "1.5", "1.5", "10.5"}, {"0", 5.0f, "0", "0", "0"},
        {"", 5.0f, "0", "0", "0"},
    };
    for (const TConversionCase& c : cases) {
        const TDoseColumn tablets = TabletsFromMilligrams(Week(QString::fromLatin1(c.From)), c.Strength, kUs);
        ASSERT_TRUE(tablets.Computed);
        EXPECT_EQ(tablets.Days[3], QString::fromLatin1(c.Day)) << c.From;
        // The column holds the unrounded text; the two decimals come only from passing it through
        // the field's normalisation.
        EXPECT_EQ(NormaliseDayFieldText(tablets.Days[3], kUs), QString::fromLatin1(c.Shown)) << c.From;
        EXPECT_EQ(tablets.Total, QString::fromLatin1(c.Total)) << c.From;
    }
}

TEST(DoseArithmetic, MilligramsFromTablets) {
    const TConversionCase cases[] = {
        {"1.5", 5.0f, "7.5", "7.5", "52.5"},
        {"1", 2.5f, "2.5", "2.5", "17.5"},
        {"0.5", 7.5f, "3.75", "3.75", "26.25"},
        {"1", 5.0f, "5", "5", "35"},
    };
    for (const TConversionCase& c : cases) {
        const TDoseColumn milligrams =
            MilligramsFromTablets(Week(QString::fromLatin1(c.From)), c.Strength, kUs);
        EXPECT_EQ(milligrams.Days[0], QString::fromLatin1(c.Day)) << c.From;
        EXPECT_EQ(NormaliseDayFieldText(milligrams.Days[0], kUs), QString::fromLatin1(c.Shown)) << c.From;
        EXPECT_EQ(milligrams.Total, QString::fromLatin1(c.Total)) << c.From;
    }
}

TEST(DoseArithmetic, ChangingThePillStrengthKeepsTheMilligrams) {
    // 35 mg a week at 5 mg is one tablet a day; at 2.5 mg it is two.
    const TDayTexts milligrams = Week(u"5"_s);
    EXPECT_EQ(TabletsFromMilligrams(milligrams, 5.0f, kUs).Total, u"7"_s);
    // Recomputed from the milligrams, not from the earlier tablet column, so 5 / 2.5 gives 2 a
    // day.
    const TDoseColumn doubled = TabletsFromMilligrams(milligrams, 2.5f, kUs);
    EXPECT_EQ(doubled.Days[6], u"2"_s);
    EXPECT_EQ(doubled.Total, u"14"_s);
    EXPECT_EQ(SumDays(milligrams, kUs), u"35"_s);
}

// Computed must be checked before the texts are used. Zero is refused in both directions, although
// multiplying by it would give a plausible total of 0.
TEST(DoseArithmetic, NoPillStrengthComputesNothing) {
    for (const float strength : {0.0f, -1.0f}) {
        EXPECT_FALSE(TabletsFromMilligrams(Week(u"5"_s), strength, kUs).Computed) << strength;
        EXPECT_FALSE(MilligramsFromTablets(Week(u"1"_s), strength, kUs).Computed) << strength;
    }
}

// German swaps the roles of point and comma, so a reader following the default locale would take
// "1,234" as 1.234. Here it is refused, as is "inf", and the second argument comes back instead.
TEST(DoseArithmetic, NumbersInTheServersFormReadInAnyWorkstationLocale) {
    // A default-constructed QLocale copies the current default, so this must come before
    // setDefault. The EXPECT checks do not leave the test on failure, so the restore at the end is
    // still reached.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_DOUBLE_EQ(ReadNumberText(u"2.5"_s, -1), 2.5);
    EXPECT_DOUBLE_EQ(ReadNumberText(u"1,234"_s, -1), -1);
    EXPECT_DOUBLE_EQ(ReadNumberText(u"inf"_s, -1), -1);
    EXPECT_DOUBLE_EQ(ReadNumberText(u"abc"_s, -1), -1);
    QLocale::setDefault(saved);
}

// The lone point and "abc" add nothing, leaving five days of 1.
TEST(DoseArithmetic, SumsIgnoreTextThatIsNoNumber) {
    TDayTexts days = Week(u"1"_s);
    days[2] = u"."_s;
    days[4] = u"abc"_s;
    EXPECT_EQ(SumDays(days, kUs), u"5"_s);
    // In float this sum is the same value as 0.3f, about 0.3000000119, and the text must not show
    // that tail.
    EXPECT_EQ(FormatShortest(0.1f + 0.2f), u"0.3"_s);
    EXPECT_EQ(FormatGeneral(7.5f), u"7.5"_s);
}

} // namespace
