// The note editor in the real window against the in-process server: the three ways of
// opening it and how each closes back to the tab it came from, the refusals before a note
// opens, the discharge reasons (exclusive, enabling "&Sign Note", their texts), the focus
// rules and the regeneration of an untouched note when the Exit page is shown again.
#include "StartupHarness.h"

#include "app/logic/note/NoteComposition.h"
#include "app/pages/EnterInfoPage.h"
#include "app/pages/ExitPage.h"
#include "app/pages/HeaderPanel.h"
#include "app/pages/NoteEditorGroup.h"
#include "app/pages/PreferencesPage.h"
#include "base/Clock.h"
#include "base/DateTexts.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTextCursor>

namespace {

// A label that was not found gives an empty text, so the comparison fails with a message instead
// of a crash.
QString Text(const QLabel* label) {
    return label ? label->text() : QString();
}

// Opens a patient on the Exit page and gives the tests short ways to reach the note editor, the
// captions, the focus and the page's groups. The editor is one widget used for interim, intake and
// discharge notes, and its two main buttons change caption and meaning with the kind of note and
// its stage. Most checks therefore read captions and hidden states before and after a press. A
// test takes a snapshot of the groups before it opens a note and compares it after closing, which
// shows that the page was put back as it was.
class NoteEditorTest : public TStartupFixture {
protected:
    // The Exit page is brought to the front last, when the patient is loaded and the window is
    // active, so that focus can be checked.
    void OpenExitPage(const QString& patient = QStringLiteral("100")) {
        ASSERT_TRUE(StartPatient(patient));
        ShowAndActivate();
        Window->pcMain()->setCurrentWidget(Window->ExitPage());
    }
    // An interim note needs a visit kind as long as data is to be filed, so tests that open one
    // call this first.
    void ChooseVisitKind() { Find<QRadioButton>("rbSoffice")->click(); }
    TNoteEditorGroup* Editor() const { return Window->ExitPage()->NoteEditor(); }
    QWidget* Focused() const { return QApplication::focusWidget(); }
    // Focus may change only after events have been handled, so this keeps them running until the
    // widget has it and returns false when the wait runs out.
    bool WaitForFocus(const char* name) {
        QWidget* widget = Find<QWidget>(name);
        return QTest::qWaitFor([widget] { return QApplication::focusWidget() == widget; });
    }
    // The Exit page's groups the whole-page editor covers, and whether each is hidden.
    std::vector<bool> ExitGroupsHidden() const {
        // isHidden() tells whether a widget was itself hidden, unlike isVisible(), which is also
        // false when a parent or the whole tab is out of sight. The answer is therefore about the
        // editor's doing alone.
        std::vector<bool> hidden;
        // The order counts: the discharge test changes entry 0 for the letters panel, and the
        // full-page checks compare with six entries.
        for (const char* name : {"pnlLettNote", "gbxNextDraw", "gbxLabs", "gbxPCE", "btnTempSave", "btnComp"})
            hidden.push_back(Find<QWidget>(name)->isHidden());
        return hidden;
    }
    QString Caption(const char* button) const { return Find<QPushButton>(button)->text(); }
};

TEST_F(NoteEditorTest, ANoteRefusesToOpenWithoutIndicationOrVisitKind) {
    OpenExitPage();
    {
        // An indication but no visit kind, and data to be filed: no interim note.
        TScriptedMessageBoxes boxes;
        boxes.Expect(QStringLiteral("Incomplete Encounter Information"), mbOK,
                     QStringLiteral("Please complete VQE Data before entering note."));
        Find<QPushButton>("btnInterimNote")->click();
        // Nothing pending means that the expected message did come.
        EXPECT_EQ(boxes.Pending(), 0);
        EXPECT_TRUE(Editor()->isHidden());
    }
    {
        // Without an indication code the intake note (and the discharge note) ask for one.
        ChooseVisitKind();
        // The visit kind has just been chosen, so the missing code is the one reason left to
        // refuse.
        Window->ExitPage()->SetDiagnosisCode(QString());
        TScriptedMessageBoxes boxes;
        // The same message is expected twice, once for each of the two buttons pressed below.
        boxes.Expect(QStringLiteral("Incomplete Encounter Information"), mbOK,
                     QStringLiteral("Please choose a valid ICD-10-CM indication before proceeding"));
        boxes.Expect(QStringLiteral("Incomplete Encounter Information"), mbOK,
                     QStringLiteral("Please choose a valid ICD-10-CM indication before proceeding"));
        Find<QPushButton>("btnIntakeNote")->click();
        Find<QPushButton>("btnDCstart")->click();
        EXPECT_EQ(boxes.Pending(), 0);
        EXPECT_TRUE(Editor()->isHidden());
    }
    // "Do not file data for this visit" needs no visit kind.
    Window->ExitPage()->SetDiagnosisCode(QStringLiteral("I48.91"));
    // An auto-exclusive radio button can't be unchecked while it is the chosen one of its group,
    // so the exclusiveness is switched off first.
    Find<QRadioButton>("rbSoffice")->setAutoExclusive(false);
    Find<QRadioButton>("rbSoffice")->setChecked(false);
    Find<QCheckBox>("ckbNone")->setChecked(true);
    // Nothing is expected here, so any message that came up would be found in Shown() at the end.
    TScriptedMessageBoxes none;
    Find<QPushButton>("btnInterimNote")->click();
    EXPECT_FALSE(Editor()->isHidden());
    EXPECT_TRUE(none.Shown().isEmpty());
}

TEST_F(NoteEditorTest, InterimNoteFillsThePageAndCancelRestoresIt) {
    OpenExitPage();
    ChooseVisitKind();
    // Taken before opening, because cancelling has to restore this state and not simply show every
    // group.
    const std::vector<bool> before = ExitGroupsHidden();
    TScriptedMessageBoxes boxes;
    Find<QPushButton>("btnInterimNote")->click();

    EXPECT_FALSE(Editor()->isHidden());
    EXPECT_EQ(Editor()->title(), QStringLiteral("Interim Progress Note"));
    EXPECT_EQ(Text(Find<QLabel>("lblNBox")), note::kClinicNoteLabel);
    // The title the note is stored under in the run is separate from the caption of the editor's
    // frame checked above.
    EXPECT_EQ(Window->Run().NoteTitle, QStringLiteral("ANTICOAGULATION CLINIC NOTE"));
    // The parts for a discharge are out of sight, and the signature field is there from the start,
    // unlike in a discharge note.
    EXPECT_TRUE(Find<QWidget>("pnlDCTop")->isHidden());
    EXPECT_TRUE(Find<QWidget>("btnDCGClose")->isHidden());
    EXPECT_FALSE(Find<QWidget>("edtSigDC")->isHidden());
    // The same two buttons read "&Sign Note" and View/Edit while the reasons of a discharge are
    // being chosen; for this note they submit and cancel at once.
    EXPECT_EQ(Caption("btnDCsign"), kSubmitNoteCaption);
    EXPECT_EQ(Find<QPushButton>("btnDCsign")->accessibleDescription(),
              QStringLiteral("Click to submit the changes to the Progress Note."));
    // No reason has to be given first, so the note can be submitted as generated.
    EXPECT_TRUE(Find<QPushButton>("btnDCsign")->isEnabled());
    EXPECT_EQ(Caption("btnDC"), kCancelNoteCaption);
    EXPECT_EQ(ExitGroupsHidden(), std::vector<bool>(6, true));
    EXPECT_TRUE(WaitForFocus("memDCnote"));

    // The clinic's two automatic indications put the chosen one under "  Add'l Indication: ".
    const QStringList lines = Editor()->NoteLines();
    // Guards the indexed reads below, which go up to lines[5].
    ASSERT_GE(lines.size(), 7);
    EXPECT_EQ(lines[0], QStringLiteral("Patient continues to be followed in the ANTICOAGULATION CLINIC"));
    EXPECT_EQ(lines[1], QString());
    EXPECT_EQ(lines[2], QStringLiteral("Primary Indication: Long term (current) use of anticoagulants"));
    EXPECT_EQ(lines[4],
              QStringLiteral("  Add'l Indication: Encounter for therapeutic drug level monitoring"));
    // The indent of 20 spaces is the width of "  Add'l Indication: " (2 + 5 + 1 + 11 + 1), so the
    // chosen indication stands exactly under the text of the line before.
    EXPECT_TRUE(lines[5].startsWith(QString(20, u' ') + Window->Header()->IndicationText() +
                                    QStringLiteral(" (ICD-10-CM ")));
    EXPECT_EQ(lines.last(), QStringLiteral("Tab. Click on Tavrel."));
    // The editor holds the generated text unchanged; this equality is also how later tests
    // recognise a note that was rebuilt.
    EXPECT_EQ(Editor()->NoteText(), Window->GeneratedNote());

    Find<QPushButton>("btnDC")->click();
    EXPECT_TRUE(Editor()->isHidden());
    EXPECT_TRUE(Editor()->NoteText().isEmpty());
    EXPECT_EQ(ExitGroupsHidden(), before);
    // Closing puts back the captions a discharge note starts with.
    EXPECT_EQ(Caption("btnDC"), kViewEditCaption);
    EXPECT_EQ(Caption("btnDCsign"), kSignNoteCaption);
    // The focus returns to the button that opened the note.
    EXPECT_TRUE(WaitForFocus("btnInterimNote"));
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

// Someone already enrolled gets a note that is ready to sign, so the focus goes to the signature.
// A new patient's start note puts it in the text instead.
TEST_F(NoteEditorTest, IntakeNoteOfAnEnrolledPatientFocusesTheSignature) {
    OpenExitPage();
    ChooseVisitKind();
    Find<QPushButton>("btnIntakeNote")->click();
    EXPECT_EQ(Editor()->title(), QStringLiteral("Anticoagulation Clinic Start Note"));
    EXPECT_EQ(Text(Find<QLabel>("lblNBox")), note::kStartNoteLabel);
    EXPECT_EQ(Window->Run().NoteTitle, QStringLiteral("ANTICOAGULATION START NOTE"));
    EXPECT_EQ(Editor()->NoteLines().value(0),
              QStringLiteral("Patient is currently enrolled in the ANTICOAGULATION CLINIC"));
    EXPECT_TRUE(WaitForFocus("edtSigDC"));
    Find<QPushButton>("btnDC")->click();
    EXPECT_TRUE(WaitForFocus("btnIntakeNote"));
}

TEST_F(NoteEditorTest, DischargeReasonsExcludeEachOtherAndEnableSigning) {
    OpenExitPage();
    const std::vector<bool> before = ExitGroupsHidden();
    TScriptedMessageBoxes boxes;
    // No visit kind was chosen, and the discharge note opens all the same.
    Find<QPushButton>("btnDCstart")->click();
    EXPECT_EQ(Editor()->title(),
              QStringLiteral("D/C from ANTICOAGULATION CLINIC Anticoagulation Clinic note"));
    EXPECT_EQ(Window->Run().NoteTitle, QStringLiteral("ANTICOAGULATION DISCHARGE NOTE"));
    EXPECT_FALSE(Find<QWidget>("pnlDCTop")->isHidden());
    EXPECT_FALSE(Find<QWidget>("btnDCGClose")->isHidden());
    // The note's text and the signature stay hidden while the reasons are chosen; viewing or
    // signing brings them out.
    EXPECT_TRUE(Find<QWidget>("pnlDCedt")->isHidden());
    EXPECT_TRUE(Find<QWidget>("edtSigDC")->isHidden());
    EXPECT_TRUE(Find<QWidget>("lblSigDC")->isHidden());
    EXPECT_EQ(Caption("btnDC"), kViewEditCaption);
    EXPECT_EQ(Find<QDateEdit>("dtpDC")->date(), Today());
    // Only the letters and notes panel gives way.
    std::vector<bool> expected = before;
    // Entry 0 is the letters and notes panel; the other five entries must match the snapshot.
    expected[0] = true;
    EXPECT_EQ(ExitGroupsHidden(), expected);
    EXPECT_TRUE(WaitForFocus("ckbPMove"));

    auto* sign = Find<QPushButton>("btnDCsign");
    auto* moved = Find<QCheckBox>("ckbPMove");
    auto* violated = Find<QCheckBox>("ckbPViol");
    auto* dischargedBy = Find<QCheckBox>("ckbPtDC");
    auto* other = Find<QCheckBox>("ckbOther");
    auto* destination = Find<QLineEdit>("edtPMove");
    auto* who = Find<QLineEdit>("edtPDC");
    auto* reason = Find<QPlainTextEdit>("memDC");
    // There is no reason yet, so signing is off, and the fields that belong to single reasons are
    // disabled or hidden.
    EXPECT_FALSE(sign->isEnabled());
    EXPECT_FALSE(destination->isEnabled());
    EXPECT_FALSE(who->isEnabled());
    EXPECT_TRUE(reason->isHidden());

    // Moving needs a destination as well. The two spaces typed first do not count as one; "Dayton"
    // after them does.
    moved->click();
    EXPECT_TRUE(destination->isEnabled());
    EXPECT_FALSE(sign->isEnabled());
    QTest::keyClicks(destination, QStringLiteral("  "));
    EXPECT_FALSE(sign->isEnabled());
    QTest::keyClicks(destination, QStringLiteral("Dayton"));
    EXPECT_TRUE(sign->isEnabled());

    // This reason needs no further text, so signing is possible at once. Ticking it also clears
    // the reason before it, together with the destination.
    violated->click();
    EXPECT_FALSE(moved->isChecked());
    EXPECT_TRUE(destination->text().isEmpty());
    EXPECT_FALSE(destination->isEnabled());
    EXPECT_TRUE(sign->isEnabled());

    // This reason needs two texts, the person and the cause. The steps below show each one missing
    // in turn: the name alone is not enough, both are, and clearing the name switches signing off
    // again.
    dischargedBy->click();
    EXPECT_FALSE(violated->isChecked());
    EXPECT_FALSE(sign->isEnabled());
    EXPECT_FALSE(reason->isHidden());
    // The cause field and the "other" box are shown in turn, one hidden while the other is
    // visible.
    EXPECT_TRUE(other->isHidden());
    EXPECT_TRUE(who->isEnabled());
    EXPECT_EQ(Text(Find<QLabel>("lblDCfor")), QStringLiteral("for (specify):"));
    QTest::keyClicks(who, QStringLiteral("Dr. Smith"));
    EXPECT_FALSE(sign->isEnabled());
    reason->setPlainText(QStringLiteral("Bleeding"));
    EXPECT_TRUE(sign->isEnabled());
    who->clear();
    EXPECT_FALSE(sign->isEnabled());
    // Filled in again so that the reason is complete when it is unticked below; signing then has
    // to go off because the reason was withdrawn.
    QTest::keyClicks(who, QStringLiteral("Dr. Smith"));

    // Unchecking gives back "other" and empties the reason.
    dischargedBy->click();
    EXPECT_TRUE(reason->isHidden());
    EXPECT_TRUE(reason->toPlainText().isEmpty());
    EXPECT_FALSE(other->isHidden());
    EXPECT_FALSE(who->isEnabled());
    EXPECT_FALSE(sign->isEnabled());
    // Ticked and unticked a second time to show that the label and the name field come back after
    // the reset.
    dischargedBy->click();
    EXPECT_EQ(Text(Find<QLabel>("lblDCfor")), QStringLiteral("for (specify):"));
    EXPECT_TRUE(who->isEnabled());
    dischargedBy->click();

    // "other" can be signed only once the user wrote a reason of their own.
    other->click();
    EXPECT_FALSE(sign->isEnabled());
    // The message is a reminder and not a refusal: the text opens behind it, as the panel checks
    // below show.
    boxes.Expect(QStringLiteral("Discharge Reason Needed"), mbOK,
                 QStringLiteral("Please add discharge reason"));
    Find<QPushButton>("btnDC")->click();
    EXPECT_EQ(boxes.Pending(), 0);
    EXPECT_FALSE(Find<QWidget>("pnlDCedt")->isHidden());
    EXPECT_TRUE(Find<QWidget>("pnlDCTop")->isHidden());
    EXPECT_TRUE(Find<QWidget>("btnDCGClose")->isHidden());
    EXPECT_FALSE(Find<QWidget>("edtSigDC")->isHidden());
    EXPECT_EQ(Text(Find<QLabel>("lblNBox")), QStringLiteral("Anticoag Discharge Note:"));
    EXPECT_EQ(Caption("btnDC"), kCancelNoteCaption);
    // Records that the text was made from the reasons; cancelling sets it back.
    EXPECT_TRUE(Editor()->DischargeTextBuilt());
    EXPECT_EQ(Editor()->NoteLines().value(0),
              QStringLiteral("Patient discharged from Anticoagulation Clinic for the following reason(s): "));
    // The generated opening line is not a reason by itself, so signing waits until the user has
    // typed something.
    EXPECT_FALSE(sign->isEnabled());
    EXPECT_TRUE(WaitForFocus("memDCnote"));
    QTest::keyClicks(Find<QPlainTextEdit>("memDCnote"), QStringLiteral("Moved abroad"));
    EXPECT_TRUE(sign->isEnabled());

    // "&Cancel" brings back what the discharge note covered.
    Find<QPushButton>("btnDC")->click();
    EXPECT_TRUE(Editor()->isHidden());
    EXPECT_FALSE(Editor()->DischargeTextBuilt());
    EXPECT_EQ(ExitGroupsHidden(), before);
    // The reasons are reset along with the text, so the next discharge starts with none chosen.
    EXPECT_FALSE(other->isChecked());
    EXPECT_TRUE(WaitForFocus("btnDCstart"));
}

TEST_F(NoteEditorTest, DischargeTextOfEachReasonAndViewEditWithoutOne) {
    OpenExitPage();
    TScriptedMessageBoxes boxes;
    Find<QPushButton>("btnDCstart")->click();
    // Viewing without a reason is refused, and the editor stays at the reasons with its caption
    // unchanged.
    boxes.Expect(QStringLiteral("Information Required"), mbOK,
                 QStringLiteral("Must check one of the options."));
    Find<QPushButton>("btnDC")->click();
    EXPECT_EQ(boxes.Pending(), 0);
    EXPECT_TRUE(Find<QWidget>("pnlDCedt")->isHidden());
    EXPECT_TRUE(Find<QWidget>("edtSigDC")->isHidden());
    EXPECT_EQ(Caption("btnDC"), kViewEditCaption);

    Find<QCheckBox>("ckbPMove")->click();
    // A reason whose text is missing brings its own message, and the focus goes to the empty
    // field.
    boxes.Expect(QStringLiteral("Destination Needed"), mbOK);
    Find<QPushButton>("btnDC")->click();
    EXPECT_EQ(boxes.Pending(), 0);
    EXPECT_TRUE(WaitForFocus("edtPMove"));

    // Ticking another reason withdraws the unfinished one, so its empty destination no longer
    // stands in the way.
    Find<QCheckBox>("ckbPtDC")->click();
    // A fixed date keeps the expected text the same on any day; it appears in the note as
    // 12/18/2026, month first.
    Find<QDateEdit>("dtpDC")->setDate(QDate(2026, 12, 18));
    QTest::keyClicks(Find<QLineEdit>("edtPDC"), QStringLiteral("Dr. Smith"));
    Find<QPlainTextEdit>("memDC")->setPlainText(QStringLiteral("Surgery planned\nSees cardiology"));
    Find<QPushButton>("btnDC")->click();
    // The two lines of the cause become two lines of the note, and the empty last entry comes from
    // the line break that ends the text.
    EXPECT_EQ(Editor()->NoteLines(),
              (QStringList{QStringLiteral("Anticoagulation discontinued on 12/18/2026 by Dr. Smith for the "
                                          "following reason: "),
                           QStringLiteral("Surgery planned"), QStringLiteral("Sees cardiology"), QString()}));
    EXPECT_TRUE(Find<QPushButton>("btnDCsign")->isEnabled());

    // "&Sign Note" shows the signature field and turns into "&Submit Note".
    EXPECT_EQ(Caption("btnDCsign"), kSignNoteCaption);
    // The first press submits nothing. It shows the signature field and changes the caption, so
    // that the next press is the one that submits.
    Find<QPushButton>("btnDCsign")->click();
    EXPECT_EQ(Caption("btnDCsign"), kSubmitNoteCaption);
    EXPECT_FALSE(Find<QWidget>("edtSigDC")->isHidden());
    EXPECT_TRUE(WaitForFocus("edtSigDC"));
}

TEST_F(NoteEditorTest, CloseBoxOfTheDischargeNoteRestoresTheLettersPanel) {
    OpenExitPage();
    const std::vector<bool> before = ExitGroupsHidden();
    TScriptedMessageBoxes boxes;
    Find<QPushButton>("btnDCstart")->click();
    Find<QCheckBox>("ckbPViol")->click();
    EXPECT_TRUE(Find<QPushButton>("btnDCsign")->isEnabled());
    // The close box leaves the note from the stage of choosing reasons, where the other button
    // still reads View/Edit and cannot cancel.
    Find<QPushButton>("btnDCGClose")->click();
    EXPECT_TRUE(Editor()->isHidden());
    EXPECT_EQ(ExitGroupsHidden(), before);
    EXPECT_FALSE(Find<QCheckBox>("ckbPViol")->isChecked());
    EXPECT_EQ(Caption("btnDCsign"), kSignNoteCaption);
    EXPECT_TRUE(WaitForFocus("btnDCstart"));

    // The next discharge note starts over; an interim note after it still takes the page.
    Find<QPushButton>("btnDCstart")->click();
    EXPECT_FALSE(Find<QWidget>("btnDCGClose")->isHidden());
    // Signing was possible before the close, so finding it off here proves that the earlier reason
    // did not survive.
    EXPECT_FALSE(Find<QPushButton>("btnDCsign")->isEnabled());
    Find<QPushButton>("btnDCGClose")->click();
    ChooseVisitKind();
    Find<QPushButton>("btnInterimNote")->click();
    // The discharge notes before it hid one panel; an interim note must still cover all six
    // groups.
    EXPECT_EQ(ExitGroupsHidden(), std::vector<bool>(6, true));
    Find<QPushButton>("btnDC")->click();
    // Compared with the snapshot from the very start, so opening and closing several notes in a
    // row leaves no group hidden by mistake.
    EXPECT_EQ(ExitGroupsHidden(), before);
}

TEST_F(NoteEditorTest, AnUntouchedNoteFollowsOtherPagesAndAnEditedOneStays) {
    OpenExitPage();
    ChooseVisitKind();
    TScriptedMessageBoxes boxes;
    boxes.Always(QStringLiteral("Complication Comment"), mbOK);
    Find<QPushButton>("btnInterimNote")->click();
    // The starting point: no complication is in the note until one is ticked on the other page.
    EXPECT_FALSE(Editor()->NoteText().contains(QStringLiteral("Complication(s):")));

    Window->pcMain()->setCurrentWidget(Window->EnterInfo());
    Window->EnterInfo()->SelectSubPage(TInfoSubPage::Complications);
    Find<QCheckBox>("ckbMinorC")->click();
    // Showing the Exit page again is what rebuilds the note; the editor stayed open while the
    // other page was in front.
    Window->pcMain()->setCurrentWidget(Window->ExitPage());
    EXPECT_TRUE(Editor()->NoteLines().contains(QStringLiteral("  Minor Bleed")));
    EXPECT_EQ(Editor()->NoteText(), Window->GeneratedNote());
    EXPECT_FALSE(Editor()->isHidden());

    // One character typed by the user keeps the note as it is.
    auto* memo = Find<QPlainTextEdit>("memDCnote");
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, QStringLiteral("!"));
    // Taken after the typed character, as the text that has to survive the next change of page.
    const QString edited = Editor()->NoteText();
    Window->pcMain()->setCurrentWidget(Window->EnterInfo());
    // This unticks the complication. A rebuilt note would lose its "Minor Bleed" line and the
    // typed mark, so an equal text below proves that it was left alone.
    Find<QCheckBox>("ckbMinorC")->click();
    Window->pcMain()->setCurrentWidget(Window->ExitPage());
    EXPECT_EQ(Editor()->NoteText(), edited);
}

TEST_F(NoteEditorTest, NewPatientGetsItsStartNoteWhenTheExitPageIsShown) {
    TScriptedMessageBoxes boxes;
    // The question comes while the patient is being opened, so its answer has to be ready before
    // StartPatient.
    boxes.Expect(QStringLiteral("New Anticoagulation Patient"), mbYes);
    boxes.Always(QStringLiteral("No Flowsheet Entries"), mbOK);
    ASSERT_TRUE(StartPatient(QStringLiteral("101")));
    ShowAndActivate();
    // Indication, code and visit kind are filled in before the Exit page is shown, because showing
    // it makes the note from them. That is why this test does not use OpenExitPage.
    Window->Header()->SetIndicationText(QStringLiteral("A Fib"));
    Window->ExitPage()->SetDiagnosisCode(QStringLiteral("I48.91"));
    Find<QRadioButton>("rbOVisit")->click();
    Window->pcMain()->setCurrentWidget(Window->ExitPage());

    // No note button was pressed; showing the page opened the editor.
    EXPECT_FALSE(Editor()->isHidden());
    EXPECT_EQ(Window->Run().NoteTitle, QStringLiteral("ANTICOAGULATION START NOTE"));
    EXPECT_EQ(Editor()->NoteText(), Window->GeneratedNote());
    EXPECT_TRUE(
        Editor()->NoteLines().contains(QString(20, u' ') + QStringLiteral("A Fib (ICD-10-CM I48.91)")));
    // A new patient's start note is typed at once.
    EXPECT_TRUE(WaitForFocus("memDCnote"));

    // Coming back rebuilds it while nobody touched it.
    Window->pcMain()->setCurrentWidget(Window->Preferences());
    // Leaving for another page and returning goes through the same rebuilding as for a note opened
    // by a button.
    Window->pcMain()->setCurrentWidget(Window->ExitPage());
    EXPECT_EQ(Editor()->NoteText(), Window->GeneratedNote());
    Find<QPushButton>("btnDC")->click();
    EXPECT_TRUE(Editor()->isHidden());
    // The page's own buttons are back once the note is cancelled.
    EXPECT_FALSE(Find<QWidget>("btnComp")->isHidden());
}

TEST_F(NoteEditorTest, TheClinicNoteReadsTheVisitFromEveryPage) {
    OpenExitPage();
    ChooseVisitKind();
    TScriptedMessageBoxes boxes;
    // Two risks separated by a line break; each has to become a line of its own, indented by two
    // spaces, one right after the other.
    Window->Preferences()->SetRisks(QStringLiteral("Fall risk\nOn aspirin"));
    Find<QCheckBox>("ckbTWD")->setChecked(true);
    // The letter's text goes into the note when its "Include in Note?" is ticked.
    Window->Run().PatientInstructions = {QStringLiteral("Continue weekly schedule.")};
    // No letter is made in this test, so the box that a letter would enable is enabled by hand.
    auto* include = Find<QCheckBox>("ckbCAInclInst");
    include->setEnabled(true);
    include->setChecked(true);
    Find<QPushButton>("btnInterimNote")->click();

    const QStringList lines = Editor()->NoteLines();
    // Finds a whole line, not a part of one, and gives -1 when there is none; "at least 0"
    // therefore means present.
    const auto at = [&lines](const QString& line) { return lines.indexOf(line); };
    EXPECT_GE(at(QStringLiteral("  Fall risk")), 0);
    EXPECT_EQ(at(QStringLiteral("  On aspirin")), at(QStringLiteral("  Fall risk")) + 1);
    // The expected values are read from the widgets of the other pages, so the test does not
    // depend on the patient's stored figures.
    EXPECT_GE(at(QStringLiteral("Patient was started on Warfarin (Coumadin): ") +
                 Find<QLineEdit>("edtStart")->text() + u'.'),
              0);
    EXPECT_GE(at(QStringLiteral("  INR Target Range: ") + Window->Header()->Goal()), 0);
    EXPECT_GE(at(QStringLiteral("       Current INR: ") + Window->Header()->LastInrValue()), 0);
    const qsizetype instructions = at(QStringLiteral("Patient Instructions (from Letter):"));
    // Must stop the test when the heading is missing, since -1 + 1 would make the next check look
    // at the note's first line.
    ASSERT_GE(instructions, 0);
    EXPECT_EQ(lines.value(instructions + 1), QStringLiteral("Continue weekly schedule."));
    EXPECT_GE(at(QStringLiteral(" Total Weekly Dose: ") + Find<QLineEdit>("edtTotM")->text() +
                 QStringLiteral(" mg.")),
              0);
    // The expression has to match the whole line, so this finds the row that begins with "tab".
    // The days stand in the row above it and the milligrams in the row below.
    const qsizetype tablets = lines.indexOf(QRegularExpression(QStringLiteral("tab.*")));
    ASSERT_GE(tablets, 0);
    EXPECT_EQ(lines[tablets - 1], QStringLiteral("      Sun   Mon   Tue   Wed   Thu   Fri   Sat      Tot"));
    EXPECT_TRUE(lines[tablets].endsWith(Find<QLineEdit>("edtTotT")->text()));
    // "mgs" takes 3 characters and the dose is padded to 6, so Sunday's figure ends at the ninth
    // character, right under the end of "Sun" in the heading. A dose of 5 would be written as five
    // spaces and the digit.
    EXPECT_TRUE(lines[tablets + 1].startsWith(QStringLiteral("mgs") +
                                              Find<QLineEdit>("edtCMSun")->text().rightJustified(6, u' ')));
    // Cancelled so that the second note is built anew from the changed boxes.
    Find<QPushButton>("btnDC")->click();

    // Without the risks' "Include in Note?" and the weekly dose, neither block is written.
    Find<QCheckBox>("ckbRiskNote")->setChecked(false);
    Find<QCheckBox>("ckbTWD")->setChecked(false);
    include->setChecked(false);
    Find<QPushButton>("btnInterimNote")->click();
    const QString text = Editor()->NoteText();
    EXPECT_FALSE(text.contains(QStringLiteral("Risks:")));
    EXPECT_FALSE(text.contains(QStringLiteral("Total Weekly Dose")));
    // The instructions are still stored in the run; unticking the box is enough to keep them out
    // of the note.
    EXPECT_FALSE(text.contains(QStringLiteral("Patient Instructions")));
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

TEST_F(NoteEditorTest, EnterInTheSignatureFieldSubmitsAndKeepsCancelInReach) {
    OpenExitPage();
    ChooseVisitKind();
    TScriptedMessageBoxes boxes;
    boxes.Always(QStringLiteral("Invalid Signature Code"), mbOK);
    // Answering No refuses to save the note unsigned, so it stays open for the checks on its
    // buttons.
    boxes.Always(QStringLiteral("Save Without Signature?"), mbNo);
    Find<QPushButton>("btnIntakeNote")->click();
    ASSERT_TRUE(WaitForFocus("edtSigDC"));
    // Connected before the key press, so the count covers exactly what Enter sets off.
    QSignalSpy submitted(Editor(), &TNoteEditorGroup::SubmitRequested);
    QTest::keyClicks(Find<QLineEdit>("edtSigDC"), QStringLiteral("WRONG"));
    QTest::keyClick(Find<QLineEdit>("edtSigDC"), Qt::Key_Return);
    // One press of Enter asks for one submission, so the note is not sent twice.
    EXPECT_EQ(submitted.count(), 1);
    EXPECT_EQ(Caption("btnDCsign"), kSubmitNoteCaption);
    // Whatever became of the code, the note can still be discarded.
    EXPECT_EQ(Caption("btnDC"), kCancelNoteCaption);
    // The rejected code has not locked the editor; cancelling closes it as usual.
    Find<QPushButton>("btnDC")->click();
    EXPECT_TRUE(Editor()->isHidden());
}

} // namespace
