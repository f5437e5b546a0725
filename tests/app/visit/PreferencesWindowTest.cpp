// "&Save/Exit" of the preferences in the real window: what it saves is what the next start
// shows, for an enrolled patient and for one enrolled by the save itself; withdrawn persons
// stay withdrawn. Choices made without "&Apply" are applied when the page is left and before a
// save reads them.
#include "StartupHarness.h"

#include "app/dialogs/TBridgeCommentDlg.h"
#include "app/pages/HeaderPanel.h"
#include "app/pages/PreferencesPage.h"
#include "base/Clock.h"
#include "foundation/remote/RemoteCall.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <algorithm>

namespace {

// Find looks a widget up by name in the window that exists at the moment, so the helpers work both
// before and after Restart. A widget pointer kept from before Restart belongs to a destroyed
// window and must be looked up again.
class PreferencesSaveTest : public TStartupFixture {
protected:
    // Ends the run as the program's end does (the connection goes, and the server ends its
    // lock) and starts the program again for the patient.
    bool Restart(const QString& patient) {
        // Destroying the dialog and the window throws away everything typed into them. What the
        // new start shows can then only come from the server, which makes a check after Restart a
        // check of the saved record.
        BridgeDialog.reset();
        Window.reset();
        ResetRemoteCallLayer();
        return StartPatient(patient);
    }
    void SaveAndExit() {
        // The script must exist before the click, because the click returns only after the
        // question is answered. At the end of the function the script also fails the test if the
        // question never came.
        TScriptedMessageBoxes boxes;
        // The third argument is text the box must contain, so every call also checks that the
        // question tells the user about the flow sheet.
        boxes.Expect(QStringLiteral("Update Preferences & Exit"), mbYes,
                     QStringLiteral("No flow sheet entry"));
        Find<QPushButton>("btnSaveExit")->click();
    }
    void EditPreferences() {
        Find<QCheckBox>("ckbAMMeds")->setChecked(true);
        Find<QCheckBox>("ckbAgree")->setChecked(true);
        Find<QCheckBox>("ckbMsgMachine")->setChecked(true);
        Find<QCheckBox>("ckbPeople")->setChecked(true);
        // Two lines rather than one, so that the line break between the persons has to survive the
        // save and the load as well.
        Find<QPlainTextEdit>("memPeople")->setPlainText(QStringLiteral("Ann\nBob"));
        Find<QPlainTextEdit>("memSpecial")->setPlainText(QStringLiteral("Call daughter first"));
        Find<QPlainTextEdit>("memRisks")->setPlainText(QStringLiteral("Falls risk"));
        Find<QLineEdit>("edtDuration")->setText(QStringLiteral("lifelong"));
    }
    void ExpectEditedPreferences() {
        EXPECT_TRUE(Find<QCheckBox>("ckbAMMeds")->isChecked());
        EXPECT_TRUE(Find<QCheckBox>("ckbAgree")->isChecked());
        EXPECT_TRUE(Find<QCheckBox>("ckbMsgMachine")->isChecked());
        EXPECT_TRUE(Find<QCheckBox>("ckbPeople")->isChecked());
        EXPECT_EQ(Find<QPlainTextEdit>("memPeople")->toPlainText(), QStringLiteral("Ann\nBob"));
        // The double space belongs to the sentence rule, which the PeopleSentence test explains.
        // Here it matters that the label agrees with the memo after loading.
        EXPECT_EQ(Find<QLabel>("lblPeople")->text(),
                  QStringLiteral("OK to leave anticoag message with Ann,  & Bob."));
        EXPECT_EQ(Find<QPlainTextEdit>("memSpecial")->toPlainText(), QStringLiteral("Call daughter first"));
        EXPECT_EQ(Find<QPlainTextEdit>("memRisks")->toPlainText(), QStringLiteral("Falls risk"));
        EXPECT_EQ(Find<QLineEdit>("edtDuration")->text(), QStringLiteral("lifelong"));
    }
};

TEST_F(PreferencesSaveTest, AnEnrolledPatientsPreferencesComeBackAtTheNextStart) {
    {
        // A script without expectations: a box that appears during this start fails the test. The
        // block ends it before the next script begins.
        TScriptedMessageBoxes boxes;
        ASSERT_TRUE(StartPatient(QStringLiteral("100")));
    }
    EditPreferences();
    {
        // No is no save.
        TScriptedMessageBoxes boxes;
        // After No the window stays open with its edits, so the SaveAndExit below saves what was
        // typed before the refusal.
        boxes.Expect(QStringLiteral("Update Preferences & Exit"), mbNo);
        Find<QPushButton>("btnSaveExit")->click();
    }
    // Counted after the start and the refused save, so that the comparison covers the real save
    // alone.
    const int callsBefore = int(CallOrder().size());
    SaveAndExit();
    // One ending for two clicks: had the answer No ended the run too, the count would be 2.
    EXPECT_EQ(Terminations, 1);
    EXPECT_EQ(CallOrder().size(), callsBefore); // the record top goes to the broker directly
    Window->close();                            // the closing steps do not run after the save
    // Neither the save nor the close gives the lock back by a call of its own. It goes with the
    // connection that Restart drops, which is why the same patient can be opened again.
    EXPECT_FALSE(CallOrder().contains(QStringLiteral("KDTV1 UNLOCK")));

    // This script lives to the end of the test and keeps both restarts silent. SaveAndExit nests
    // its own script inside it for the one question it expects.
    TScriptedMessageBoxes boxes;
    ASSERT_TRUE(Restart(QStringLiteral("100")));
    ExpectEditedPreferences();

    // Withdrawing the permission to leave messages with persons clears them on file.
    Find<QCheckBox>("ckbPeople")->setChecked(false);
    // Only the tick has changed since the load, so one save must clear the persons and keep the
    // other two texts. RecordTopTexts checks the same distinction on the values themselves.
    SaveAndExit();
    ASSERT_TRUE(Restart(QStringLiteral("100")));
    EXPECT_FALSE(Find<QCheckBox>("ckbPeople")->isChecked());
    // The memo was never emptied by hand; the missing tick alone removed Ann and Bob.
    EXPECT_TRUE(Find<QPlainTextEdit>("memPeople")->toPlainText().isEmpty());
    // Texts left alone stay.
    EXPECT_EQ(Find<QPlainTextEdit>("memSpecial")->toPlainText(), QStringLiteral("Call daughter first"));
    EXPECT_EQ(Find<QPlainTextEdit>("memRisks")->toPlainText(), QStringLiteral("Falls risk"));
}

TEST_F(PreferencesSaveTest, APatientNotYetEnrolledIsEnrolledBySaveAndExit) {
    {
        TScriptedMessageBoxes boxes;
        boxes.Expect(QStringLiteral("New Anticoagulation Patient"), mbYes);
        ASSERT_TRUE(StartPatient(QStringLiteral("101")));
    }
    EditPreferences();
    Find<QLineEdit>("edtStart")->setText(QStringLiteral("12/01/2026"));
    // The button waits for the visit in new-patient mode; the save itself enrols the patient.
    EXPECT_FALSE(Find<QPushButton>("btnSaveExit")->isEnabled());
    {
        TScriptedMessageBoxes boxes;
        boxes.Expect(QStringLiteral("Update Preferences & Exit"), mbYes);
        Window->SaveAndExit();
    }
    EXPECT_EQ(CallOrder().last(), QStringLiteral("KDTV1 PTENTER"));
    EXPECT_EQ(Terminations, 1);

    TScriptedMessageBoxes boxes;
    ASSERT_TRUE(Restart(QStringLiteral("101"))); // enrolled now: no new-patient question
    EXPECT_FALSE(Window->Run().NewPatient);
    ExpectEditedPreferences();
    EXPECT_EQ(Find<QLineEdit>("edtStart")->text(), QStringLiteral("12/1/2026"));
}

TEST_F(PreferencesSaveTest, BridgingCommentsTypedInTheirDialogAreSavedAndCancelEmptiesThem) {
    TScriptedMessageBoxes quiet;
    ASSERT_TRUE(StartPatient(QStringLiteral("100")));
    ShowAndActivate();
    QCheckBox* bridge = Find<QCheckBox>("ckbBridge");
    // The patient's record decides whether the box starts ticked. The clicks below count on an
    // unticked start, since a click that ticks the box opens the dialog and one that unticks it
    // does not.
    if (bridge->isChecked())
        bridge->click(); // unticked: the dialog's text is emptied
    EXPECT_TRUE(BridgeDialog->Lines().isEmpty());
    {
        // The driver is set up before the click because the dialog blocks inside it. The function
        // given here runs while the dialog is open and must close it, or the click would not
        // return.
        auto driver = DriveNextModal<TBridgeCommentDlg>(
            QStringLiteral("BridgeCommentDlg"), [](TBridgeCommentDlg* dialog) {
                dialog->memComments()->setPlainText(QStringLiteral("typed^then cancelled"));
                // The caret is taken out of text set by the program too, and nothing takes its
                // place: "typed^then" becomes "typedthen".
                EXPECT_EQ(dialog->memComments()->toPlainText(), QStringLiteral("typedthen cancelled"));
                dialog->reject();
            });
        bridge->click();
        EXPECT_TRUE(driver->Done());
        EXPECT_TRUE(BridgeDialog->Lines().isEmpty());
    }
    // Cancel emptied the text but left the box ticked, so this click unticks it. The next one
    // ticks it again and opens the dialog a second time.
    bridge->click();
    {
        auto driver = DriveNextModal<TBridgeCommentDlg>(
            QStringLiteral("BridgeCommentDlg"), [](TBridgeCommentDlg* dialog) {
                dialog->memComments()->setPlainText(
                    QStringLiteral("Enoxaparin 1 mg/kg\nStop 24 h before surgery"));
                dialog->accept();
            });
        bridge->click();
        EXPECT_TRUE(driver->Done());
    }
    EXPECT_TRUE(bridge->isChecked());
    EXPECT_EQ(BridgeDialog->memComments()->toPlainText(),
              QStringLiteral("Enoxaparin 1 mg/kg\nStop 24 h before surgery"));
    SaveAndExit();
    ASSERT_TRUE(Restart(QStringLiteral("100")));
    EXPECT_TRUE(Find<QCheckBox>("ckbBridge")->isChecked());
    // The loaded comments are held as one list entry per line, so the line break must come back as
    // a boundary between two entries.
    EXPECT_EQ(Window->Run().BridgingComments, (QStringList{QStringLiteral("Enoxaparin 1 mg/kg"),
                                                           QStringLiteral("Stop 24 h before surgery")}));
}

// The choices the four check boxes and the level make, as the record top's line 1 carries them
// (pieces 8, 10, 11 and 12: agreement, complexity, message permission, morning medication).
QStringList SavedChoices(const QList<QPair<QString, QString>>& items) {
    const auto line =
        std::find_if(items.begin(), items.end(), [](const auto& item) { return item.first == u"1"; });
    if (line == items.end())
        return {};
    const QStringList pieces = line->second.split(u'^');
    return {pieces.value(7), pieces.value(9), pieces.value(10), pieces.value(11)};
}

TEST_F(PreferencesSaveTest, ChoicesLeftWithoutApplyAreKeptByATemporarySave) {
    TScriptedMessageBoxes quiet;
    quiet.Always(QStringLiteral("Reminder"), mbOK);
    ASSERT_TRUE(StartPatient(QStringLiteral("100")));
    ShowAndActivate();
    QTabWidget* pages = Window->pcMain();
    pages->setCurrentWidget(Window->Preferences());
    // Each choice is turned the other way than it was loaded, without "&Apply".
    const bool morning = !Find<QCheckBox>("ckbAMMeds")->isChecked();
    const bool agreement = !Find<QCheckBox>("ckbAgree")->isChecked();
    const bool machine = !Find<QCheckBox>("ckbMsgMachine")->isChecked();
    const bool complex = !Find<QRadioButton>("rbComplex")->isChecked();
    Find<QCheckBox>("ckbAMMeds")->click();
    Find<QCheckBox>("ckbAgree")->click();
    Find<QCheckBox>("ckbMsgMachine")->click();
    Find<QRadioButton>(complex ? "rbComplex" : "rbStandard")->click();

    // Leaving the page applies them: the header and the record state follow at once.
    pages->setCurrentWidget(Window->ExitPage());
    EXPECT_EQ(Window->Run().MorningMeds, morning ? QStringLiteral("1") : QStringLiteral("0"));
    EXPECT_EQ(Window->Run().MessagePermission, machine ? QStringLiteral("2") : QStringLiteral("1"));
    EXPECT_EQ(Window->Run().ComplexityLevel, complex ? 1 : 0);
    EXPECT_EQ(Find<QLabel>("lblComplex")->isVisibleTo(Window.get()), complex);

    Find<QPlainTextEdit>("memNCom")->setPlainText(QStringLiteral("Dose discussed."));
    quiet.Always(QStringLiteral("Next Appointment Date"), mbOK);
    Find<QPushButton>("btnTempSave")->click();
    EXPECT_EQ(Terminations, 1);
    Window->close();
    ASSERT_TRUE(Restart(QStringLiteral("100")));
    EXPECT_EQ(Find<QCheckBox>("ckbAMMeds")->isChecked(), morning);
    EXPECT_EQ(Find<QCheckBox>("ckbAgree")->isChecked(), agreement);
    EXPECT_EQ(Find<QCheckBox>("ckbMsgMachine")->isChecked(), machine);
    EXPECT_EQ(Find<QRadioButton>("rbComplex")->isChecked(), complex);
}

TEST_F(PreferencesSaveTest, ASaveWhileThePageShowsReadsItsChoices) {
    TScriptedMessageBoxes quiet;
    quiet.Always(QStringLiteral("Reminder"), mbOK);
    ASSERT_TRUE(StartPatient(QStringLiteral("100")));
    ShowAndActivate();
    Window->pcMain()->setCurrentWidget(Window->Preferences());
    const QStringList before = SavedChoices(Window->AddTopItemsNow());
    Find<QCheckBox>("ckbAMMeds")->click();
    Find<QCheckBox>("ckbAgree")->click();
    Find<QCheckBox>("ckbMsgMachine")->click();
    Find<QRadioButton>(before.value(1) == u"1" ? "rbStandard" : "rbComplex")->click();
    const QStringList after = SavedChoices(Window->AddTopItemsNow());
    ASSERT_EQ(after.size(), 4);
    EXPECT_EQ(after.at(0), before.at(0) == u"Y" ? QStringLiteral("N") : QStringLiteral("Y"));
    EXPECT_EQ(after.at(1), before.at(1) == u"1" ? QStringLiteral("0") : QStringLiteral("1"));
    EXPECT_EQ(after.at(2), before.at(2) == u"2" ? QStringLiteral("1") : QStringLiteral("2"));
    EXPECT_EQ(after.at(3), before.at(3) == u"1" ? QStringLiteral("0") : QStringLiteral("1"));
}

// The record top's date pieces as a save sends them: start (5), stop (6) and orientation (9).
QStringList SavedDates(const QList<QPair<QString, QString>>& items) {
    const auto line =
        std::find_if(items.begin(), items.end(), [](const auto& item) { return item.first == u"1"; });
    if (line == items.end())
        return {};
    const QStringList pieces = line->second.split(u'^');
    return {pieces.value(4), pieces.value(5), pieces.value(8)};
}

// On a day/month/year workstation the date fields show day/month/year, and a date typed there
// reaches the server as the day typed (the server reads month/day/year).
TEST_F(PreferencesSaveTest, ADayMonthYearWorkstationShowsAndFilesItsDatesAsTyped) {
    struct TLocaleScope {
        TLocaleScope() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }
        ~TLocaleScope() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    } britishWorkstation;
    Sql("UPDATE record_tops SET start_date = '2026-02-03', orientation_date = '2026-03-04', "
        "stop_date = 'Indefinite' WHERE patient_id = 100");
    TScriptedMessageBoxes quiet;
    quiet.Always(QStringLiteral("Reminder"), mbOK);
    ASSERT_TRUE(StartPatient(QStringLiteral("100")));
    auto* start = Find<QLineEdit>("edtStart");
    EXPECT_EQ(start->text(), QStringLiteral("03/02/2026"));
    EXPECT_EQ(Find<QLineEdit>("edtOrient")->text(), QStringLiteral("04/03/2026"));
    EXPECT_EQ(SavedDates(Window->AddTopItemsNow()),
              (QStringList{QStringLiteral("02/03/2026"), QStringLiteral("Indefinite"),
                           QStringLiteral("03/04/2026")}));

