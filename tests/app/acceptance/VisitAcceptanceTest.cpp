// The visit typed with the keyboard in the real window on a real X server (run under xvfb-run),
// against the server with its demo data: the dosing grid, the warnings, the next draw, the
// indication looked up through "Other", and what "&Save/Exit" and an edited entry leave on file
// for the next start.
#include "KeyboardStartupFixture.h"

#include "app/flowsheet/FlowsheetPage.h"
#include "app/pages/EnterInfoPage.h"
#include "app/pages/ExitPage.h"
#include "app/pages/PreferencesPage.h"
#include "base/Clock.h"
#include "encounter/TfrmVQELex.h"
#include "foundation/controls/KDComboBox.h"
#include "foundation/remote/RemoteCall.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <algorithm>

namespace {

using namespace Qt::StringLiterals;

// Drives the real window through typed fields, pressed buttons and scripted answers, then reads
// results from the widgets, the run's state and the reopened record. The tests open the window and
// select the page they need, and a scope that provokes a message box declares its own script
// first. Tests about filed data go on through a restart that rebuilds the window, so what they
// then read has come back from the server. Widget pointers taken before such a restart must not be
// used after it.
class VisitAcceptanceTest : public TKeyboardStartupFixture {
protected:
    // Ends the run as the program's end does and starts it again for the same patient.
    bool Restart() {
        // After "&Save/Exit" the window may already be closed, so it is closed here just if still
        // showing.
        if (Window && Window->isVisible())
            Window->close();
        // The order matters: dialog and window are gone before the remote call layer is reset, and
        // Open then starts on a fresh layer.
        BridgeDialog.reset();
        Window.reset();
        ResetRemoteCallLayer();
        return Open();
    }
    QString Text(const char* name) const { return Find<QLineEdit>(name)->text(); }
};

TEST_F(VisitAcceptanceTest, TheDosingGridTypedAtStrengthFiveWithItsWarnings) {
    TScriptedMessageBoxes quiet;
    ASSERT_TRUE(Open());
    Window->pcMain()->setCurrentWidget(Window->EnterInfo());
    Window->EnterInfo()->SelectSubPage(TInfoSubPage::NewEntry);

    // The strength typed into its list and left with Tab.
    TKDComboBox* strength = Find<TKDComboBox>("cboPS");
    Type(strength->EditBox(), u"5"_s);
    QTest::keyClick(strength->EditBox(), Qt::Key_Tab);
    // The milligram figures below depend on this strength, so the test waits for it to reach the
    // run before touching the grid. 5.0 is exact in a float, which makes the plain comparison
    // sound.
    EXPECT_TRUE(QTest::qWaitFor([this] { return Window->Run().PillStrength == 5.0f; }));

    Press(Find<QPushButton>("btnDD"));
    ASSERT_TRUE(Find<QLineEdit>("edtCTSun")->isEnabled());
    // One tablet on each day gives a known base of 7 tablets, or 35 mg, from which the later
    // totals can be worked out.
    for (const char* day :
         {"edtCTSun", "edtCTMon", "edtCTTue", "edtCTWed", "edtCTThu", "edtCTFri", "edtCTSat"})
        Type(day, u"1"_s);
    Type("edtCTSun", u"1.5"_s);
    QTest::keyClick(Find<QLineEdit>("edtCTSun"), Qt::Key_Tab);
    // 1.5 tablets of 5 mg make 7.5 mg; the week is 6 + 1.5 = 7.5 tablets, or 37.5 mg.
    EXPECT_EQ(Text("edtCMSun"), u"7.5"_s);
    EXPECT_EQ(Text("edtTotT"), u"7.5"_s);
    EXPECT_EQ(Text("edtTotM"), u"37.5"_s);

    {
        // A quarter tablet warns once while the field is being typed into.
        TScriptedMessageBoxes boxes;
        boxes.Expect(u"Unreliable Partial Tablet"_s, mbOK);
        Type("edtCTMon", u"0.25"_s);
        // Checked before Tab, so the warning must have come during typing; the count of one after
        // Tab shows that leaving the field does not repeat it.
        EXPECT_EQ(boxes.Pending(), 0);
        QTest::keyClick(Find<QLineEdit>("edtCTMon"), Qt::Key_Tab);
        EXPECT_EQ(boxes.Shown().size(), 1);
        EXPECT_TRUE(QTest::qWaitFor([this] { return Text("edtCTMon") == u"0.25"_s; }));
        EXPECT_EQ(Text("edtCMMon"), u"1.25"_s);
        // Monday falls from 1 to 0.25 tablet, so the week goes from 7.5 to 6.75 tablets and from
        // 37.5 to 33.75 mg.
        EXPECT_EQ(Text("edtTotT"), u"6.75"_s);
        EXPECT_EQ(Text("edtTotM"), u"33.75"_s);
    }
    {
        // More than 30 mg a day warns once, and the typed dose stays.
        TScriptedMessageBoxes boxes;
        boxes.Expect(u"Excessive Dosage Entered"_s, mbOK, u"Dosage exceeds daily maximum of 30 mg."_s);
        // Typed on the milligram side this time, so the tablets are the derived value: 31 / 5 =
        // 6.20. Thursday's 5 mg becomes 31 mg, and the week 33.75 - 5 + 31 = 59.75 mg.
        Type("edtCMThu", u"31"_s);
        EXPECT_EQ(boxes.Pending(), 0);
        EXPECT_EQ(boxes.Shown().size(), 1);
        EXPECT_EQ(Text("edtCMThu"), u"31"_s);
        EXPECT_EQ(Text("edtCTThu"), u"6.20"_s);
        EXPECT_EQ(Text("edtTotM"), u"59.75"_s);
    }
}

TEST_F(VisitAcceptanceTest, ASaturdayNextDrawAnsweredNoMovesToMonday) {
    // A Wednesday, with no no-draw days, so the Monday after the Saturday is open.
    PinClock(QDateTime(QDate(2026, 12, 16), QTime(10, 0)));
    // The destructor unpins the clock even when a failed ASSERT leaves the test early; otherwise
    // later tests would run on the pinned date.
    struct TUnpin {
        ~TUnpin() { UnpinClock(); }
    } unpin;
    // Must be stored before Open, so that the visit starts with this date on file.
    Sql("UPDATE record_tops SET next_draw = '2026-12-23' WHERE patient_id = 100");
    TScriptedMessageBoxes quiet;
    ASSERT_TRUE(Open());
    ASSERT_TRUE(Window->Run().NoDrawDays.isEmpty());
    Window->pcMain()->setCurrentWidget(Window->ExitPage());
    QDateEdit* next = Find<QDateEdit>("dtpNextApp");
    Enter(next);
    const QDate saturday(2026, 12, 26);
    // The date typed over the whole picker, as MM/dd/yyyy.
    QTest::keyClick(next, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(next, saturday.toString(u"MM/dd/yyyy"_s));
    ASSERT_EQ(next->date(), saturday);
    {
        TScriptedMessageBoxes boxes;
        // The question is expected on leaving the picker, not while typing. The loop ends once
        // focus has gone, and its limit of four Tabs keeps it from running on if focus never
        // leaves.
        boxes.Expect(u"Saturday Draw Date"_s, mbNo, u"You've selected a Saturday."_s);
        // Tab steps through the picker's month, day and year before it leaves the picker.
        for (int section = 0; section < 4 && next->hasFocus(); ++section)
            QTest::keyClick(next, Qt::Key_Tab);
        EXPECT_TRUE(QTest::qWaitFor([&boxes] { return boxes.Pending() == 0; }));
    }
    // Answering No moves Saturday the 26th two days on, to Monday the 28th.
    EXPECT_EQ(next->date(), QDate(2026, 12, 28));
    EXPECT_EQ(next->date().dayOfWeek(), Qt::Monday);
}

TEST_F(VisitAcceptanceTest, AnIndicationLookedUpThroughOtherJoinsTheListInItsPlace) {
    TScriptedMessageBoxes quiet;
    ASSERT_TRUE(Open());
    TKDComboBox* indication = Find<TKDComboBox>("cbxIndic");
    const qsizetype before = indication->Items().size();
    // Set up before the key that opens the dialog, because the dialog has to be answered while it
    // is up.
    auto driver = DriveNextModal<TfrmVQELex>(u"frmVQELex"_s, [](TfrmVQELex* dialog) {
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        auto* search = dialog->findChild<QLineEdit*>(u"txtSearch"_s);
        QTest::keyClicks(search, u"Cardiomyopathy, unspecified"_s);
        QTest::keyClick(dialog->findChild<QPushButton*>(u"cmdSearch"_s), Qt::Key_Space);
        QTest::keyClick(dialog->findChild<QPushButton*>(u"cmdOK"_s), Qt::Key_Space);
    });
    Enter(indication->EditBox());
    QTest::keyClick(indication->EditBox(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(indication->EditBox(), Qt::Key_O, Qt::ShiftModifier); // completes to "Other"
    EXPECT_TRUE(QTest::qWaitFor([&driver] { return driver->Done(); }));

    const QStringList items = indication->Items();
    ASSERT_EQ(items.size(), before + 1);
    // An item holds name and code joined by a caret; the comparisons below use the part before it,
    // and the code part must appear in edtICD9.
    const qsizetype at = items.indexOf(u"Cardiomyopathy, unspecified^I42.9"_s);
    ASSERT_GE(at, 0) << items.join(u'|').toStdString();
    EXPECT_EQ(indication->ItemIndex(), at);
    // Its alphabetical place among the others; "Other" stays last.
    ASSERT_GT(at, 0);
    EXPECT_LE(
        items.at(at - 1).section(u'^', 0, 0).compare(u"Cardiomyopathy, unspecified"_s, Qt::CaseInsensitive),
        0);
    EXPECT_GE(
        items.at(at + 1).section(u'^', 0, 0).compare(u"Cardiomyopathy, unspecified"_s, Qt::CaseInsensitive),
        0);
    EXPECT_TRUE(items.last().startsWith(u"Other"_s));
    EXPECT_EQ(Text("edtICD9"), u"I42.9"_s);
}

TEST_F(VisitAcceptanceTest, PreferencesSavedWithSaveExitComeBackAtTheNextStart) {
    TScriptedMessageBoxes quiet;
    ASSERT_TRUE(Open());
    Window->pcMain()->setCurrentWidget(Window->Preferences());
    QCheckBox* amMeds = Find<QCheckBox>("ckbAMMeds");
    const bool amMedsBefore = amMeds->isChecked();
    // Compared with the state found at the start, so the test holds whichever way the box was set
    // on file.
    Press(amMeds);
    EXPECT_NE(amMeds->isChecked(), amMedsBefore);
    auto* special = Find<QPlainTextEdit>("memSpecial");
    Enter(special);
    QTest::keyClick(special, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(special, u"Call daughter first"_s);
    Type("edtDuration", u"lifelong"_s);
    {
        TScriptedMessageBoxes boxes;
        boxes.Expect(u"Update Preferences & Exit"_s, mbYes, u"No flow sheet entry"_s);
        Press(Find<QPushButton>("btnSaveExit"));
        EXPECT_EQ(boxes.Pending(), 0);
    }
    // The program's end is counted rather than carried out, which lets the test go on to a second
    // start.
    EXPECT_EQ(Terminations, 1);

    ASSERT_TRUE(Restart());
    Window->pcMain()->setCurrentWidget(Window->Preferences());
    EXPECT_NE(Find<QCheckBox>("ckbAMMeds")->isChecked(), amMedsBefore);
    EXPECT_EQ(Find<QPlainTextEdit>("memSpecial")->toPlainText(), u"Call daughter first"_s);
    EXPECT_EQ(Text("edtDuration"), u"lifelong"_s);
}

TEST_F(VisitAcceptanceTest, AnEditedEntryShowsItsNewValuesAndItsAuditLineAtTheNextStart) {
    TScriptedMessageBoxes quiet;
    ASSERT_TRUE(Open());
    ASSERT_FALSE(Window->Flowsheet()->Record().Entries.isEmpty());
    Window->pcMain()->setCurrentWidget(Window->Flowsheet()->parentWidget());
    {
        // No row has been selected yet, so the button must answer with this prompt.
        TScriptedMessageBoxes boxes;
        boxes.Expect(u"Select Row"_s, mbOK, u"Select row to edit"_s);
        Press(Find<QPushButton>("btnEdit"));
    }
    auto* table = Find<QTableWidget>("sgFlow");
    // Making a cell current is what brings up the edit group; column 1 holds the INR.
    table->setCurrentCell(0, 1);
    ASSERT_FALSE(Find<QGroupBox>("gbxEdit")->isHidden());
    Type("edtEditInr", u"2.8"_s);
    {
        TScriptedMessageBoxes boxes;
        boxes.Expect(u"Apply Changes"_s, mbYes, u"This will change the file NOW."_s);
        Press(Find<QPushButton>("btnEditOK"));
        EXPECT_EQ(boxes.Pending(), 0);
    }
    EXPECT_EQ(table->item(0, 1)->text(), u"2.8"_s);

    ASSERT_TRUE(Restart());
    // Looked up again because the earlier table went with the old window.
    EXPECT_EQ(Find<QTableWidget>("sgFlow")->item(0, 1)->text(), u"2.8"_s);
    const TFlowsheetEntry& edited = Window->Flowsheet()->Record().Entries.at(0);
    EXPECT_EQ(edited.Inr(), u"2.8"_s);
    // An entry without comments gives an empty list, so the check below fails cleanly instead of
    // reading an absent value.
    const QStringList comments = edited.Comments.value_or(QStringList());
    EXPECT_TRUE(std::any_of(comments.begin(), comments.end(), [](const QString& line) {
        return line.startsWith(u"Edited by: "_s);
    })) << comments.join(u'|').toStdString();
}

} // namespace
