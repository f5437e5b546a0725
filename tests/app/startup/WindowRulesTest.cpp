// The window's own display rules, worked out without a window.
#include "app/logic/GoalFigures.h"

#include <gtest/gtest.h>

using namespace app;

TEST(GoalFigures, NothingCountedShowsNoneNotZeroPercent) {
    struct Case {
        const char* Reply;
        const char* Percent;
        const char* PercentCount;
        const char* Rate;
        const char* RateCount;
    } cases[] = {
        {"83^12", "83%", "of 12 INR values:", "83%", "of 12 visits:"},
        {"0^0", "None", "", "0%", "of 0 visits:"},
        {"^0", "None", "", "None", ""},
        {"^", "None", "", "None", ""},
        {"", "None", "", "None", ""},
        // A real "never in range" is still shown as such.
        {"0^5", "0%", "of 5 INR values:", "0%", "of 5 visits:"},
    };
    for (const Case& c : cases) {
        const QString reply = QString::fromLatin1(c.Reply);
        const TFigureText percent = PercentInGoalText(reply);
        EXPECT_EQ(percent.Figure.toStdString(), c.Percent) << c.Reply;
        EXPECT_EQ(percent.Count.toStdString(), c.PercentCount) << c.Reply;
        const TFigureText rate = ShowRateText(reply);
        EXPECT_EQ(rate.Figure.toStdString(), c.Rate) << c.Reply;
        EXPECT_EQ(rate.Count.toStdString(), c.RateCount) << c.Reply;
    }
}
