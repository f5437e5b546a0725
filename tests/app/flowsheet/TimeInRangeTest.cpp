// Time in therapeutic range and the poor-control flag from the flowsheet the client holds, and
// their display beside percent in goal and in the header.
#include "app/flowsheet/TimeInRange.h"
#include "app/flowsheet/FlowsheetPage.h"
#include "app/pages/HeaderPanel.h"

#include "FlowsheetReplies.h"
#include "gui/GuiHarness.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono;

namespace {

const QDate kToday(2026, 12, 21);
const QDateTime kNow(kToday, QTime(9, 0));

struct TGoalEntry {
    int DaysAgo;
    QString Inr;
    QString Goal; // piece 14, empty when the visit recorded none
    QString Location = u"KWMC||"_s;
};

// Entries in the order given (their ids), each with the goal recorded with it as piece 14.
QStringList Flowsheet(const std::vector<TGoalEntry>& entries) {
    QStringList reply;
    int id = 0;
    for (const TGoalEntry& e : entries) {
        TTestEntry entry;
        entry.Date = kToday.addDays(-e.DaysAgo);
        entry.Id = QString::number(++id);
        entry.Inr = e.Inr;
        entry.Location = e.Location;
        QStringList group = EntryGroup(entry);
        group[0] += u"^"_s + e.Goal;
        reply += group;
    }
    return reply;
}

quality::TDay DaysAgo(int n) {
    return sys_days(2026y / December / 21) - days(n);
}

TEST(FlowsheetReadings, DateOrderGoalInForceOutsideLabsAndBounds) {
    const TFlowsheetRecord record =
        ParseFlowsheetReply(Flowsheet({{28, u"2.5"_s, u"2.0-3.0"_s},
                                       {42, u"1.8"_s, u""_s},     // entered late, dated earlier
                                       {14, u""_s, u"2.5-3.5"_s}, // a goal set at a visit without an INR
                                       {7, u">8"_s, u""_s, u"QUEST LAB|555-0100|"_s}, // outside laboratory
                                       {3, u"999"_s, u""_s},                          // no result
                                       {0, u"<1.5"_s, u""_s}}),
                            kNow);
    const auto readings = FlowsheetReadings(record, u"1.5-2.5"_s);
    ASSERT_EQ(readings.size(), 4u);
    // Day 42 comes first and, before any recorded goal, is judged by the record's.
    EXPECT_EQ(readings[0].Day, DaysAgo(42));
    EXPECT_EQ(readings[0].Inr, 1.8);
    ASSERT_TRUE(readings[0].Goal);
    EXPECT_EQ(readings[0].Goal->Low, 1.5);
    EXPECT_EQ(readings[1].Day, DaysAgo(28));
    EXPECT_EQ(readings[1].Goal->Low, 2.0);
    // The goal set 14 days ago holds for the later results.
    EXPECT_EQ(readings[2].Day, DaysAgo(7));
    EXPECT_EQ(readings[2].Inr, 8.0);
    EXPECT_EQ(readings[2].Goal->Low, 2.5);
    EXPECT_EQ(readings[3].Inr, 1.5);
    EXPECT_EQ(readings[3].Goal->High, 3.5);
}

TEST(AssessFlowsheetControl, GoalSetAtAVisitWithoutAnInrHoldsFromThatDay) {
    // 3.2 at 40 days ago and today; 2.5-3.5 set at a visit without an INR 10 days ago. The 30
    // days before it are out of 2.0-3.0, the 10 from it on in: 25 %. Were the new goal taken
    // only from the next result, no day would be in.
    const TFlowsheetRecord record = ParseFlowsheetReply(
        Flowsheet({{40, u"3.2"_s, u"2.0-3.0"_s}, {10, u""_s, u"2.5-3.5"_s}, {0, u"3.2"_s, u""_s}}), kNow);
    const auto assessment = AssessFlowsheetControl(record, u"2.0-3.0"_s, kToday);
    EXPECT_EQ(assessment.Ttr.DaysCounted, 40);
    EXPECT_EQ(assessment.Ttr.DaysInRange, 10);
}

TEST(AssessFlowsheetControl, TextsOfTheFigureAndTheFlag) {
    // 1.8 throughout, the middle result from an outside laboratory: no day in 2.0-3.0.
    const TFlowsheetRecord low =
        ParseFlowsheetReply(Flowsheet({{56, u"1.8"_s, u"2.0-3.0"_s},
                                       {28, u"1.8"_s, u""_s, u"QUEST LAB|555-0100|"_s},
                                       {0, u"1.8"_s, u""_s}}),
                            kNow);
    const auto poor = AssessFlowsheetControl(low, u"2.0-3.0"_s, kToday);
    EXPECT_EQ(poor.Ttr.DaysCounted, 56);
    EXPECT_EQ(TimeInRangeText(poor), u"TTR (Rosendaal), last 6 months: 0 %"_s);
    EXPECT_EQ(PoorControlText(poor), u"Poor control: TTR below 65 %"_s);

    // 1.5 to 2.5 over 10 days: 1.5 1.6 .. 1.9 out, 2.0 .. 2.4 in; then 20 days at 2.5: 25 of
    // 30 days, 83.3 %, shown as 83 %.
    const TFlowsheetRecord mixed = ParseFlowsheetReply(
        Flowsheet({{30, u"1.5"_s, u""_s}, {20, u"2.5"_s, u""_s}, {0, u"2.5"_s, u""_s}}), kNow);
    const auto fair = AssessFlowsheetControl(mixed, u"2.0-3.0"_s, kToday);
    EXPECT_EQ(TimeInRangeText(fair), u"TTR (Rosendaal), last 6 months: 83 %"_s);
    EXPECT_EQ(PoorControlText(fair), QString());

    const auto none = AssessFlowsheetControl(TFlowsheetRecord{}, u"2.0-3.0"_s, kToday);
    EXPECT_EQ(TimeInRangeText(none), u"TTR (Rosendaal), last 6 months: None"_s);
}

TEST(TimeInRangeDisplay, BesidePercentInGoalGreyedByAGoalChangeAndSpoken) {
    EnsureGuiApplication();
    TFlowsheetPage page;
    QStringList spoken;
    page.SetSpeech({[] { return true; }, [&](const QString& text) { spoken << text; }});
    page.LoadFlowsheet(Flowsheet({{28, u"2.5"_s, u"2.0-3.0"_s}, {0, u"2.5"_s, u""_s}}), kNow);
    page.LoadPercentInGoal(u"100^2"_s);
    auto* ttr = page.PercentInGoalBox()->findChild<QLabel*>(u"lblTTR"_s);
    ASSERT_NE(ttr, nullptr);
    const auto assessment = page.ShowControlQuality(u"2.0-3.0"_s, kToday);
    EXPECT_FALSE(assessment.PoorControl());
    EXPECT_EQ(ttr->text(), u"TTR (Rosendaal), last 6 months: 100 %"_s);
    EXPECT_TRUE(ttr->isEnabled());
    EXPECT_EQ(spoken, QStringList{ttr->text()});

    page.GreyOutGoalFigures();
    EXPECT_FALSE(ttr->isEnabled());
    EXPECT_FALSE(page.PercentInGoalBox()->findChild<QLabel*>(u"lblPercent"_s)->isEnabled());
    page.ShowControlQuality(u"2.0-3.0"_s, kToday);
    EXPECT_TRUE(ttr->isEnabled());
}

TEST(TimeInRangeDisplay, HeaderFlagNamesTheCriteriaAndHidesWithoutThem) {
    EnsureGuiApplication();
    THeaderPanel header;
    header.show();
    auto* flag = header.findChild<QLabel*>(u"lblPoorControl"_s);
    ASSERT_NE(flag, nullptr);
    EXPECT_FALSE(flag->isVisible());
    header.ShowPoorControl(u"Poor control: TTR below 65 %, INR of 8 or above"_s);
    EXPECT_TRUE(flag->isVisible());
    EXPECT_EQ(flag->text(), u"Poor control: TTR below 65 %, INR of 8 or above"_s);
    EXPECT_EQ(flag->accessibleName(), flag->text());
    header.GreyOutPoorControl();
    EXPECT_FALSE(flag->isEnabled());
    header.ShowPoorControl(QString());
    EXPECT_FALSE(flag->isVisible());
}

} // namespace
