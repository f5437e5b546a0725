/*
 * Reads a clinic's dosing rules from comma-separated text and gives back either a complete rule
 * set or the list of faults that kept it from being accepted. Lines are split into fields one at a
 * time: settings come first, then a header naming the band columns, then one band per line. Faults
 * are collected rather than stopping at the first, and flags record what could not be read so that
 * one mistake is not reported again as a gap. Once the last line is read, the bands of each goal
 * are sorted and compared with their neighbours and with the no-suggestion INR. The lookups at the
 * top serve the finished rule set.
 */
#include "quality/DosingRules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

namespace quality {

// An absent end is open. With From ">=2.0" and To "<3.0", 2.0 is held and 3.0 is not. NaN fails
// both comparisons and would count as held, so the caller has to refuse it first, as SuggestDose
// does.
bool TDosingBand::Holds(double inr) const {
    if (From && (From->Inclusive ? inr < From->Value : inr <= From->Value))
        return false;
    if (To && (To->Inclusive ? inr > To->Value : inr >= To->Value))
        return false;
    return true;
}

// The pointer leads into Goals, so it holds only as long as the rule set lives and its goals are
// left unchanged. Null means that no goal matches at both ends.
const TGoalRules* TDosingRuleSet::RulesFor(double goalLow, double goalHigh) const {
    // Goals are read from texts such as "2.0-3.0"; a tolerance keeps 2.5 written as a float
    // by a caller equal to the rule's 2.5.
    constexpr double tolerance = 1e-6;
    for (const TGoalRules& goal : Goals)
        if (std::abs(goal.GoalLow - goalLow) < tolerance && std::abs(goal.GoalHigh - goalHigh) < tolerance)
            return &goal;
    return nullptr;
}

std::string FaultText(const TRuleFault& fault) {
    return "line " + std::to_string(fault.Line) + ", column " + std::to_string(fault.Column) + ": " +
           fault.Message;
}

namespace {

// Text is the content without quotes or outer blanks; Column is where the field starts on its
// line, counted from 1, for pointing a fault at it.
struct TField {
    std::string Text;
    int Column = 1;
};

// Characters, not bytes: a UTF-8 continuation byte does not start a character.
int CharacterColumn(std::string_view line, std::size_t byteOffset) {
    // Counts the characters that start before the offset, plus one. In "é,x" the x sits at byte
    // offset 3, but its column is 3 and not 4, because the second byte of "é" is not counted.
    int column = 1;
    for (std::size_t at = 0; at < byteOffset && at < line.size(); ++at)
        if ((static_cast<unsigned char>(line[at]) & 0xC0) != 0x80)
            ++column;
    return column;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// The fields of one line; a fault for an unclosed quote or text after a closing quote.
std::optional<std::vector<TField>> SplitFields(std::string_view line, int lineNumber,
                                               std::vector<TRuleFault>& faults) {
    // Each turn of the loop reads one field and stops at its comma or at the end of the line. The
    // result therefore has at least one field, and a line ending in a comma has an empty last one:
    // "a," gives two.
    std::vector<TField> fields;
    std::size_t at = 0;
    while (true) {
        while (at < line.size() && IsBlank(line[at]))
            ++at;
        TField field;
        field.Column = CharacterColumn(line, at);
        if (at < line.size() && line[at] == '"') {
            ++at;
            bool closed = false;
            while (at < line.size()) {
                if (line[at] == '"') {
                    // Inside quotes a doubled quote stands for one quote character and does not
                    // close the field. Commas and blanks there are kept as they are.
                    if (at + 1 < line.size() && line[at + 1] == '"') {
                        field.Text += '"';
                        at += 2;
                        continue;
                    }
                    ++at;
                    closed = true;
                    break;
                }
                field.Text += line[at++];
            }
            if (!closed) {
                faults.push_back({lineNumber, field.Column, "a quoted field is not closed"});
                return std::nullopt;
            }
            // Blanks between the closing quote and the comma are passed over; anything else there
            // is a fault.
            while (at < line.size() && IsBlank(line[at]))
                ++at;
            if (at < line.size() && line[at] != ',') {
                faults.push_back(
                    {lineNumber, CharacterColumn(line, at), "text after a closing quote: add a comma"});
                return std::nullopt;
            }
        } else {
            // A field without an opening quote runs to the next comma, and a quote further inside
            // it is ordinary text. The blanks before it were skipped above, and those after it are
            // trimmed here.
            const std::size_t start = at;
            while (at < line.size() && line[at] != ',')
                ++at;
            std::size_t end = at;
            while (end > start && IsBlank(line[end - 1]))
                --end;
            field.Text = std::string(line.substr(start, end - start));
        }
        fields.push_back(std::move(field));
        // The end is tested before the comma is stepped over; testing it afterwards would lose the
        // empty field that follows a final comma.
        if (at >= line.size())
            break;
        ++at; // the comma
    }
    return fields;
}

// Accepts a whole field as a finite number or nothing at all. A leading plus is removed because
// from_chars does not take one, so that a change can be written "+5".
std::optional<double> ReadDecimal(std::string_view text) {
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || text.front() == '+' || text.front() == ' ')
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end test refuses text with anything left over, such as "5 %" or "2,5". The finite test
    // is needed because from_chars also reads "inf" and "nan".
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Digits with an optional minus only: "3.5" leaves text unread, and a number too large for an int
// comes back as an error. Both give none, as does a leading plus.
std::optional<int> ReadWhole(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::string Number(double value) {
    std::ostringstream out;
    out << value;
    std::string text = out.str();
    // Makes whole numbers read like INRs: 2 becomes "2.0", while 2.25 stays. Text with an exponent
    // is left alone, since ".0" after it would not be a number.
    if (text.find('.') == std::string::npos && text.find('e') == std::string::npos)
        text += ".0";
    return text;
}

// Writes a bound back in the form the rule text uses, so an inclusive lower bound of 1.5 reads
// ">=1.5".
std::string BoundText(const TInrBound& bound, bool lower) {
    return std::string(lower ? ">" : "<") + (bound.Inclusive ? "=" : "") + Number(bound.Value);
}

// Texts travel later in "^"-separated records: neither "^" nor control characters.
std::optional<std::string> TextFault(std::string_view text) {
    for (const char c : text) {
        if (c == '^')
            return std::string("\"^\" is not allowed");
        // The cast matters where char is signed: the bytes of UTF-8 letters would be negative
        // there and be refused as control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return std::string("control characters are not allowed");
    }
    return std::nullopt;
}

// The names a header must hold, in any order. ReadBand compares its column index with the size of
// this list to tell whether the header was complete.
const std::vector<std::string>& BandColumns() {
    static const std::vector<std::string> columns = {
        "goal", "inr-from", "inr-to", "change-min", "change-max", "instruction", "next-test-days", "source"};
    return columns;
}

// A band together with its goal and the columns of its two bounds. Coverage is checked after the
// last line, when the fields are gone, and its faults still have to point at the right place.
struct TBandRow {
    TDosingBand Band;
    double GoalLow = 0;
    double GoalHigh = 0;
    int FromColumn = 1;
    int ToColumn = 1;
};

// Holds the state of a single parse. Parse moves the faults and rules out at the end, so a parser
// is used once, as ParseDosingRules does.
class TRuleParser {
public:
    TRuleSetParse Parse(std::string_view text);

private:
    void Fault(int line, int column, std::string message) {
        FFaults.push_back({line, column, std::move(message)});
    }
    void ReadSetting(const std::vector<TField>& fields, int line);
    void ReadHeader(const std::vector<TField>& fields, int line);
    void ReadBand(const std::vector<TField>& fields, int line);
    std::optional<TInrBound> ReadBound(const TField& field, int line, bool lower, bool& ok);
    void CheckSettings(int line);
    void CheckCoverage();

    std::vector<TRuleFault> FFaults;
    TDosingRuleSet FRules;
    std::map<std::string, int> FSettingsSeen; // name -> line
    // Stays false when the no-suggestion INR is missing or unreadable. CheckCoverage then leaves
    // out its comparisons with that limit, which would otherwise use a number the text never gave.
    bool FLimitRead = false;
    bool FHeaderRead = false;
    int FHeaderLine = 0;
    std::map<std::string, std::size_t> FColumnIndex; // column name -> field position
    // Counts the header's fields as written, unknown and repeated names included, so a row is
    // measured against the header it stands under.
    std::size_t FColumnCount = 0;
    std::vector<TBandRow> FRows;
    // Rows whose goal, or whose bounds within a goal, could not be read: coverage is not
    // checked where a missing row would only be reported again as a gap.
    bool FRowWithoutGoal = false;
    // Goals, as low and high ends, with a row whose bounds failed. Only these goals miss the
    // coverage check; FRowWithoutGoal stops it for all goals, since such a row might belong to any
    // of them.
    std::vector<std::pair<double, double>> FGoalsWithUnreadBounds;
};

// Checks the shape of the line, then the name, then whether it is a repeat, and only then the
// value. The first field can be read straight away because SplitFields returns at least one.
void TRuleParser::ReadSetting(const std::vector<TField>& fields, int line) {
    const std::string& name = fields[0].Text;
    if (fields.size() != 2) {
        Fault(line, fields[0].Column, "a setting is written \"name,value\"");
        return;
    }
    const TField& value = fields[1];
    static const std::vector<std::string> known = {"rule-set",
                                                   "version",
                                                   "no-suggestion-first-weeks",
                                                   "no-suggestion-fewer-inrs",
                                                   "no-suggestion-inr-from",
                                                   "dose-change-shown",
                                                   "quarter-tablets"};
    if (std::find(known.begin(), known.end(), name) == known.end()) {
        Fault(line, fields[0].Column, "unknown setting " + Quoted(name));
        return;
    }
    if (const auto seen = FSettingsSeen.find(name); seen != FSettingsSeen.end()) {
        Fault(line, fields[0].Column, name + " is set already on line " + std::to_string(seen->second));
        return;
    }
    // Recorded before the value is checked, so a setting with a bad value is not also reported as
    // missing by CheckSettings.
    FSettingsSeen[name] = line;
    const auto badValue = [&](const std::string& expected) {
        Fault(line, value.Column, name + ": " + expected + ", not " + Quoted(value.Text));
    };
    if (name == "rule-set" || name == "version") {
        if (value.Text.empty())
            badValue("a text");
        else if (const auto fault = TextFault(value.Text))
            Fault(line, value.Column, name + ": " + *fault);
        else
            (name == "rule-set" ? FRules.Name : FRules.Version) = value.Text;
    } else if (name == "no-suggestion-first-weeks" || name == "no-suggestion-fewer-inrs") {
        // 0 is allowed and turns the refusal off: no therapy day or INR count from 0 up lies below
        // it.
        const std::optional<int> count = ReadWhole(value.Text);
        if (!count || *count < 0)
            badValue("a whole number 0 or above");
        else
            (name == "no-suggestion-first-weeks" ? FRules.NoSuggestionFirstWeeks
                                                 : FRules.NoSuggestionFewerInrs) = *count;
    } else if (name == "no-suggestion-inr-from") {
        const std::optional<double> inr = ReadDecimal(value.Text);
        if (!inr || *inr <= 0)
            badValue("an INR above 0");
        else {
            FRules.NoSuggestionInrFrom = *inr;
            FLimitRead = true;
        }
    } else if (name == "dose-change-shown") {
        if (value.Text == "low")
            FRules.ChangeShown = TChangePoint::Low;
        else if (value.Text == "middle")
            FRules.ChangeShown = TChangePoint::Middle;
        else if (value.Text == "high")
            FRules.ChangeShown = TChangePoint::High;
        else
            badValue("low, middle or high");
    } else if (name == "quarter-tablets") {
        if (value.Text == "yes" || value.Text == "no")
            FRules.QuarterTablets = value.Text == "yes";
        else
            badValue("yes or no");
    }
}

void TRuleParser::ReadHeader(const std::vector<TField>& fields, int line) {
    // Set even when the header has faults, so that the lines after it are still taken as bands and
    // not reported as unknown settings.
    FHeaderRead = true;
    FHeaderLine = line;
    FColumnCount = fields.size();
    const std::vector<std::string>& columns = BandColumns();
    // For a column named twice, the first position is kept and the second is a fault.
    for (std::size_t at = 0; at < fields.size(); ++at) {
        const TField& field = fields[at];
        if (std::find(columns.begin(), columns.end(), field.Text) == columns.end())
            Fault(line, field.Column, "unknown column " + Quoted(field.Text));
        else if (FColumnIndex.count(field.Text))
            Fault(line, field.Column, "the column " + field.Text + " is named twice");
        else
            FColumnIndex[field.Text] = at;
    }
    // A missing column has no field to point at, so its fault is placed at the start of the header
    // line.
    for (const std::string& column : columns)
        if (!FColumnIndex.count(column))
            Fault(line, 1, "the column " + column + " is missing");
}

// Returns none both for an empty field, which means an open end, and for a fault; only ok tells
// them apart. It is set to false on a fault and otherwise left as it was, so one flag can gather
// the result of both bounds.
std::optional<TInrBound> TRuleParser::ReadBound(const TField& field, int line, bool lower, bool& ok) {
    const std::string& text = field.Text;
    if (text.empty())
        return std::nullopt;
    const char sign = lower ? '>' : '<';
    const std::string column = lower ? "inr-from" : "inr-to";
    const std::string expected = lower ? "\">=1.5\", \">1.5\" or empty" : "\"<2.0\", \"<=2.0\" or empty";
    if (text.front() != sign) {
        Fault(line, field.Column, column + ": " + expected + ", not " + Quoted(text));
        ok = false;
        return std::nullopt;
    }
    TInrBound bound;
    std::string_view number(text);
    number.remove_prefix(1);
    if (!number.empty() && number.front() == '=') {
        bound.Inclusive = true;
        number.remove_prefix(1);
    }
    // ReadDecimal refuses a leading blank, so blanks after the sign are removed here and ">= 1.5"
    // reads like ">=1.5".
    while (!number.empty() && IsBlank(number.front()))
        number.remove_prefix(1);
    const std::optional<double> value = ReadDecimal(number);
    if (!value || *value < 0) {
        Fault(line, field.Column, column + ": " + Quoted(text) + " does not end in an INR");
        ok = false;
        return std::nullopt;
    }
    bound.Value = *value;
    return bound;
}

// Reads as many fields as it can, so one row may report several faults, and then decides whether
// the row can take part in the coverage check.
void TRuleParser::ReadBand(const std::vector<TField>& fields, int line) {
    // With a wrong number of fields it is unclear which value belongs to which column, so nothing
    // is read from the row, not even its goal.
    if (fields.size() != FColumnCount) {
        FRowWithoutGoal = true;
        Fault(line, 1,
              "this row has " + std::to_string(fields.size()) + " fields, the header names " +
                  std::to_string(FColumnCount));
        return;
    }
    if (FColumnIndex.size() != BandColumns().size())
        return; // the header's fault is reported; its rows cannot be read
    // Finds a field by the position its name has in the header. The two checks above are what keep
    // at() from throwing and the index within the row.
    const auto field = [&](const char* name) -> const TField& { return fields[FColumnIndex.at(name)]; };
    bool goalOk = true;
    TBandRow row;
    row.Band.Line = line;

    const TField& goal = field("goal");
    // The search starts at the second character so that a leading minus is not taken for the
    // separator: "-2-3" splits into -2 and 3 and is then refused for a low end not above 0.
    const std::size_t dash = goal.Text.find('-', 1);
    const std::optional<double> goalLow =
        dash == std::string::npos ? std::nullopt : ReadDecimal(std::string_view(goal.Text).substr(0, dash));
    const std::optional<double> goalHigh =
        dash == std::string::npos ? std::nullopt : ReadDecimal(std::string_view(goal.Text).substr(dash + 1));
    if (!goalLow || !goalHigh || *goalLow <= 0 || *goalHigh <= *goalLow) {
        Fault(line, goal.Column, "goal: a range such as \"2.0-3.0\", not " + Quoted(goal.Text));
        goalOk = false;
    } else {
        row.GoalLow = *goalLow;
        row.GoalHigh = *goalHigh;
    }

    const TField& from = field("inr-from");
    const TField& to = field("inr-to");
    row.FromColumn = from.Column;
    row.ToColumn = to.Column;
    bool boundsOk = true;
    row.Band.From = ReadBound(from, line, true, boundsOk);
    row.Band.To = ReadBound(to, line, false, boundsOk);
    if (boundsOk && row.Band.From && row.Band.To) {
        const TInrBound& f = *row.Band.From;
        const TInrBound& t = *row.Band.To;
        // Equal ends hold one INR only when both are inclusive: ">=2.0" with "<=2.0" holds 2.0,
        // while ">2.0" with "<=2.0" holds nothing. CheckCoverage relies on bands that hold
        // something.
        if (f.Value > t.Value || (f.Value == t.Value && !(f.Inclusive && t.Inclusive))) {
            Fault(line, from.Column, "the band " + from.Text + " " + to.Text + " holds no INR");
            boundsOk = false;
        }
    }

    const TField& changeMin = field("change-min");
    const TField& changeMax = field("change-max");
    const std::optional<double> low = ReadDecimal(changeMin.Text);
    const std::optional<double> high = ReadDecimal(changeMax.Text);
    // Both changes go through the same tests. A change of -100 % would bring the weekly dose to 0,
    // and anything lower would make it negative.
    for (const auto& [value, f, name] :
         {std::tuple{low, &changeMin, "change-min"}, std::tuple{high, &changeMax, "change-max"}}) {
        if (!value) {
            Fault(line, f->Column, std::string(name) + ": " + Quoted(f->Text) + " is not a number");
        } else if (*value <= -100) {
            Fault(line, f->Column,
                  std::string(name) + ": a change of " + f->Text + " % leaves no dose; above -100");
        }
    }
    // The comparison is signed, so a reduction is written with the larger cut first: -15 as
    // change-min and -10 as change-max. ChosenPercent depends on this order.
    if (low && high && *low > *high) {
        Fault(line, changeMin.Column,
              "change-min " + changeMin.Text + " is above change-max " + changeMax.Text);
    }
    if (low && high) {
        row.Band.ChangeMinPercent = *low;
        row.Band.ChangeMaxPercent = *high;
    }

    const TField& instruction = field("instruction");
    // An empty instruction is accepted, whereas an empty source below is a fault.
    if (const auto fault = TextFault(instruction.Text)) {
        Fault(line, instruction.Column, "instruction: " + *fault);
    }
    row.Band.Instruction = instruction.Text;

    const TField& days = field("next-test-days");
    const std::optional<int> interval = ReadWhole(days.Text);
    if (!interval || *interval < 1 || *interval > 365) {
        Fault(line, days.Column,
              "next-test-days: a whole number of days from 1 to 365, not " + Quoted(days.Text));
    } else {
        row.Band.NextTestDays = *interval;
    }

    const TField& source = field("source");
    if (source.Text.empty()) {
        Fault(line, source.Column, "source: name where this row comes from");
    } else if (const auto fault = TextFault(source.Text)) {
        Fault(line, source.Column, "source: " + *fault);
    }
    row.Band.Source = source.Text;

    // A row whose goal and bounds read takes part in the coverage check even when another of
    // its fields is at fault, so a typo in a change does not also report a gap.
    if (!goalOk)
        FRowWithoutGoal = true;
    else if (!boundsOk)
        FGoalsWithUnreadBounds.emplace_back(row.GoalLow, row.GoalHigh);
    else
        FRows.push_back(std::move(row));
}

// The two settings not listed here, dose-change-shown and quarter-tablets, may be left out; the
// rule set then keeps its initial values for them.
void TRuleParser::CheckSettings(int line) {
    for (const char* name : {"rule-set", "version", "no-suggestion-first-weeks", "no-suggestion-fewer-inrs",
                             "no-suggestion-inr-from"})
        if (!FSettingsSeen.count(name))
            Fault(line, 1, std::string("the setting ") + name + " is missing");
}

// Every INR below the no-suggestion INR falls in exactly one band of each goal.
void TRuleParser::CheckCoverage() {
    // Rows are grouped by the numbers of their goal, so "2-3" and "2.0-3.0" are one goal. The
    // pointers lead into FRows, which must not change while they are in use.
    std::map<std::pair<double, double>, std::vector<const TBandRow*>> byGoal;
    for (const TBandRow& row : FRows)
        byGoal[{row.GoalLow, row.GoalHigh}].push_back(&row);
    const double limit = FRules.NoSuggestionInrFrom;
    const std::string limitText = Number(limit);

    for (auto& [goal, rows] : byGoal) {
        if (FRowWithoutGoal || std::find(FGoalsWithUnreadBounds.begin(), FGoalsWithUnreadBounds.end(),
                                         goal) != FGoalsWithUnreadBounds.end())
            continue;
        const std::string goalText = "goal " + Number(goal.first) + "-" + Number(goal.second);
        std::vector<const TBandRow*> used;
        for (const TBandRow* row : rows) {
            // A band starting at or above the limit is reported once and set aside, so it causes
            // no further overlap or gap faults. With a limit of 5.0, ">=5.0" is set aside and
            // ">=4.5" is kept.
            const auto& from = row->Band.From;
            if (FLimitRead && from && from->Value >= limit)
                Fault(row->Band.Line, row->FromColumn,
                      goalText + ": the band " + BoundText(*from, true) +
                          " is never used: no suggestion is made from an INR of " + limitText);
            else
                used.push_back(row);
        }
        // Sorts by where a band begins: an open lower end first, then by value, and at equal
        // values the inclusive bound first, because ">=2.0" starts just before ">2.0".
        std::stable_sort(used.begin(), used.end(), [](const TBandRow* a, const TBandRow* b) {
            const auto& fa = a->Band.From;
            const auto& fb = b->Band.From;
            if (!fa || !fb)
                return !fa && fb;
            if (fa->Value != fb->Value)
                return fa->Value < fb->Value;
            return fa->Inclusive && !fb->Inclusive;
        });
        if (used.empty())
            continue;
        TGoalRules rules{goal.first, goal.second, {}};
        const TBandRow* first = used.front();
        if (first->Band.From)
            Fault(first->Band.Line, first->FromColumn,
                  goalText + ": INRs below " + Number(first->Band.From->Value) +
                      " are in no band; leave inr-from of the lowest band empty");
        // Comparing neighbours is enough: each band holds at least one INR, so if no neighbours
        // overlap, bands further apart cannot either.
        for (std::size_t at = 1; at < used.size(); ++at) {
            const TBandRow* before = used[at - 1];
            const TBandRow* row = used[at];
            const std::string where = goalText + ": ";
            if (!row->Band.From) {
                Fault(row->Band.Line, row->FromColumn,
                      where + "two bands have an empty inr-from (see line " +
                          std::to_string(before->Band.Line) + ")");
                continue;
            }
            const TInrBound& start = *row->Band.From;
            if (!before->Band.To) {
                Fault(row->Band.Line, row->FromColumn,
                      where + "this band overlaps the band on line " + std::to_string(before->Band.Line) +
                          ", which has no upper bound");
                continue;
            }
            const TInrBound& end = *before->Band.To;
            const std::string pair = "the band on line " + std::to_string(before->Band.Line) + " ends " +
                                     BoundText(end, false) + ", this one starts " + BoundText(start, true);
            // "<2.0" followed by ">=2.0" fits exactly. "<=2.0" followed by ">=2.0" puts 2.0 in
            // both bands, and "<2.0" followed by ">2.0" puts it in neither.
            if (start.Value < end.Value || (start.Value == end.Value && start.Inclusive && end.Inclusive))
                Fault(row->Band.Line, row->FromColumn, where + "bands overlap: " + pair);
            else if (start.Value > end.Value || (!start.Inclusive && !end.Inclusive))
                Fault(row->Band.Line, row->FromColumn, where + "INRs fall between bands: " + pair);
        }
        const TBandRow* last = used.back();
        // A last band that ends exactly at the limit is enough even when it excludes it, because
        // SuggestDose refuses from the limit on. With a limit of 5.0, "<5.0" passes and "<=4.5"
        // leaves a gap.
        if (FLimitRead && last->Band.To && last->Band.To->Value < limit)
            Fault(last->Band.Line, last->ToColumn,
                  goalText + ": INRs from " + Number(last->Band.To->Value) + " up to the no-suggestion INR " +
                      limitText + " are in no band");
        for (const TBandRow* row : used)
            rules.Bands.push_back(row->Band);
        // Added even when faults were found for this goal; Parse hands out the rules only if the
        // fault list is empty.
        FRules.Goals.push_back(std::move(rules));
    }
}

// Makes one pass over the lines and then runs the checks that need the whole text. Blank lines and
// lines starting with "#" are skipped but still counted, so line numbers agree with an editor's.
TRuleSetParse TRuleParser::Parse(std::string_view text) {
    // Drops a UTF-8 byte order mark, which would otherwise become part of the first field and make
    // its name unknown.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    int lineNumber = 0;
    bool anyRow = false;
    std::size_t at = 0;
    while (at < text.size()) {
        // The last line may lack a newline: find then returns npos, and the minimum turns that
        // into the end of the text.
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        // Lines ending in CR LF leave a CR here, which would otherwise stick to the last field.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        std::size_t first = 0;
        while (first < line.size() && IsBlank(line[first]))
            ++first;
        if (first == line.size() || line[first] == '#')
            continue;
        const std::optional<std::vector<TField>> fields = SplitFields(line, lineNumber, FFaults);
        if (!fields) {
            // After the header, a line that cannot be split is a band whose goal is unknown, so
            // coverage is not checked. Before the header it can only affect settings.
            FRowWithoutGoal = FRowWithoutGoal || FHeaderRead;
            continue;
        }
        // Once the header is read, every later line is taken as a band, so settings have to stand
        // above it.
        if (FHeaderRead) {
            anyRow = true;
            ReadBand(*fields, lineNumber);
        } else if (std::any_of(fields->begin(), fields->end(),
                               [](const TField& f) { return f.Text == "goal"; })) {
            ReadHeader(*fields, lineNumber);
        } else {
            ReadSetting(*fields, lineNumber);
        }
    }
    const int lastLine = std::max(lineNumber, 1);
    // Missing settings are reported at the header, the line they should precede, or at the last
    // line when there is no header.
    CheckSettings(FHeaderRead ? FHeaderLine : lastLine);
    if (!FHeaderRead)
        Fault(lastLine, 1,
              "the band table is missing: a header line naming the column \"goal\", then its bands");
    else if (!anyRow)
        Fault(lastLine, 1, "the band table has no bands");
    CheckCoverage();

    TRuleSetParse result;
    // Coverage faults are found last but may belong to early lines, so the list is put in reading
    // order. The stable sort keeps faults at the same place in the order they were found.
    std::stable_sort(FFaults.begin(), FFaults.end(), [](const TRuleFault& a, const TRuleFault& b) {
        return a.Line != b.Line ? a.Line < b.Line : a.Column < b.Column;
    });
    result.Faults = std::move(FFaults);
    // Rules are filled in only when there is no fault at all; a partly read rule set does not
    // leave the parser.
    if (result.Faults.empty())
        result.Rules = std::move(FRules);
    return result;
}

} // namespace

TRuleSetParse ParseDosingRules(std::string_view text) {
    return TRuleParser().Parse(text);
}

TRuleSetParse ReadDosingRulesFile(const std::string& path) {
    // Binary mode passes the bytes on unchanged; Parse deals with CR LF line ends itself.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        TRuleSetParse result;
        // Line and column 0 mark a fault with no place in the text, since both are counted from 1.
        result.Faults.push_back({0, 0, "the rule file " + path + " cannot be read"});
        return result;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return ParseDosingRules(text.str());
}

} // namespace quality
