// Whole start-ups of the demo patients in the real window, as a clinician meets them: what
// each page shows afterwards, and a picture of every page for the reviewers.
#include "StartupHarness.h"

#include "app/flowsheet/FlowsheetPage.h"
#include "app/pages/DemographicsPage.h"
#include "app/pages/EnterInfoPage.h"
#include "app/pages/ExitPage.h"
#include "app/pages/HeaderPanel.h"
#include "app/pages/PageKit.h"
#include "app/pages/PreferencesPage.h"
#include "base/DateTexts.h"
#include "base/MessageBox.h"
#include "broker/SharedBroker.h"
#include "broker/Telvar.h"
#include "foundation/controls/KDComboBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

namespace {

// Reads a label found by object name and gives an empty string for a null pointer, so a label that
// was renamed or removed fails the comparison instead of crashing the test. An expectation that a
// text is empty would therefore also pass for a missing label; check such a label's pointer first.
QString Text(const QLabel* label) {
    return label ? label->text() : QString();
}

} // namespace

// StartPatient loads the record, and ShowAndActivate then runs the activation, which fills the new
// entry. Checks on that entry are valid only after both. No box is scripted, as this patient
// should start without a question.
TEST_F(TStartupFixture, EnrolledPatientOpensFilledWithoutAWarning) {
    TScriptedMessageBoxes boxes;
    ASSERT_TRUE(StartPatient(QStringLiteral("100")));
    ShowAndActivate();
    // Lets events already queued by the activation run before the widgets are read.
    QTest::qWait(0);

    EXPECT_EQ(Window->windowTitle(), QStringLiteral("Tavrel"));
    // The trailing space is part of the label's text, so it must stay in the expected string.
    EXPECT_EQ(Text(Find<QLabel>("lblPtName")), QStringLiteral("DOE,JOHN Q "));
    EXPECT_EQ(Text(Find<QLabel>("lblSSN")), QStringLiteral("123-45-6789"));
    EXPECT_FALSE(Text(Find<QLabel>("lblLastINR")).isEmpty());
    EXPECT_FALSE(Text(Find<QLabel>("lblLastINRDate")).isEmpty());
    EXPECT_EQ(Find<QComboBox>("cbxINRGoal")->currentText(), QStringLiteral("2.0-3.0"));
    EXPECT_FALSE(Find<TKDComboBox>("cbxSite")->Text().isEmpty());
    EXPECT_FALSE(Find<TKDComboBox>("cbxIndic")->Text().isEmpty());
    // The server's "DOE,JOHN Q" is turned round for the letter: title, given names, then family
    // name.
    EXPECT_EQ(Window->Run().LetterAddressee, QStringLiteral("Mr. JOHN Q DOE"));

    EXPECT_FALSE(Text(Find<QLabel>("lblStreet1")).trimmed().isEmpty());
    EXPECT_TRUE(Text(Find<QLabel>("lblHomePhone")).startsWith(QStringLiteral("Home Phone: ")));
    EXPECT_FALSE(Text(Find<QLabel>("lblHCT")).isEmpty());
    EXPECT_GT(Find<TInrChart>("chtINR")->Series().Points().size(), 10);
    EXPECT_EQ(Find<TInrChart>("chtINR")->Title(), QStringLiteral("INR  (Goal: 2.0-3.0)"));
    EXPECT_FALSE(Window->Flowsheet()->PercentInGoalBox()->Reply().isEmpty());
    EXPECT_FALSE(Window->Flowsheet()->ShowRateBox()->Reply().isEmpty());
    EXPECT_GT(Window->Flowsheet()->Grid()->rowCount(), 40);
    EXPECT_TRUE(Window->Run().ScheduledDrawDate.isValid());
    EXPECT_TRUE(Find<QPushButton>("btnMA")->isEnabled());

    // The activation copied the last INR into the new entry.
    EXPECT_EQ(Text(Find<QLabel>("lblNEInr")), Text(Find<QLabel>("lblLastINR")));
    // The visit date as the server wrote it, shown with four year digits.
    EXPECT_EQ(Text(Find<QLabel>("lblNENoteDate")), app::FourDigitYearDate(Window->Run().EntryDate));
    // Four digits must follow the last slash: 1/4/2027 passes and 1/4/27 does not. This guards
    // against the comparison above passing with both sides equally short.
    EXPECT_TRUE(Text(Find<QLabel>("lblNENoteDate")).contains(QRegularExpression(QStringLiteral("/\\d{4}$"))));
    EXPECT_FALSE(Find<QLineEdit>("edtTotM")->text().isEmpty());

    SaveScreenshots(QStringLiteral("patient100"));
    EXPECT_TRUE(boxes.Shown().isEmpty());
    Window->close();
    // The record is unlocked by closing the window, and nothing may be sent after that.
    EXPECT_EQ(CallOrder().last(), QStringLiteral("KDTV1 UNLOCK"));
    // The unlock went out on the open connection: the goodbye comes only after it.
    ASSERT_NE(SharedBroker(), nullptr);
    EXPECT_TRUE(SharedBroker()->Connected());
}

