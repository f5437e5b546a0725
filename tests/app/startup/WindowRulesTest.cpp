// The window's own display rules, worked out without a window.
#include "app/logic/AccessKeys.h"
#include "app/logic/GoalFigures.h"
#include "app/pages/PageKit.h"

#include <gtest/gtest.h>

using namespace app;

// Each reply holds two pieces parted by a caret, and both functions read the same reply but treat
// an empty count differently. For "0^0" the percentage shows None with no count text, while the
// rate still shows 0% of 0 visits. The rate gives way to None only when the first piece is empty,
// as in "^0".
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
    // The reply is the label of every expectation, so a failure names its row. The figures are
    // compared as std::string because googletest prints those readably.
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

// An access key comes back in lower case whatever the caption's case. A doubled ampersand is a
// literal one and marks no letter, so "Salt && &Pepper" gives p. A caption whose ampersand has
// nothing after it gives a null QChar.
TEST(AccessKeys, MenuFirstThenSharedLettersInTurn) {
    EXPECT_EQ(AccessKeyOf(QStringLiteral("Completed &Visit")), QChar(u'v'));
    EXPECT_EQ(AccessKeyOf(QStringLiteral("Salt && &Pepper")), QChar(u'p'));
    EXPECT_TRUE(AccessKeyOf(QStringLiteral("A && B")).isNull());
    EXPECT_TRUE(AccessKeyOf(QStringLiteral("End&")).isNull());

    // The order matters here: the expected Index of an OpenMenu row is a position in this list, so
    // the View menu is 2 and Edit is 1.
    const QStringList menus = {QStringLiteral("&File"), QStringLiteral("&Edit"), QStringLiteral("&View"),
                               QStringLiteral("&Help")};
    // The list stands for the Tab order. The letter i is shared by positions 1 and 3, s belongs to
    // one control alone, and v and e also belong to menus, which win over the controls.
    const QStringList controls = {QStringLiteral("Completed &Visit"), QStringLiteral("Order Local &INR draw"),
                                  QStringLiteral("&simple"), QStringLiteral("&Item"),
                                  QStringLiteral("&Edit")};
    // Focused is a position in the controls list, with -1 for no focus there. With position 3
    // focused, i finds nothing further on and wraps round to 1; with 2 focused, which has another
    // letter, it goes on to 3.
    struct Case {
        char16_t Key;
        int Focused;
        TAccessKeyAction Action;
        int Index;
    } cases[] = {
        {u'v', -1, TAccessKeyAction::OpenMenu, 2},  // the menu before "Completed &Visit"
        {u'E', 4, TAccessKeyAction::OpenMenu, 1},   // upper case is the same letter
        {u's', -1, TAccessKeyAction::PassOn, -1},   // one control: its own key
        {u'z', -1, TAccessKeyAction::PassOn, -1},   // nobody's
        {u'i', -1, TAccessKeyAction::FocusNext, 1}, // shared: the first in Tab order
        {u'i', 1, TAccessKeyAction::FocusNext, 3},  // then the next
        {u'i', 3, TAccessKeyAction::FocusNext, 1},  // and round again
        {u'i', 2, TAccessKeyAction::FocusNext, 3},  // after the focused control, whatever it is
    };
    for (const Case& c : cases) {
        const TAccessKeyChoice choice = ChooseAccessKeyTarget(QChar(c.Key), menus, controls, c.Focused);
        EXPECT_EQ(choice.Action, c.Action) << char(c.Key) << " " << c.Focused;
        // A choice that passes the key on has no target, so its Index is left unchecked and the -1
        // in those rows is only a filler.
        if (c.Action != TAccessKeyAction::PassOn) {
            EXPECT_EQ(choice.Index, c.Index) << char(c.Key) << " " << c.Focused;
        }
    }
}

// A two-digit year such as 26 is shown as 2026, and a time after the @ is dropped. Text that is no
// date, the empty one included, comes back unchanged rather than blanked or replaced.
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
