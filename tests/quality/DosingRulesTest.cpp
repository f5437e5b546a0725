// The dosing rule text: the shipped default loads, and every kind of fault is reported with its
// line and column while nothing of a faulty text is loaded.
#include "quality/DosingRules.h"

#include <gtest/gtest.h>

#include <string>

using namespace quality;

namespace {

// Lines 1-5 settings, line 6 the header, lines 7-9 the bands of one goal.
const std::string kSettings = "rule-set,Test rules\n"
                              "version,7\n"
                              "no-suggestion-first-weeks,4\n"
                              "no-suggestion-fewer-inrs,3\n";
const std::string kLimit = "no-suggestion-inr-from,5.0\n";
// The cases give columns counted in characters from 1. Another column order here, or another width
// in a band line, moves the expected positions in the table below.
const std::string kHeader = "goal,inr-from,inr-to,change-min,change-max,instruction,next-test-days,source\n";
// An empty inr-from leaves the band open at the bottom. The fields of this line start at
// characters 1, 9, 10, 15, 17, 20, 21 and 24, so a bad change-max is reported at column 17 and a
// missing source at 24.
const std::string kBandLow = "2.0-3.0,,<2.0,5,10,,14,test\n";
// A shared edge belongs to one band only: here 2.0 and 3.0 count as in range, while the neighbours
// use < and >. With <=2.0 next to >=2.0 the bands overlap, and with <2.0 next to >2.0 the value
// 2.0 falls in neither.
const std::string kBandIn = "2.0-3.0,>=2.0,<=3.0,0,0,,14,test\n";
// Ends just where the no-suggestion INR of kLimit begins; the bands must reach that value, and one
// that starts at it is reported as never used.
const std::string kBandHigh = "2.0-3.0,>3.0,<5.0,-10,-5,Hold one dose,7,test\n";

std::string Valid() {
    return kSettings + kLimit + kHeader + kBandLow + kBandIn + kBandHigh;
}

TEST(DosingRules, ShippedDefaultLoadsBothGoalsWithASourceOnEveryRow) {
    const TRuleSetParse parse = ReadDosingRulesFile(TAVREL_DEFAULT_DOSING_RULES);
    for (const TRuleFault& fault : parse.Faults)
        ADD_FAILURE() << FaultText(fault);
    ASSERT_TRUE(parse.Rules);
    const TDosingRuleSet& rules = *parse.Rules;
    EXPECT_FALSE(rules.Name.empty());
    EXPECT_FALSE(rules.Version.empty());
    EXPECT_EQ(rules.NoSuggestionInrFrom, 5.0);
    EXPECT_EQ(rules.NoSuggestionFirstWeeks, 4);
    EXPECT_FALSE(rules.QuarterTablets);
    for (const auto& [low, high] : {std::pair{2.0, 3.0}, std::pair{2.5, 3.5}}) {
        const TGoalRules* goal = rules.RulesFor(low, high);
        ASSERT_TRUE(goal) << low << "-" << high;
        // For the goal 2.0-3.0 the bands part at 1.5, 2.0, 3.0 and 4.0. DefaultBandEdges in
        // DoseSuggestionTest.cpp checks those edges one by one, so a band added to the shipped
        // file needs a change in both places.
        EXPECT_EQ(goal->Bands.size(), 5u);
        for (const TDosingBand& band : goal->Bands) {
            EXPECT_FALSE(band.Source.empty()) << "line " << band.Line;
            // The template never raises or lowers by more than a fifth.
            EXPECT_GE(band.ChangeMinPercent, -20) << "line " << band.Line;
            EXPECT_LE(band.ChangeMaxPercent, 20) << "line " << band.Line;
        }
        // The goal's own range is the band without a change.
        for (const double inr : {low, (low + high) / 2, high}) {
            // Both ends and the middle are tried, so the range has to be inclusive at both ends:
            // 2.0, 2.5 and 3.0 must all give a change of 0.
            const auto band = std::find_if(goal->Bands.begin(), goal->Bands.end(),
                                           [&](const TDosingBand& b) { return b.Holds(inr); });
            ASSERT_NE(band, goal->Bands.end());
            EXPECT_EQ(band->ChangeMinPercent, 0);
            EXPECT_EQ(band->ChangeMaxPercent, 0);
        }
    }
    // A goal without bands gives a null result and is not matched to the nearest one.
    EXPECT_FALSE(rules.RulesFor(1.5, 2.0));
}

TEST(DosingRules, ReadsSettingsBandsAndQuotedText) {
    // The text opens with a UTF-8 byte order mark and mixes CRLF with LF line ends. The hex escape
    // ends at the # because that is no hex digit; a letter from a to f there would be read as part
    // of it. The last row shows what is accepted around values: blanks beside the commas, a blank
    // after >= and a plus sign.
    const TRuleSetParse parse =
        ParseDosingRules("\xEF\xBB\xBF# a comment\r\n\r\n" + kSettings + kLimit +
                         "dose-change-shown,high\nquarter-tablets,yes\n"
                         // Columns in another order, a quoted instruction with a comma and quotes.
                         "source,goal,inr-to,inr-from,change-max,change-min,next-test-days,instruction\n"
                         "book,2.5-3.5,<2.5,,20,10,7,\"Hold one dose, then \"\"recheck\"\"\"\n"
                         "book , 2.5-3.5 , <5 , >= 2.5 , +0 , 0 , 28 , \n");
    for (const TRuleFault& fault : parse.Faults)
        ADD_FAILURE() << FaultText(fault);
    ASSERT_TRUE(parse.Rules);
    const TDosingRuleSet& rules = *parse.Rules;
    EXPECT_EQ(rules.Name, "Test rules");
    EXPECT_EQ(rules.Version, "7");
    EXPECT_EQ(rules.NoSuggestionFewerInrs, 3);
    EXPECT_EQ(rules.ChangeShown, TChangePoint::High);
    EXPECT_TRUE(rules.QuarterTablets);
    const TGoalRules* goal = rules.RulesFor(2.5, 3.5);
    ASSERT_TRUE(goal);
    ASSERT_EQ(goal->Bands.size(), 2u);
    const TDosingBand& low = goal->Bands[0];
    EXPECT_FALSE(low.From);
    ASSERT_TRUE(low.To);
    EXPECT_EQ(low.To->Value, 2.5);
    EXPECT_FALSE(low.To->Inclusive);
    // Matched by column name: this header puts change-max first, so the row's 20,10 is a minimum
    // of 10 and a maximum of 20.
    EXPECT_EQ(low.ChangeMinPercent, 10);
    EXPECT_EQ(low.ChangeMaxPercent, 20);
    EXPECT_EQ(low.Instruction, "Hold one dose, then \"recheck\"");
    EXPECT_EQ(low.Source, "book");
    // Comment and blank lines count too: they are 1 and 2, then come the settings on 3 to 9, the
    // header on 10, and this band on 11.
    EXPECT_EQ(low.Line, 11);
    const TDosingBand& in = goal->Bands[1];
    ASSERT_TRUE(in.From);
    EXPECT_TRUE(in.From->Inclusive);
    EXPECT_EQ(in.NextTestDays, 28);
    EXPECT_TRUE(in.Holds(2.5));
    EXPECT_TRUE(in.Holds(4.99));
    EXPECT_FALSE(in.Holds(5.0));
    EXPECT_FALSE(low.Holds(2.5));
    EXPECT_TRUE(low.Holds(2.49));
}

struct TFaultCase {
    const char* Name;
    std::string Text;
    int Line;
    // The start of the field at fault, or 1 where the fault concerns the whole line.
    int Column;
    // A piece of the message, not the whole text, so the words around it may change.
    const char* Says;
};

class RuleFaultTable : public testing::TestWithParam<TFaultCase> {};

TEST_P(RuleFaultTable, ReportedAtItsPlaceAndNothingLoaded) {
    const TFaultCase& c = GetParam();
    const TRuleSetParse parse = ParseDosingRules(c.Text);
    EXPECT_FALSE(parse.Rules);
    bool found = false;
    std::string all;
    for (const TRuleFault& fault : parse.Faults) {
        all += FaultText(fault) + "\n";
        // Line, column and text must match on the same fault; a match spread over two faults does
        // not count.
        found = found || (fault.Line == c.Line && fault.Column == c.Column &&
                          fault.Message.find(c.Says) != std::string::npos);
    }
    EXPECT_TRUE(found) << "expected line " << c.Line << ", column " << c.Column << ": ..." << c.Says
                       << "...\ngot:\n"
                       << all;
    // One fault, one message: a slip in one field does not also report a gap or an overlap.
    EXPECT_EQ(parse.Faults.size(), 1u) << all;
}

// Two bands that clash or leave a gap are reported at the inr-from of the upper one, column 9. A
// top band that ends too early is reported at its inr-to: 8 characters for the goal and 5 for the
// lower bound, commas included, put it at 14. A bad setting is reported where its value starts,
// which is 24 after the 23 characters of the name no-suggestion-inr-from and its comma. A missing
// setting is reported on the header line, here 5 because kLimit is left out.
INSTANTIATE_TEST_SUITE_P(
    Cases, RuleFaultTable,
    testing::Values(
        // Bands of a goal: overlapping, gapped, open at the bottom, short of the top, unused.
        TFaultCase{"Overlap",
                   kSettings + kLimit + kHeader + kBandLow + "2.0-3.0,>=1.9,<=3.0,0,0,,14,test\n" + kBandHigh,
                   8, 9, "bands overlap"},
        TFaultCase{"BothEndsInclusive",
                   kSettings + kLimit + kHeader + "2.0-3.0,,<=2.0,5,10,,14,test\n" + kBandIn + kBandHigh, 8,
                   9, "bands overlap"},
        TFaultCase{"Gap",
                   kSettings + kLimit + kHeader + "2.0-3.0,,<1.9,5,10,,14,test\n" + kBandIn + kBandHigh, 8, 9,
                   "fall between bands"},
        TFaultCase{"BothEndsExclusive",
                   kSettings + kLimit + kHeader + kBandLow + "2.0-3.0,>2.0,<=3.0,0,0,,14,test\n" + kBandHigh,
                   8, 9, "fall between bands"},
        TFaultCase{"TwoOpenBottoms",
                   kSettings + kLimit + kHeader + kBandLow + "2.0-3.0,,<=3.0,0,0,,14,test\n" + kBandHigh, 8,
                   9, "two bands have an empty inr-from"},
        TFaultCase{"NothingBelowFirst",
                   kSettings + kLimit + kHeader + "2.0-3.0,>=0.5,<2.0,5,10,,14,test\n" + kBandIn + kBandHigh,
                   7, 9, "INRs below 0.5 are in no band"},
        TFaultCase{"ShortOfTheLimit",
                   kSettings + kLimit + kHeader + kBandLow + kBandIn + "2.0-3.0,>3.0,<4.5,-10,-5,,7,test\n",
                   9, 14, "up to the no-suggestion INR 5.0"},
        TFaultCase{"BandNeverUsed",
                   kSettings + kLimit + kHeader + kBandLow + kBandIn + kBandHigh +
                       "2.0-3.0,>=5.0,,-20,-10,,7,test\n",
                   10, 9, "never used"},
        TFaultCase{"EmptyBand",
                   kSettings + kLimit + kHeader + kBandLow + kBandIn + kBandHigh +
                       "2.5-3.5,>=3.0,<3.0,0,0,,7,test\n",
                   10, 9, "holds no INR"},
        // Numbers and texts of a band.
        TFaultCase{"BadNumber",
                   kSettings + kLimit + kHeader + "2.0-3.0,,<2.0,5,1O,,14,test\n" + kBandIn + kBandHigh, 7,
                   17, "change-max: \"1O\" is not a number"},
        TFaultCase{"ChangesReversed",
                   kSettings + kLimit + kHeader + kBandLow + kBandIn + "2.0-3.0,>3.0,<5.0,-5,-10,,7,test\n",
                   9, 19, "change-min -5 is above change-max -10"},
        TFaultCase{"NoDoseLeft",
                   kSettings + kLimit + kHeader + kBandLow + kBandIn + "2.0-3.0,>3.0,<5.0,-100,-5,,7,test\n",
                   9, 19, "leaves no dose"},
        TFaultCase{"IntervalZero",
                   kSettings + kLimit + kHeader + "2.0-3.0,,<2.0,5,10,,0,test\n" + kBandIn + kBandHigh, 7, 21,
                   "next-test-days"},
        TFaultCase{"NoSource",
                   kSettings + kLimit + kHeader + "2.0-3.0,,<2.0,5,10,,14,\n" + kBandIn + kBandHigh, 7, 24,
                   "source: name where"},
        TFaultCase{"CaretInInstruction",
                   kSettings + kLimit + kHeader + "2.0-3.0,,<2.0,5,10,hold^one,14,test\n" + kBandIn +
                       kBandHigh,
                   7, 20, "\"^\" is not allowed"},
        TFaultCase{"GoalReversed",
                   kSettings + kLimit + kHeader + kBandLow + kBandIn + kBandHigh +
                       "3.5-2.5,,<5.0,0,0,,7,test\n",
                   10, 1, "goal: a range"},
        TFaultCase{"BoundWithoutSign",
                   kSettings + kLimit + kHeader + kBandLow + "2.0-3.0,2.0,<=3.0,0,0,,14,test\n" + kBandHigh,
                   8, 9, "inr-from: \">=1.5\", \">1.5\" or empty, not \"2.0\""},
        // Shape of the lines.
        TFaultCase{"TooFewFields",
                   kSettings + kLimit + kHeader + kBandLow + kBandIn + "2.0-3.0,>3.0,<5.0,-10,-5,7,test\n", 9,
                   1, "this row has 7 fields, the header names 8"},
        TFaultCase{"UnclosedQuote",
                   kSettings + kLimit + kHeader + kBandLow + kBandIn +
                       "2.0-3.0,>3.0,<5.0,-10,-5,\"Hold,7,test\n",
                   9, 26, "not closed"},
        TFaultCase{
            "UnknownColumn",
            kSettings + kLimit +
                "goal,inr-from,inr-to,change-min,change-max,instruction,next-test-days,source,comment\n" +
                "2.0-3.0,,<5.0,0,0,,14,test,x\n",
            6, 78, "unknown column \"comment\""},
        TFaultCase{"MissingColumn",
                   kSettings + kLimit + "goal,inr-from,inr-to,change-min,change-max,next-test-days,source\n" +
                       "2.0-3.0,,<5.0,0,0,14,test\n",
                   6, 1, "the column instruction is missing"},
        // Settings.
        TFaultCase{"UnknownSetting", "max-dose,30\n" + Valid(), 1, 1, "unknown setting \"max-dose\""},
        TFaultCase{"SettingTwice",
                   kSettings + "version,8\n" + kLimit + kHeader + kBandLow + kBandIn + kBandHigh, 5, 1,
                   "version is set already on line 2"},
        TFaultCase{"MissingLimit", kSettings + kHeader + kBandLow + kBandIn + kBandHigh, 5, 1,
                   "the setting no-suggestion-inr-from is missing"},
        TFaultCase{"BadLimit",
                   kSettings + "no-suggestion-inr-from,five\n" + kHeader + kBandLow + kBandIn + kBandHigh, 5,
                   24, "an INR above 0"},
        TFaultCase{"BadChangePoint", "dose-change-shown,centre\n" + Valid(), 1, 19, "low, middle or high"},
        TFaultCase{"NoBandTable", kSettings + kLimit, 5, 1, "the band table is missing"}),
    [](const testing::TestParamInfo<TFaultCase>& info) { return std::string(info.param.Name); });

TEST(DosingRules, EveryFaultOfAWholeFileIsReportedInLineOrder) {
    // Four lines with one fault each, of different kinds: a word for a number, no source, a number
    // with a letter behind it, and a setting after the table has begun. Reading has to go on after
    // a fault to find them all.
    const TRuleSetParse parse = ParseDosingRules(kSettings + kLimit + kHeader +
                                                 "2.0-3.0,,<2.0,five,10,,14,test\n"    // line 7
                                                 "2.0-3.0,>=2.0,<=3.0,0,0,,14,\n"      // line 8
                                                 "2.0-3.0,>3.0,<5.0,-10,-5,,7x,test\n" // line 9
                                                 "quarter-tablets,yes\n");             // line 10: not a band
    EXPECT_FALSE(parse.Rules);
    // Exactly four: the faulty rows must not add messages about gaps or overlaps between bands.
    ASSERT_EQ(parse.Faults.size(), 4u);
    EXPECT_EQ(parse.Faults[0].Line, 7);
    EXPECT_EQ(parse.Faults[1].Line, 8);
    EXPECT_EQ(parse.Faults[2].Line, 9);
    EXPECT_EQ(parse.Faults[3].Line, 10);
    // FaultText puts the place before the message. Column 15 is change-min, after the goal (8
    // characters with its comma), the empty inr-from (1) and the inr-to (5).
    EXPECT_EQ(FaultText(parse.Faults[0]), "line 7, column 15: change-min: \"five\" is not a number");
}

TEST(DosingRules, ColumnsCountCharactersNotBytes) {
    // The em dash is three bytes; the faulty field after it stands at character 26.
    const TRuleSetParse parse =
        ParseDosingRules(kSettings + kLimit +
                         "source,goal,inr-from,inr-to,change-min,change-max,instruction,next-test-days\n"
                         "a — b,2.0-3.0,,<5.0,0,0,,x\n");
    ASSERT_EQ(parse.Faults.size(), 1u);
    EXPECT_EQ(parse.Faults[0].Line, 7);
    // Five characters and a comma for the source, then 8, 1, 5, 2, 2 and 1 for the fields up to
    // next-test-days, make 25 before it. Counted in bytes the column would be 28.
    EXPECT_EQ(parse.Faults[0].Column, 26);
}

TEST(DosingRules, AnUnreadableFileIsAFault) {
    // A failed read comes back as a fault in the same result, so a caller can handle it like a
    // faulty text.
    const TRuleSetParse parse = ReadDosingRulesFile("/nonexistent/rules.csv");
    EXPECT_FALSE(parse.Rules);
    ASSERT_EQ(parse.Faults.size(), 1u);
    EXPECT_NE(parse.Faults[0].Message.find("cannot be read"), std::string::npos);
}

} // namespace
