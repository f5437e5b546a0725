// The advisory weekly dose under the shipped default rules: every band edge of both goals, and
// every reason there is no suggestion.
#include "quality/DoseSuggestion.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quality;

namespace {

// The static is filled by the lambda on the first call and then shared by the tests, so a test
// that needs other settings must copy the set before it changes a field. When loading throws, the
// static stays unset and the next call tries again.
const TDosingRuleSet& DefaultRules() {
    static const TDosingRuleSet rules = [] {
        TRuleSetParse parse = ReadDosingRulesFile(TAVREL_DEFAULT_DOSING_RULES);
        // An ASSERT macro needs a function that returns void, hence the throw; the test framework
        // reports it as a failure of the calling test.
        if (!parse.Rules)
            throw std::runtime_error("the default dosing rules do not load");
        return *parse.Rules;
    }();
    return rules;
}

// A patient past the first weeks with enough INRs, on 35 mg a week of 5 mg tablets.
TDosingInput Patient(double inr, double goalLow = 2.0, double goalHigh = 3.0) {
    TDosingInput input;
    input.Inr = inr;
    input.GoalLow = goalLow;
    input.GoalHigh = goalHigh;
    input.WeeklyDoseMg = 35;
    input.TabletStrengthMg = 5;
    // 120 days on therapy, 8 INRs on file and no complication: well past the limits of 28 days and
    // 3 INRs, so the INR, goal and dose alone decide the outcome.
    input.History = {120, 8, false};
    return input;
}

struct TBandCase {
    double GoalLow;
    double GoalHigh;
    double Inr;
    // Percent with a sign, and ChangeMin is the smaller number: a cut of 10 to 20 percent is
    // written -20, -10.
    double ChangeMin;
    double ChangeMax;
    int NextTestDays;
    const char* Instruction;
};

// Test names may hold only letters, digits and underscores, hence the swap of the points. They
// must also be unique, so InrText has to keep hundredths apart: 3.0 and 3.01 are separate cases of
// one goal.
std::string Name(const TBandCase& c) {
    std::string name = "Goal" + InrText(c.GoalLow) + "to" + InrText(c.GoalHigh) + "Inr" + InrText(c.Inr);
    for (char& ch : name)
        if (ch == '.')
            ch = '_';
    return name;
}

class DefaultBandEdges : public testing::TestWithParam<TBandCase> {};

TEST_P(DefaultBandEdges, SuggestTheBandsChange) {
    const TBandCase& c = GetParam();
    const TDosingAdvice advice = SuggestDose(DefaultRules(), Patient(c.Inr, c.GoalLow, c.GoalHigh));
    const TDoseSuggestion* s = std::get_if<TDoseSuggestion>(&advice);
    // The message is evaluated only when the check fails, that is when the advice holds the other
    // alternative; on a pass std::get<TNoSuggestion> would throw.
    ASSERT_TRUE(s) << std::get<TNoSuggestion>(advice).Sentence;
    EXPECT_EQ(s->ChangeMinPercent, c.ChangeMin);
    EXPECT_EQ(s->ChangeMaxPercent, c.ChangeMax);
    // The shipped rules show the middle of the range: 5 to 10 gives 7.5, and -20 to -10 gives -15.
    EXPECT_DOUBLE_EQ(s->ChangePercent, (c.ChangeMin + c.ChangeMax) / 2);
    EXPECT_DOUBLE_EQ(s->ExactWeeklyMg, 35 * (1 + s->ChangePercent / 100));
    EXPECT_EQ(s->NextTestDays, c.NextTestDays);
    EXPECT_EQ(s->Instruction, c.Instruction);
    EXPECT_FALSE(s->Source.empty());
    EXPECT_EQ(s->RuleSetVersion, DefaultRules().Version);
    // The week is whole and half 5 mg tablets, within a half tablet of the exact dose.
    EXPECT_LE(std::abs(s->Schedule.DifferenceMg), 1.25);
    // The percentage the built week really gives, not the one asked for: 35 mg + 15 % is 40.25 mg,
    // the week holds 40 mg, and so this is about 14.29.
    EXPECT_DOUBLE_EQ(s->ScheduleChangePercent, (s->Schedule.TotalMg / 35 - 1) * 100);
}

// Each edge from both sides: the value on the edge and a hundredth beyond it.
INSTANTIATE_TEST_SUITE_P(
    Goal2To3, DefaultBandEdges,
    testing::Values(TBandCase{2.0, 3.0, 0.8, 10, 20, 7, ""}, TBandCase{2.0, 3.0, 1.49, 10, 20, 7, ""},
                    TBandCase{2.0, 3.0, 1.5, 5, 10, 14, ""}, TBandCase{2.0, 3.0, 1.7, 5, 10, 14, ""},
                    TBandCase{2.0, 3.0, 1.99, 5, 10, 14, ""}, TBandCase{2.0, 3.0, 2.0, 0, 0, 14, ""},
                    TBandCase{2.0, 3.0, 3.0, 0, 0, 14, ""}, TBandCase{2.0, 3.0, 3.01, -10, -5, 7, ""},
                    TBandCase{2.0, 3.0, 3.99, -10, -5, 7, ""},
                    TBandCase{2.0, 3.0, 4.0, -20, -10, 7, "Hold one dose"},
                    TBandCase{2.0, 3.0, 4.99, -20, -10, 7, "Hold one dose"}),
    [](const testing::TestParamInfo<TBandCase>& info) { return Name(info.param); });
INSTANTIATE_TEST_SUITE_P(
    Goal2_5To3_5, DefaultBandEdges,
    testing::Values(TBandCase{2.5, 3.5, 1.0, 10, 20, 7, ""}, TBandCase{2.5, 3.5, 1.99, 10, 20, 7, ""},
                    TBandCase{2.5, 3.5, 2.0, 5, 10, 14, ""}, TBandCase{2.5, 3.5, 2.49, 5, 10, 14, ""},
                    TBandCase{2.5, 3.5, 2.5, 0, 0, 14, ""}, TBandCase{2.5, 3.5, 3.5, 0, 0, 14, ""},
                    TBandCase{2.5, 3.5, 3.51, -10, -5, 7, ""}, TBandCase{2.5, 3.5, 4.49, -10, -5, 7, ""},
                    TBandCase{2.5, 3.5, 4.5, -20, -10, 7, "Hold one dose"},
                    TBandCase{2.5, 3.5, 4.99, -20, -10, 7, "Hold one dose"}),
    [](const testing::TestParamInfo<TBandCase>& info) { return Name(info.param); });

TEST(DoseSuggestion, InrOf1_7On35MgAWeekGivesSevenAndAHalfPercentAsOneLargerDay) {
    const TDosingAdvice advice = SuggestDose(DefaultRules(), Patient(1.7));
    const TDoseSuggestion& s = std::get<TDoseSuggestion>(advice);
    EXPECT_EQ(s.ChangeMinPercent, 5);
    EXPECT_EQ(s.ChangeMaxPercent, 10);
    EXPECT_DOUBLE_EQ(s.ExactWeeklyMg, 37.625);
    // 37.625 mg lies nearest 37.5 mg: 5 mg every day and one and a half tablets on Monday.
    EXPECT_DOUBLE_EQ(s.Schedule.TotalMg, 37.5);
    EXPECT_DOUBLE_EQ(s.Schedule.DifferenceMg, -0.125);
    const std::array<double, 7> tablets = {1, 1.5, 1, 1, 1, 1, 1};
    EXPECT_EQ(s.Schedule.Tablets, tablets);
    EXPECT_NEAR(s.ScheduleChangePercent, 7.142857, 1e-6);
}

TEST(DoseSuggestion, TheRuleSetChoosesWhichEndOfTheRangeIsSuggested) {
    TDosingRuleSet rules = DefaultRules();
    struct TPointCase {
        TChangePoint Point;
        // Low and High go by the size of the change, not by the signed number: for a cut from -20
        // to -10, Low is -10 and High is -20. Taking ChangeMinPercent for Low would suggest the
        // largest cut at a high INR.
        double RaisePercent; // INR 1.7: 5 to 10 %
        double LowerPercent; // INR 4.2: -20 to -10 %
    };
    for (const TPointCase& c :
         {TPointCase{TChangePoint::Low, 5, -10}, TPointCase{TChangePoint::Middle, 7.5, -15},
          TPointCase{TChangePoint::High, 10, -20}}) {
        rules.ChangeShown = c.Point;
        EXPECT_EQ(std::get<TDoseSuggestion>(SuggestDose(rules, Patient(1.7))).ChangePercent, c.RaisePercent);
        EXPECT_EQ(std::get<TDoseSuggestion>(SuggestDose(rules, Patient(4.2))).ChangePercent, c.LowerPercent);
    }
}

TEST(DoseSuggestion, QuarterTabletsOnlyWhereTheRuleSetAllowsThem) {
    TDosingRuleSet rules = DefaultRules();
    TDosingInput input = Patient(1.2); // +15 %: 45 -> 51.75 mg
    input.WeeklyDoseMg = 45;
    // Held by value: the advice is a temporary that ends with this statement, and a reference into
    // it would dangle.
    const TDoseSuggestion halves = std::get<TDoseSuggestion>(SuggestDose(rules, input));
    EXPECT_FALSE(halves.Schedule.UsesQuarters);
    // Half tablets of 5 mg move the week in steps of 2.5 mg: 52.5 is 0.75 mg from 51.75, and 50 is
    // 1.75 mg away.
    EXPECT_DOUBLE_EQ(halves.Schedule.TotalMg, 52.5); // one and a half tablets every day
    rules.QuarterTablets = true;
    const TDoseSuggestion quarters = std::get<TDoseSuggestion>(SuggestDose(rules, input));
    EXPECT_TRUE(quarters.Schedule.UsesQuarters);
    // Steps are now 1.25 mg, and 51.25 is only 0.5 mg off. That is 41 quarters: six days of six
    // and one day of five.
    EXPECT_DOUBLE_EQ(quarters.Schedule.TotalMg, 51.25); // a quarter less on Monday
    EXPECT_EQ(quarters.Schedule.Tablets[1], 1.25);
    // Where halves come as near, quarters are not used even when allowed.
    input.WeeklyDoseMg = 35; // -> 40.25 mg: 40 either way
    EXPECT_FALSE(std::get<TDoseSuggestion>(SuggestDose(rules, input)).Schedule.UsesQuarters);
}

struct TNoneCase {
    const char* Name;
    TDosingInput Input;
    TNoSuggestionReason Reason;
    // Compared in full, so a reworded sentence has to be changed here as well.
    const char* Sentence;
};

// Works on its own copy and returns it, so a table row can build its input in one expression. The
// parameter is a plain function pointer, which accepts a lambda only if it captures nothing.
TDosingInput With(TDosingInput input, void (*change)(TDosingInput&)) {
    change(input);
    return input;
}

class NoSuggestionTable : public testing::TestWithParam<TNoneCase> {};

TEST_P(NoSuggestionTable, GivesTheReasonInAPlainSentence) {
    const TNoneCase& c = GetParam();
    const TDosingAdvice advice = SuggestDose(DefaultRules(), c.Input);
    const TNoSuggestion* none = std::get_if<TNoSuggestion>(&advice);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->Reason, c.Reason);
    EXPECT_EQ(none->Sentence, c.Sentence);
}

