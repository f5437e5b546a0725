#pragma once
// The advisory new weekly dose: the clinic's rule set applied to this visit's INR, the goal,
// the current weekly dose and the patient's tablets. It suggests; the clinician decides, and
// nothing is changed until the clinician takes the suggestion.
//
// No suggestion is made, in this order of precedence, when:
// - there is no INR to dose by (not a number above 0);
// - the INR is at or above the rule set's no-suggestion INR: the patient goes to the clinician;
// - a complication is recorded at this visit;
// - the patient is within the rule set's first weeks of therapy;
// - fewer INRs are on file (this visit's included) than the rule set asks for;
// - the rule set has no rules for the patient's goal;
// - there is no current weekly dose, or no tablet strength, to build the new one from;
// - the new weekly dose would need more than the daily maximum on some day.
//
// The suggestion keeps the patient's tablet strength: changing it is the clinician's choice.

#include "quality/DosingRules.h"
#include "quality/WeeklySchedule.h"

#include <string>
#include <variant>

namespace quality {

struct TDosingHistory {
    int DaysOnTherapy = 0; // from the start of warfarin therapy to this visit
    int InrCount = 0;      // INRs on file, this visit's included
    bool ComplicationAtVisit = false;
};

struct TDosingInput {
    double Inr = 0;
    double GoalLow = 0;
    double GoalHigh = 0;
    double WeeklyDoseMg = 0; // the current weekly total
    double TabletStrengthMg = 0;
    TDosingHistory History;
};

struct TDoseSuggestion {
    double ChangeMinPercent = 0; // the band's range of change, shown as "+5-10 %"
    double ChangeMaxPercent = 0;
    double ChangePercent = 0;         // the point of the range the rule set suggests
    double ExactWeeklyMg = 0;         // current weekly dose changed by ChangePercent
    TWeeklySchedule Schedule;         // the week in tablets; its total is the suggested dose
    double ScheduleChangePercent = 0; // the change the schedule's total makes
    std::string Instruction;
    int NextTestDays = 0;
    std::string Source;  // the source named on the band's row
    std::string RuleSet; // the rule set's name and version, kept with the suggestion
    std::string RuleSetVersion;
};

enum class TNoSuggestionReason {
    NoInr,
    InrAtReferralLevel,
    Complication,
    EarlyTherapy,
    TooFewInrs,
    NoRuleForGoal,
    NoCurrentDose,
    NoTabletStrength,
    AboveDailyMaximum,
};

struct TNoSuggestion {
    TNoSuggestionReason Reason{};
    std::string Sentence; // for the clinician, as the window shows it
};

using TDosingAdvice = std::variant<TDoseSuggestion, TNoSuggestion>;

TDosingAdvice SuggestDose(const TDosingRuleSet& rules, const TDosingInput& input,
                          double dailyMaximumMg = kDailyMaximumDoseMg);

// "2.0", "5.0", "2.25": an INR or goal end as the clinic writes it.
std::string InrText(double value);

} // namespace quality
