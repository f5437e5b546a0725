// The INR goal, the indication looked up through "Other" and the reminder, in the real window
// against the in-process server.
#include "StartupHarness.h"

#include "app/flowsheet/FlowsheetPage.h"
#include "app/pages/DemographicsPage.h"
#include "app/pages/HeaderPanel.h"
#include "base/Clock.h"
#include "encounter/TfrmVQELex.h"
#include "foundation/controls/KDComboBox.h"
#include "foundation/remote/RemoteCall.h"

#include <QChart>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Works the goal list, the diagnosis lookup and the reminder as a user would, with the real window
// talking to a server in the same process. Focus matters throughout: typing into the diagnosis box
// opens the lookup, and leaving the goal list raises its check, so the tests wait for focus before
// they go on. Modal dialogs and message boxes are prepared before the action that opens them. The
// reminder test spans two program starts with the clock moved in between.
class GoalIndicationTest : public TStartupFixture {
protected:
    void Open() {
        ASSERT_TRUE(StartPatient(QStringLiteral("100")));
        ShowAndActivate();
    }
};

TEST_F(GoalIndicationTest, ADiagnosisLookedUpThroughOtherJoinsTheListInItsPlace) {
    TScriptedMessageBoxes boxes;
    Open();
    TKDComboBox* indication = Find<TKDComboBox>("cbxIndic");
    // "Other" has to be last beforehand, since the test later expects the new item to be placed in
    // front of it.
    ASSERT_TRUE(indication->Items().last().startsWith(QStringLiteral("Other")));
    const qsizetype before = indication->Items().size();

    // Armed before the key press, because the dialog runs modally and would otherwise have nobody
    // to operate it.
    auto driver = DriveNextModal<TfrmVQELex>(QStringLiteral("frmVQELex"), [](TfrmVQELex* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Lookup Diagnosis"));
        auto* search = dialog->findChild<QLineEdit*>(QStringLiteral("txtSearch"));
        QTest::keyClicks(search, QStringLiteral("Cardiomyopathy, unspecified"));
        dialog->findChild<QPushButton*>(QStringLiteral("cmdSearch"))->click();
        dialog->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    });
    indication->EditBox()->setFocus();
    // Focus arrives through the event loop, so it has to be waited for before keys are sent.
    EXPECT_TRUE(QTest::qWaitFor([indication] { return indication->EditBox()->hasFocus(); }));
    // "O" completes to "Other", the one item that starts with it.
    indication->EditBox()->selectAll();
    // The existing text is selected, so the letter replaces it and completion starts from "O"
    // alone.
    QTest::keyClick(indication->EditBox(), Qt::Key_O, Qt::ShiftModifier);
    EXPECT_TRUE(QTest::qWaitFor([&driver] { return driver->Done(); }));

    const QStringList items = indication->Items();
    ASSERT_EQ(items.size(), before + 1);
    // An item is the description and the code joined by "^"; the code half must also appear in the
    // code field, as checked at the end.
    const qsizetype at = items.indexOf(QStringLiteral("Cardiomyopathy, unspecified^I42.9"));
    ASSERT_GE(at, 0) << items.join(u'|').toStdString();
    EXPECT_EQ(indication->ItemIndex(), at);
    EXPECT_TRUE(items.last().startsWith(QStringLiteral("Other")));
    // Compares neighbours by description only, ignoring case. The bound i + 1 < size leaves out
    // the last item, because "Other" stands at the end regardless of the alphabet.
    for (qsizetype i = 1; i + 1 < items.size(); ++i)
        EXPECT_LE(
            items.at(i - 1).section(u'^', 0, 0).compare(items.at(i).section(u'^', 0, 0), Qt::CaseInsensitive),
            0)
            << items.at(i - 1).toStdString() << " / " << items.at(i).toStdString();
    EXPECT_EQ(Find<QLineEdit>("edtICD9")->text(), QStringLiteral("I42.9"));
}