using R = TNoSuggestionReason;
// Apart from the row with two causes, a row spoils one thing in an input that otherwise gives a
// suggestion. The limits are tried at their edge: 27 days is one short of 4 * 7 = 28, 2 INRs are
// one short of 3, and 5.0 itself is already refused. In the last row 218.5 mg exceeds the 7 * 30 =
// 210 mg a week can hold.
INSTANTIATE_TEST_SUITE_P(
    Cases, NoSuggestionTable,
    testing::Values(
        TNoneCase{"NoInr", Patient(0), R::NoInr, "No suggestion: there is no INR to dose by."},
        TNoneCase{"InrNotANumber", Patient(std::nan("")), R::NoInr,
                  "No suggestion: there is no INR to dose by."},
        TNoneCase{"InrAtFive", Patient(5.0), R::InrAtReferralLevel,
                  "No suggestion at an INR of 5.0 or above: refer to the clinician."},
        TNoneCase{"InrAboveFiveOnTheOtherGoal", Patient(7.3, 2.5, 3.5), R::InrAtReferralLevel,
                  "No suggestion at an INR of 5.0 or above: refer to the clinician."},
        // A high INR is named before a complication: it is the more urgent of the two.
        TNoneCase{"HighInrAndComplication",
                  With(Patient(6.0), [](TDosingInput& i) { i.History.ComplicationAtVisit = true; }),
                  R::InrAtReferralLevel, "No suggestion at an INR of 5.0 or above: refer to the clinician."},
        TNoneCase{"Complication",
                  With(Patient(2.5), [](TDosingInput& i) { i.History.ComplicationAtVisit = true; }),
                  R::Complication, "No suggestion: a complication is recorded at this visit."},
        TNoneCase{"LastDayOfFourthWeek",
                  With(Patient(1.7), [](TDosingInput& i) { i.History.DaysOnTherapy = 27; }), R::EarlyTherapy,
                  "No suggestion in the first 4 weeks of therapy."},
        TNoneCase{"TwoInrs", With(Patient(1.7), [](TDosingInput& i) { i.History.InrCount = 2; }),
                  R::TooFewInrs, "No suggestion with fewer than 3 INRs on file."},
        TNoneCase{"GoalWithoutRules", Patient(1.7, 1.5, 2.0), R::NoRuleForGoal,
                  "No suggestion: the rule set has no rules for the goal 1.5-2.0."},
        TNoneCase{"NoCurrentDose", With(Patient(1.7), [](TDosingInput& i) { i.WeeklyDoseMg = 0; }),
                  R::NoCurrentDose, "No suggestion: there is no current weekly dose to change."},
        TNoneCase{"NoStrength", With(Patient(1.7), [](TDosingInput& i) { i.TabletStrengthMg = 0; }),
                  R::NoTabletStrength, "No suggestion: there is no tablet strength to build the week from."},
        // 190 mg + 15 % = 218.5 mg: more than 30 mg on some day.
        TNoneCase{"AboveTheDailyMaximum", With(Patient(1.2), [](TDosingInput& i) { i.WeeklyDoseMg = 190; }),
                  R::AboveDailyMaximum,
                  "No suggestion: the new weekly dose would need more than 30 mg on a day."}),
    [](const testing::TestParamInfo<TNoneCase>& info) { return std::string(info.param.Name); });

TEST(DoseSuggestion, SuggestsFromTheFirstDayAfterTheLimits) {
    TDosingInput input = Patient(1.7);
    // Both counts stand on the first value that passes, and they stay there for the checks below,
    // where just the INR and the dose change.
    input.History = {28, 3, false}; // 4 weeks done, 3 INRs
    EXPECT_TRUE(std::holds_alternative<TDoseSuggestion>(SuggestDose(DefaultRules(), input)));
    input.Inr = 4.99;
    EXPECT_TRUE(std::holds_alternative<TDoseSuggestion>(SuggestDose(DefaultRules(), input)));
    // 180 mg + 15 % = 207 mg still fits 30 mg a day.
    input.Inr = 1.2;
    input.WeeklyDoseMg = 180;
    EXPECT_TRUE(std::holds_alternative<TDoseSuggestion>(SuggestDose(DefaultRules(), input)));
}

} // namespace
