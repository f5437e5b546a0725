#pragma once
// A clinic's dosing rule set and its text form. The rules only advise: the clinician decides
// every dose, and nothing here changes one.
//
// The text form is line-oriented, UTF-8, fields separated by commas. A line starting with "#"
// and a blank line are ignored. A field holding a comma or a double quote is written in double
// quotes, a quote inside it doubled ("Hold one dose, then ""recheck"""). Spaces around a field
// are dropped.
//
// First the settings, one "name,value" line each, in any order:
//   rule-set,<name>                      required: the rule set's name
//   version,<text>                       required: the version recorded with every suggestion
//   no-suggestion-first-weeks,<N>        required: none in the first N weeks of therapy
//   no-suggestion-fewer-inrs,<N>         required: none with fewer than N INRs on file (this
//                                        visit's included)
//   no-suggestion-inr-from,<value>       required: none at an INR at or above the value; the
//                                        patient goes to the clinician
//   dose-change-shown,low|middle|high    optional, middle: which point of a band's range of
//                                        change is suggested; low is the smaller change (5 of
//                                        5-10 %, -5 of -10 to -5 %), high the larger one
//   quarter-tablets,yes|no               optional, no: quarter tablets may be suggested
// A complication recorded at the visit and a goal without rules always give no suggestion.
//
// Then the band table: a header line that names its columns (any order, each once, all of them
// required; the line holding the column "goal" is the header), then one band a line:
//   goal            the goal range, "2.0-3.0"
//   inr-from        the band's lower bound: ">=1.5" (inclusive), ">1.5" (exclusive) or empty
//                   (every INR below inr-to)
//   inr-to          the band's upper bound: "<2.0", "<=3.0" or empty (every INR from inr-from)
//   change-min      the weekly dose change in percent, lower end ("-10", "5", "0")
//   change-max      upper end; change-min <= change-max
//   instruction     free text shown with the suggestion ("Hold one dose"), may be empty
//   next-test-days  days to the next INR, 1 to 365
//   source          where the row comes from; never empty
// The bands of a goal cover every INR below the no-suggestion INR once: the first has no
// lower bound, each next one starts where the one before ends (one side inclusive, the other
// not), and the last reaches the no-suggestion INR. A band wholly at or above it is never used
// and is refused.
//
// The text is checked whole: every fault is reported with its line and column, and a text with
// any fault gives no rule set at all.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quality {

// One end of an INR band; an absent end is open.
struct TInrBound {
    double Value = 0;
    bool Inclusive = false;
};

// Which point of a band's range of change is suggested.
enum class TChangePoint { Low, Middle, High };

struct TDosingBand {
    std::optional<TInrBound> From; // none: every INR below To
    std::optional<TInrBound> To;   // none: every INR from From on
    double ChangeMinPercent = 0;
    double ChangeMaxPercent = 0;
    std::string Instruction;
    int NextTestDays = 0;
    std::string Source;
    int Line = 0; // where the band stands in its text, for messages

    bool Holds(double inr) const;
};

// The bands of one goal range, ordered from the lowest INR up.
struct TGoalRules {
    double GoalLow = 0;
    double GoalHigh = 0;
    std::vector<TDosingBand> Bands;
};

struct TDosingRuleSet {
    std::string Name;
    std::string Version;
    int NoSuggestionFirstWeeks = 0;
    int NoSuggestionFewerInrs = 0;
    double NoSuggestionInrFrom = 0;
    TChangePoint ChangeShown = TChangePoint::Middle;
    bool QuarterTablets = false;
    std::vector<TGoalRules> Goals;

    // The rules of a goal range; none when the set has no rules for it.
    const TGoalRules* RulesFor(double goalLow, double goalHigh) const;
};

// A fault of a rule text: line and column are counted from 1 (the column in characters).
struct TRuleFault {
    int Line = 0;
    int Column = 0;
    std::string Message;
};
// "line 12, column 18: change-max: "1O" is not a number"
std::string FaultText(const TRuleFault& fault);

struct TRuleSetParse {
    std::optional<TDosingRuleSet> Rules; // set only when Faults is empty
    std::vector<TRuleFault> Faults;
};

TRuleSetParse ParseDosingRules(std::string_view text);

// The rule text of a file; faults when it cannot be read.
TRuleSetParse ReadDosingRulesFile(const std::string& path);

} // namespace quality
