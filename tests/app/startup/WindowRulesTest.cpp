// The window's own display rules, worked out without a window.
#include "app/logic/AccessKeys.h"
#include "app/logic/GoalFigures.h"
#include "app/logic/WindowFit.h"
#include "app/pages/PageKit.h"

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

TEST(AccessKeys, ControlsFirstThenTheMenuAndSharedLettersInTurn) {
    EXPECT_EQ(AccessKeyOf(QStringLiteral("Completed &Visit")), QChar(u'v'));
    EXPECT_EQ(AccessKeyOf(QStringLiteral("Salt && &Pepper")), QChar(u'p'));
    EXPECT_TRUE(AccessKeyOf(QStringLiteral("A && B")).isNull());
    EXPECT_TRUE(AccessKeyOf(QStringLiteral("End&")).isNull());

    const QStringList menus = {QStringLiteral("&File"), QStringLiteral("&Edit"), QStringLiteral("&View"),
                               QStringLiteral("&Help")};
    // 0 to 4 on the page; 5 and 6 in a group (an open note) inside it.
    const QStringList controls = {QStringLiteral("Completed &Visit"), QStringLiteral("Order Local &INR draw"),
                                  QStringLiteral("&simple"),          QStringLiteral("&Item"),
                                  QStringLiteral("&Complete visit"),  QStringLiteral("&Cancel"),
                                  QStringLiteral("&Sign Note")};
    const QList<QList<int>> none;
    const QList<QList<int>> inNote = {{5, 6}};
    struct Case {
        char16_t Key;
        int Focused;
        const QList<QList<int>>* Groups;
        TAccessKeyAction Action;
        int Index;
    } cases[] = {
        {u'v', -1, &none, TAccessKeyAction::Press, 0},      // "Completed &Visit" before the View menu
        {u'V', 2, &none, TAccessKeyAction::Press, 0},       // upper case is the same letter
        {u'e', 4, &none, TAccessKeyAction::OpenMenu, 1},    // no control has it: the Edit menu
        {u'h', -1, &none, TAccessKeyAction::OpenMenu, 3},   //
        {u'z', -1, &none, TAccessKeyAction::PassOn, -1},    // nobody's
        {u'i', -1, &none, TAccessKeyAction::FocusNext, 1},  // shared: the first in Tab order
        {u'i', 1, &none, TAccessKeyAction::FocusNext, 3},   // then the next
        {u'i', 3, &none, TAccessKeyAction::FocusNext, 1},   // and round again
        {u'i', 2, &none, TAccessKeyAction::FocusNext, 3},   // after the focused control, whatever it is
        {u'c', -1, &none, TAccessKeyAction::FocusNext, 4},  // outside the note: shared
        {u'c', 6, &inNote, TAccessKeyAction::Press, 5},     // inside it: the note's own "&Cancel"
        {u's', 5, &inNote, TAccessKeyAction::Press, 6},     // and "&Sign Note", not "&simple"
        {u'i', 5, &inNote, TAccessKeyAction::FocusNext, 1}, // a letter the note lacks is the page's
        {u'f', 5, &inNote, TAccessKeyAction::OpenMenu, 0},  // or the menu's
    };
    for (const Case& c : cases) {
        const TAccessKeyChoice choice =
            ChooseAccessKeyTarget(QChar(c.Key), menus, controls, c.Focused, *c.Groups);
        EXPECT_EQ(choice.Action, c.Action) << char(c.Key) << " " << c.Focused;
        if (c.Action != TAccessKeyAction::PassOn) {
            EXPECT_EQ(choice.Index, c.Index) << char(c.Key) << " " << c.Focused;
        }
    }
}

TEST(WindowFit, TheWindowAndItsFrameStayOnTheWorkArea) {
    const QMargins frame(1, 23, 1, 1);
    const QRect screen(0, 0, 1024, 768);
    const QRect belowPanel(0, 30, 1024, 738); // a panel along the top
    struct Case {
        QSize Preferred;
        QPoint At;
        QMargins Frame;
        QRect Area;
        QRect Expected;
        const char* What;
    } cases[] = {
        {{1100, 760},
         {1, 23},
         frame,
         screen,
         {1, 23, 1022, 744},
         "too large: as large as the frame leaves room for"},
        {{1100, 760}, {1, 53}, frame, belowPanel, {1, 53, 1022, 714}, "a panel takes height"},
        {{1100, 760}, {300, 200}, frame, screen, {1, 23, 1022, 744}, "placed off the area: moved back"},
        {{800, 600}, {100, 100}, frame, screen, {100, 100, 800, 600}, "fits: left where it is"},
        {{800, 600},
         {500, 300},
         frame,
         screen,
         {223, 167, 800, 600},
         "sticking out right and down: moved in"},
        {{800, 600}, {0, 0}, frame, screen, {1, 23, 800, 600}, "title bar above the area: moved down"},
        {{1100, 760}, {0, 0}, QMargins(), QRect(0, 0, 1920, 1080), {0, 0, 1100, 760}, "a large screen"},
    };
    for (const Case& c : cases) {
        const QRect fitted = FittedClientRect(c.Preferred, c.At, c.Frame, c.Area);
        EXPECT_EQ(fitted, c.Expected) << c.What;
        EXPECT_TRUE(c.Area.contains(fitted.marginsAdded(c.Frame))) << c.What;
    }
}

TEST(DisplayDates, EveryShownDateHasFourYearDigits) {
    struct Case {
        const char* Text;
        const char* Shown;
    } cases[] = {
        {"12/21/26", "12/21/2026"},
        // The tests' workstation writes month/day/year without leading zeros.
        {"12/07/2026", "12/7/2026"},
        {"1/5/2026", "1/5/2026"},
        {"12/21/26@14:05", "12/21/2026"},
        {"", ""},
        {"not a date", "not a date"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FourDigitYearDate(QString::fromLatin1(c.Text)).toStdString(), c.Shown) << c.Text;
}