// A patient without a record is enrolled after a Yes to the question, and the items still to be
// filled in are marked with "* ". The instructions panel takes the place of the chart until it is
// closed.
TEST_F(TStartupFixture, NewPatientGetsTheEnrolmentMarks) {
    TScriptedMessageBoxes boxes;
    // Must be scripted before StartPatient, which asks the question while loading.
    boxes.Expect(QStringLiteral("New Anticoagulation Patient"), mbYes);
    // The Flowsheet page, shown for its picture, says there is nothing to edit yet.
    boxes.Always(QStringLiteral("No Flowsheet Entries"), mbOK);
    ASSERT_TRUE(StartPatient(QStringLiteral("101")));
    ShowAndActivate();

    EXPECT_EQ(Text(Find<QLabel>("lblPtName")), QStringLiteral("ROE,JANE "));
    EXPECT_EQ(Window->Run().LetterAddressee, QStringLiteral("Ms. JANE ROE"));
    for (const QLabel* caption : {Find<QLabel>("lblIndic"), Find<QLabel>("lblGoal"), Find<QLabel>("lblSite"),
                                  Find<QLabel>("lblOrient"), Find<QLabel>("lblDuration"),
                                  Find<QLabel>("lblPS"), Find<QLabel>("lblSigDC")})
        EXPECT_TRUE(caption->text().startsWith(QStringLiteral("* "))) << caption->objectName().toStdString();
    // Loading and activation together may mark a caption only once; a second pass would give "* *
    // " and a count of 2.
    EXPECT_EQ(Find<QLabel>("lblIndic")->text().count(u'*'), 1);
    EXPECT_TRUE(Find<QGroupBox>("gbxNextDraw")->title().startsWith(QStringLiteral("* ")));
    EXPECT_TRUE(Find<QRadioButton>("rbStandard")->text().startsWith(QStringLiteral("* ")));
    EXPECT_TRUE(Find<QRadioButton>("rbStandard")->isChecked());
    EXPECT_FALSE(Find<QPushButton>("btnSaveExit")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>("btnFileC")->isEnabled());

    // isHidden() looks at the widget's own state, while isVisible() would also be false for a
    // widget whose tab page is not the current one. That is why the checks on other pages use it
    // too.
    EXPECT_FALSE(Find<QWidget>("pnlNewPt")->isHidden());
    EXPECT_TRUE(Find<TInrChart>("chtINR")->isHidden());
    EXPECT_TRUE(Find<QPlainTextEdit>("memNewPt")
                    ->toPlainText()
                    .contains(QStringLiteral("Items in Yellow & tagged with an asterisk")));
    EXPECT_EQ(Find<QGroupBox>("gbxDailyDosing")->title(), QStringLiteral("Suggested Daily Dosing"));
    EXPECT_EQ(Find<QLineEdit>("edtCTSun")->text(), QStringLiteral("1"));
    // The weekly total agrees with Sunday's 1 taken on each of seven days: 7 x 1 = 7.
    EXPECT_EQ(Find<QLineEdit>("edtTotT")->text(), QStringLiteral("7"));
    EXPECT_FALSE(Find<QLineEdit>("edtCMSun")->text().isEmpty());
    // The orientation date starts as the date of the entry, in display form.
    EXPECT_EQ(Find<QLineEdit>("edtOrient")->text(), DisplayServerDate(Window->Run().EntryDate));
    EXPECT_TRUE(Find<QPlainTextEdit>("memSpecial")->toPlainText().contains(QStringLiteral(";  ")));

    SaveScreenshots(QStringLiteral("patient101"));

    // Closing the instructions brings the chart and the statistics back.
    QTest::mouseClick(Find<QPushButton>("btnNewPtClose"), Qt::LeftButton);
    EXPECT_TRUE(Find<QWidget>("pnlNewPt")->isHidden());
    EXPECT_FALSE(Find<TInrChart>("chtINR")->isHidden());

    Window->close();
    // Unlike patient 100, whose close ends with the unlock, a patient enrolled in this run has
    // none sent.
    EXPECT_FALSE(CallOrder().contains(QStringLiteral("KDTV1 UNLOCK")));
}