TEST_F(GoalIndicationTest, AnotherGoalRangeIsSwappedAsNumbersAndXLeavesOther) {
    TScriptedMessageBoxes boxes;
    Open();
    QComboBox* goal = Find<QComboBox>("cbxINRGoal");
    goal->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([goal] { return goal->hasFocus(); }));
    goal->setCurrentIndex(3); // "Other"
    // The range box and the contact box swap: showing one hides the other.
    auto* range = Find<QGroupBox>("gbxOtherGoal");
    EXPECT_FALSE(range->isHidden());
    EXPECT_TRUE(Find<QGroupBox>("gbxContact")->isHidden());
    // The trailing "x" must be refused by the key filter, leaving "3.0".
    QTest::keyClicks(Find<QLineEdit>("edtGoalMin"), QStringLiteral("3.0x"));
    QTest::keyClicks(Find<QLineEdit>("edtGoalMax"), QStringLiteral("2.0"));
    EXPECT_EQ(Find<QLineEdit>("edtGoalMin")->text(), QStringLiteral("3.0"));
    // The minimum is 3.0 and the maximum 2.0, so OK has to swap them to give "2.0-3.0".
    Find<QPushButton>("btnGoalOK")->click();
    EXPECT_EQ(goal->currentText(), QStringLiteral("2.0-3.0"));
    EXPECT_TRUE(range->isHidden());
    // The chart title follows the goal immediately.
    EXPECT_EQ(Window->Flowsheet()->Chart()->Title(), QStringLiteral("INR  (Goal: 2.0-3.0)"));

    // "X" keeps "Other": leaving the list then asks for a range.
    goal->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([goal] { return goal->hasFocus(); }));
    goal->setCurrentIndex(3);
    Find<QPushButton>("btnGoalX")->click();
    // Focus may land on the list itself or on a child widget inside it, so both count.
    EXPECT_TRUE(QTest::qWaitFor(
        [goal] { return goal->hasFocus() || goal->isAncestorOf(QApplication::focusWidget()); }));
    // Scripted before focus moves on, since leaving the list is what raises the message.
    boxes.Expect(QStringLiteral("INR Goal Range Required"), mbOK,
                 QStringLiteral("No specific INR Goal Range"));
    Find<QPushButton>("btnReminder")->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([&boxes] { return boxes.Pending() == 0; }));
}

TEST_F(GoalIndicationTest, AReminderSetWithExitNowIsAnnouncedWhenDue) {
    {
        // This scope ends the first script before the second start sets up its own.
        TScriptedMessageBoxes boxes;
        Open();
        Find<QPushButton>("btnReminder")->click();
        auto* date = Find<QDateEdit>("dtpReminder");
        EXPECT_EQ(date->date(), Today());
        Find<QPlainTextEdit>("memReminder")->setPlainText(QStringLiteral("Check CBC\nCall the lab"));
        // The date starts at today, which is not yet in the future, so pressing OK without
        // changing it must be refused.
        boxes.Expect(QStringLiteral("Future Dates Only"), mbOK,
                     QStringLiteral("Reminder date must be in the future"));
        Find<QPushButton>("btnReminderOK")->click();
        date->setDate(Today().addDays(1));
        // Both boxes come from the one click below: the confirmation first, then the question
        // whose Yes closes the window.
        boxes.Expect(QStringLiteral("Reminder Complete"), mbOK);
        boxes.Expect(QStringLiteral("Exit Now?"), mbYes, QStringLiteral("EXIT the program"));
        Find<QPushButton>("btnReminderOK")->click();
        EXPECT_EQ(boxes.Pending(), 0);
    }
    EXPECT_TRUE(CallOrder().contains(QStringLiteral("KDTV2 REMIND")));
    EXPECT_EQ(CallOrder().last(), QStringLiteral("KDTV1 UNLOCK")); // the window closed as it always does
    EXPECT_FALSE(Window->isVisible());

    // Two days later the next start announces it.
    PinClock(QDateTime(Today().addDays(2), QTime(9, 0)));
    // The destructor releases the clock even if an ASSERT leaves the test early, so later tests
    // don't run with the pinned date.
    struct TUnpin {
        ~TUnpin() { UnpinClock(); }
    } unpin;
    BridgeDialog.reset();
    Window.reset();
    ResetRemoteCallLayer();
    TScriptedMessageBoxes boxes;
    // The line break typed into the memo has become a space in the announcement.
    boxes.Expect(QStringLiteral("Reminder"), mbOK, QStringLiteral("Check CBC Call the lab"));
    ASSERT_TRUE(StartPatient(QStringLiteral("100")));
    ShowAndActivate();
    EXPECT_TRUE(QTest::qWaitFor([&boxes] { return boxes.Pending() == 0; }));
    EXPECT_EQ(Find<QPushButton>("btnReminder")->text(), QStringLiteral("View &Reminder"));
}

} // namespace