    // 5 June typed; read the other way it would be 6 May. A word stays as typed.
    start->clear();
    QTest::keyClicks(start, QStringLiteral("05/06/2026"));
    EXPECT_EQ(SavedDates(Window->AddTopItemsNow()).value(0), QStringLiteral("06/05/2026"));
    Find<QLineEdit>("edtOrient")->setText(QStringLiteral("pending"));
    EXPECT_EQ(SavedDates(Window->AddTopItemsNow()).value(2), QStringLiteral("pending"));
    Find<QLineEdit>("edtOrient")->setText(QStringLiteral("04/03/2026"));

    // A discharge stops the care today, shown and sent each in its own form.
    Find<QCheckBox>("ckbDC")->click();
    EXPECT_EQ(Find<QLineEdit>("edtStop")->text(), Today().toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(SavedDates(Window->AddTopItemsNow()).value(1), Today().toString(QStringLiteral("MM/dd/yyyy")));
    Find<QCheckBox>("ckbDC")->click();

    SaveAndExit();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ASSERT_TRUE(Restart(QStringLiteral("100")));
    EXPECT_EQ(Find<QLineEdit>("edtStart")->text(), QStringLiteral("6/5/2026"));
    EXPECT_EQ(Find<QLineEdit>("edtOrient")->text(), QStringLiteral("3/4/2026"));
}

} // namespace