// Follows the reminder through its states: Due after loading, then Set once the activation has
// announced it. The other checks compare stored values with the widgets that show them.
TEST_F(TStartupFixture, ComplexPatientWithRestrictionsAndADueReminder) {
    TScriptedMessageBoxes boxes;
    ASSERT_TRUE(StartPatient(QStringLiteral("102")));
    // Checked before the window is shown, because the activation moves the state on.
    EXPECT_EQ(Window->Run().ReminderState, TReminderState::Due);
    // The due reminder is announced when the window is first activated, and only then.
    boxes.Expect(QStringLiteral("Reminder"), mbOK, QStringLiteral("Anticoagulation Reminder message for "));
    ShowAndActivate();
    // Zero pending means the scripted reminder box really came up.
    EXPECT_EQ(boxes.Pending(), 0);
    EXPECT_EQ(Window->Run().ReminderState, TReminderState::Set);
    EXPECT_EQ(Find<QPushButton>("btnReminder")->text(), QStringLiteral("View &Reminder"));

    EXPECT_FALSE(Find<QLabel>("lblComplex")->isHidden());
    EXPECT_EQ(Text(Find<QLabel>("lblComplex")), QStringLiteral("Complex Patient"));
    EXPECT_TRUE(Find<QRadioButton>("rbComplex")->isChecked());
    EXPECT_EQ(Window->Run().ComplexityLevel, 1);
    // Each digit is a weekday counted from Monday as 1, so "24" is Tuesday and Thursday. The same
    // value ticks ckbNoT and ckbNoTh and writes " Tues Thur", where each name brings its own
    // leading space.
    EXPECT_EQ(Window->Run().NoDrawDays, QStringLiteral("24"));
    EXPECT_TRUE(Find<QCheckBox>("ckbNoT")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>("ckbNoTh")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>("ckbNoM")->isChecked());
    EXPECT_EQ(Text(Find<QLabel>("lblNoDraw")), QStringLiteral(" Tues Thur"));
    EXPECT_FALSE(Find<QWidget>("pnlNoDraw")->isHidden());
    EXPECT_EQ(Find<QPushButton>("btnRestrict")->text(), QStringLiteral("&Revise"));
    EXPECT_EQ(Find<QGroupBox>("gbxContact")->title(), QStringLiteral("TEMPORARY address:"));
    EXPECT_FALSE(Find<QPlainTextEdit>("memPeople")->toPlainText().isEmpty());
    EXPECT_TRUE(Find<QCheckBox>("ckbPeople")->isChecked());
    EXPECT_TRUE(
        Text(Find<QLabel>("lblPeople")).startsWith(QStringLiteral("OK to leave anticoag message with ")));
    EXPECT_FALSE(Window->Run().BridgingComments.isEmpty());
    EXPECT_FALSE(Find<QCheckBox>("ckbBridgeView")->isHidden());
    // The save would send the loaded bridging comments even though the dialog never opened.
    EXPECT_FALSE(Window->AddTopItemsNow().at(7).second.isEmpty());

    SaveScreenshots(QStringLiteral("patient102"));

    // Activating the window again does not announce the reminder a second time.
    Window->FormActivate();
    EXPECT_EQ(boxes.Shown().size(), 1);
}

