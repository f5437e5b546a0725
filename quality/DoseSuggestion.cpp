/*
 * Turns one visit's INR, goal, weekly dose and tablet strength into either a suggested week of
 * tablets or a reason with a sentence for the clinician. SuggestDose runs a chain of refusals, and
 * the first that applies is the answer, so their order decides which reason is shown. Past them it
 * takes the band holding the INR, picks one percentage from its range, applies that to the weekly
 * dose and has BuildWeeklySchedule fit the result to tablets.
 */
#include "quality/DoseSuggestion.h"

#include <cmath>
#include <cstdio>

namespace quality {

// At most one trailing zero is dropped, so one decimal stays: 2 prints as "2.00" and reads "2.0".
std::string InrText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string shown(text);
    // Two decimals only where the second one counts: 2.25 stays, 2.50 reads 2.5.
    if (shown.size() > 1 && shown.back() == '0')
        shown.pop_back();
    return shown;
}

namespace {

// "%g" writes no trailing zeros: 15 reads "15" and 12.5 reads "12.5".
std::string MgText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

TNoSuggestion None(TNoSuggestionReason reason, std::string sentence) {
    return {reason, std::move(sentence)};
}

std::string Plural(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The percentages are signed, so for a band of -15 to -10 the smaller change is the maximum, -10,
// and the larger is -15. For 5 to 10 it is the other way round. The middle is the plain average,
// 7.5 for 5 to 10.
double ChosenPercent(const TDosingBand& band, TChangePoint point) {
    // Low is the smaller change, high the larger, whichever way the dose moves.
    const bool lowering = band.ChangeMaxPercent <= 0;
    const double smaller = lowering ? band.ChangeMaxPercent : band.ChangeMinPercent;
    const double larger = lowering ? band.ChangeMinPercent : band.ChangeMaxPercent;
    switch (point) {
    case TChangePoint::Low:
        return smaller;
    case TChangePoint::High:
        return larger;
    case TChangePoint::Middle:
        break;
    }
    return (band.ChangeMinPercent + band.ChangeMaxPercent) / 2;
}

} // namespace

TDosingAdvice SuggestDose(const TDosingRuleSet& rules, const TDosingInput& input, double dailyMaximumMg) {
    using R = TNoSuggestionReason;
    // The finite test comes first because NaN compares false with everything and would pass the
    // checks below.
    if (!std::isfinite(input.Inr) || input.Inr <= 0)
        return None(R::NoInr, "No suggestion: there is no INR to dose by.");
    if (input.Inr >= rules.NoSuggestionInrFrom)
        return None(R::InrAtReferralLevel, "No suggestion at an INR of " +
                                               InrText(rules.NoSuggestionInrFrom) +
                                               " or above: refer to the clinician.");
    if (input.History.ComplicationAtVisit)
        return None(R::Complication, "No suggestion: a complication is recorded at this visit.");
    if (input.History.DaysOnTherapy < rules.NoSuggestionFirstWeeks * 7)
        return None(R::EarlyTherapy, "No suggestion in the first " +
                                         Plural(rules.NoSuggestionFirstWeeks, "week", "weeks") +
                                         " of therapy.");
    if (input.History.InrCount < rules.NoSuggestionFewerInrs)
        return None(R::TooFewInrs, "No suggestion with fewer than " +
                                       Plural(rules.NoSuggestionFewerInrs, "INR", "INRs") + " on file.");
    // Looked up only after the checks that need no goal, so a complication or early therapy is
    // reported before a goal without rules.
    const TGoalRules* goal = rules.RulesFor(input.GoalLow, input.GoalHigh);
    if (!goal)
        return None(R::NoRuleForGoal, "No suggestion: the rule set has no rules for the goal " +
                                          InrText(input.GoalLow) + "-" + InrText(input.GoalHigh) + ".");
    if (!std::isfinite(input.WeeklyDoseMg) || input.WeeklyDoseMg <= 0)
        return None(R::NoCurrentDose, "No suggestion: there is no current weekly dose to change.");
    if (!std::isfinite(input.TabletStrengthMg) || input.TabletStrengthMg <= 0)
        return None(R::NoTabletStrength,
                    "No suggestion: there is no tablet strength to build the week from.");

    const TDosingBand* band = nullptr;
    for (const TDosingBand& candidate : goal->Bands)
        if (candidate.Holds(input.Inr)) {
            band = &candidate;
            break;
        }
    // A loaded rule set covers every INR below its no-suggestion INR, so this only guards a
    // rule set built by hand.
    if (!band)
        return None(R::NoRuleForGoal,
                    "No suggestion: the rule set has no band for an INR of " + InrText(input.Inr) + ".");

    TDoseSuggestion suggestion;
    suggestion.ChangeMinPercent = band->ChangeMinPercent;
    suggestion.ChangeMaxPercent = band->ChangeMaxPercent;
    suggestion.ChangePercent = ChosenPercent(*band, rules.ChangeShown);
    // 40 mg a week changed by +7.5 % gives 43 mg, before it is fitted to tablets.
    suggestion.ExactWeeklyMg = input.WeeklyDoseMg * (1 + suggestion.ChangePercent / 100);
    const std::optional<TWeeklySchedule> week =
        BuildWeeklySchedule(suggestion.ExactWeeklyMg, input.TabletStrengthMg,
                            rules.QuarterTablets ? TTabletCut::Quarters : TTabletCut::Halves, dailyMaximumMg);
    // A week held down by the daily maximum would not deliver the change the band asks for, so it
    // is refused like a week that could not be built.
    if (!week || week->HeldByDailyMaximum)
        return None(R::AboveDailyMaximum, "No suggestion: the new weekly dose would need more than " +
                                              MgText(dailyMaximumMg) + " mg on a day.");
    suggestion.Schedule = *week;
    // Whole tablet pieces can move the total away from the exact dose, so the real change is
    // worked out again: 42 mg from 40 mg is 5 %. The divisor was checked above to be greater than
    // 0.
    suggestion.ScheduleChangePercent = (week->TotalMg / input.WeeklyDoseMg - 1) * 100;
    suggestion.Instruction = band->Instruction;
    suggestion.NextTestDays = band->NextTestDays;
    suggestion.Source = band->Source;
    suggestion.RuleSet = rules.Name;
    suggestion.RuleSetVersion = rules.Version;
    return suggestion;
}

} // namespace quality