// An entry saved halfway is put back while loading, so its texts and the main page are checked
// before the window is shown. The laboratory page is checked after the activation.
TEST_F(TStartupFixture, EntryInProgressIsRestored) {
    TScriptedMessageBoxes boxes;
    // The demo patient's address carries the bad-address flag: a warning, and loading goes on.
    boxes.Expect(QStringLiteral("Bad Address Indicator"), mbOK,
                 QStringLiteral("Please confirm his/her contact information"));
    ASSERT_TRUE(StartPatient(QStringLiteral("103")));
    EXPECT_EQ(Window->Run().RecordStatus, QStringLiteral("TEMPSAVE"));
    EXPECT_EQ(Window->pcMain()->currentWidget(), Window->EnterInfo());
    EXPECT_FALSE(Find<QLabel>("lblIncomplete")->isHidden());
    EXPECT_EQ(Text(Find<QLabel>("lblNewHead")), QStringLiteral("Flow Sheet Entry in Progress:"));
    EXPECT_FALSE(Find<QPushButton>("btnNEntry")->isHidden());
    EXPECT_FALSE(Find<QPlainTextEdit>("memNCom")->toPlainText().isEmpty());
    // The entry came from an outside laboratory: its location is restored and its page chosen.
    EXPECT_FALSE(Find<QLineEdit>("edtLoc")->text().isEmpty());
    ShowAndActivate();
    EXPECT_EQ(Find<QTabWidget>("pcInfo")->currentWidget(), Find<QWidget>("tsOLD"));
    // Only the address warning was shown; restoring and activating added no box of their own.
    EXPECT_EQ(boxes.Shown().size(), 1);
}

// The window is never shown here: loading alone has to set the discharged state. Complexity 2 goes
// with neither radio button being checked.
TEST_F(TStartupFixture, InactivePatientIsShownDischarged) {
    TScriptedMessageBoxes boxes;
    ASSERT_TRUE(StartPatient(QStringLiteral("104")));
    EXPECT_EQ(Text(Find<QLabel>("lblComplex")), QStringLiteral("Inactive Patient"));
    EXPECT_FALSE(Find<QLabel>("lblComplex")->isHidden());
    EXPECT_TRUE(Find<QCheckBox>("ckbDC")->isChecked());
    EXPECT_FALSE(Find<QRadioButton>("rbComplex")->isChecked());
    EXPECT_FALSE(Find<QRadioButton>("rbStandard")->isChecked());
    EXPECT_TRUE(Find<QGroupBox>("gbxNextDraw")->isHidden());
    EXPECT_EQ(Window->Run().ComplexityLevel, 2);
    // Saved as discharged: no next draw, complexity 2.
    const QString line = Window->AddTopItemsNow().at(1).second;
    // section() counts from 0, so this is the fourth piece between carets and the next line reads
    // the tenth. A line that is too short would also give an empty fourth piece; finding "2" in
    // the tenth rules that out.
    EXPECT_EQ(line.section(u'^', 3, 3), QString());
    EXPECT_EQ(line.section(u'^', 9, 9), QStringLiteral("2"));
    EXPECT_TRUE(boxes.Shown().isEmpty());
}
