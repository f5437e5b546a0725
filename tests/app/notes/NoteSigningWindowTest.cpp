// Note signing in the real window against the in-process server: the signature check, saving
// without a signature, the discharge confirmation, the co-signer dialog for notes and for lab
// orders, the consult panel and the note question at closing. Each test reads what the server
// then holds.
#include "StartupHarness.h"

#include "app/dialogs/TfrmCosign.h"
#include "app/pages/ConsultPanel.h"
#include "app/pages/ExitPage.h"
#include "app/pages/NoteEditorGroup.h"
#include "base/Clock.h"
#include "base/DateTexts.h"
#include "encounter/TfrmVQE.h"
#include "encounter/VQEData.h"
#include "foundation/controls/KDListBox.h"
#include "foundation/remote/CallLog.h"
#include "foundation/remote/RemoteCall.h"
#include "server/demo/DemoData.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

namespace {

// Runs the real window against an in-process server, works its fields and buttons as a user would,
// and checks what the database and the call log hold afterwards. A test starts a patient with
// StartFor, types a signature code and submits, which creates the note unsigned; filing it or
// completing the visit signs it later. Window->Run() carries the note's id between these steps, so
// a test that needs the id after the run has dropped it must copy it first. Message boxes are
// scripted, and a driver for a modal dialog has to be installed before the step that opens it.
class TNoteSigningTest : public TStartupFixture {
protected:
    // The pharmacist of the demo works in two divisions; here in his default one only, so the
    // sign-on asks no division.
    void SignOnAsPharmacist() {
        Sql("DELETE FROM user_divisions WHERE user_id = 11 AND is_default = 0");
        // The codes are only stored here and are used by the next sign-on, so this helper has to
        // be called before StartFor.
        AccessCode = QStringLiteral("pharm1234");
        VerifyCode = QStringLiteral("pharm1234!!");
    }
    // Returns false instead of asserting, so that the caller's ASSERT_TRUE ends the test itself;
    // an ASSERT in a helper would only leave the helper.
    bool StartFor(const QString& patient = QStringLiteral("100")) {
        if (!StartPatient(patient))
            return false;
        // Gives the run a title, so that a note can be submitted without beginning one in the
        // editor. Tests about the start note replace it before they submit.
        Window->Run().NoteTitle = Window->Site().ClinicNoteTitle;
        return true;
    }
    // Sets the text directly instead of sending keys, so it needs neither focus nor a visible
    // field, and it replaces whatever was typed before.
    void TypeSignature(const QString& code) { Find<QLineEdit>("edtSigDC")->setText(code); }
    TNoteEditorGroup* Editor() const { return Window->ExitPage()->NoteEditor(); }
    void ShowExitPage() {
        ShowAndActivate();
        Window->pcMain()->setCurrentWidget(Window->ExitPage());
    }
    // Reads the lines with the numbers 1 up to the count, so the text comes back whole only if
    // line_no starts at 1 and has no gaps. The id must be a number: std::stoll throws on an empty
    // one, which is why callers check the id first.
    std::vector<std::string> StoredLines(const std::string& note) {
        std::vector<std::string> lines;
        const std::int64_t count =
            Server->Db().QueryInt("SELECT COUNT(*) FROM note_text_lines WHERE note_id = ?", std::stoll(note));
        for (std::int64_t i = 1; i <= count; ++i)
            lines.push_back(Server->Db().QueryText(
                "SELECT text FROM note_text_lines WHERE note_id = " + note + " AND line_no = ?",
                std::to_string(i)));
        return lines;
    }
    // Brings the editor's lines into the type StoredLines returns, so that the two can be compared
    // line by line.
    static std::vector<std::string> StdLines(const QStringList& lines) {
        std::vector<std::string> out;
        for (const QString& line : lines)
            out.push_back(line.toStdString());
        return out;
    }
    // Counts the notes of patient 100 in every status, so an unchanged count means that nothing
    // was created, not even a note deleted again.
    std::int64_t Notes() {
        return Server->Db().QueryInt("SELECT COUNT(*) FROM notes WHERE patient_id = ?", 100);
    }
    // Reads the note the run holds at this moment. After a step that empties the run's id, or once
    // the window is gone, only the overload with an explicit id can be used.
    std::string NoteField(const std::string& column) {
        return Server->Db().QueryText("SELECT " + column + " FROM notes WHERE id = ?",
                                      Window->Run().NoteId.toStdString());
    }
    // The column is pasted into the SQL, so an expression that joins several columns works too;
    // the id is bound.
    std::string NoteField(const std::string& column, const std::string& id) {
        return Server->Db().QueryText("SELECT " + column + " FROM notes WHERE id = ?", id);
    }
    // The text parameters of the last logged call of the procedure.
    static QStringList LastParameters(const QString& procedure) {
        // Goes backwards from the newest entry, so the first match is the last call of the
        // procedure.
        for (int i = CallLogCount() - 1; i >= 0; --i) {
            QStringList entry;
            LoadCallLogEntry(entry, i);
            // The first line of an entry is the procedure's name. For an empty entry value(0)
            // gives an empty text, and the entry is passed over.
            if (entry.value(0) != procedure)
                continue;
            QStringList values;
            // A text parameter is logged as the word literal, a tab and the value. The prefix is 7
            // + 1 = 8 characters long, which mid(8) cuts off.
            for (const QString& line : entry)
                if (line.startsWith(QStringLiteral("literal\t")))
                    values << line.mid(8);
            return values;
        }
        // The empty list stands for "not in the log". A logged call without text parameters gives
        // the same answer.
        return {};
    }
    // Ignores case, so a code that was logged in changed case would be found as well.
    static bool CallLogHolds(const QString& text) {
        for (int i = 0; i < CallLogCount(); ++i) {
            QStringList entry;
            LoadCallLogEntry(entry, i);
            for (const QString& line : entry)
                if (line.contains(text, Qt::CaseInsensitive))
                    return true;
        }
        return false;
    }
};

// Three submissions in one session: a wrong code, no code answered with No, and no code answered
// with Yes. Only the last one may create a note.
TEST_F(TNoteSigningTest, WrongCodeIsRetypedAndNoCodeAsksBeforeSavingUnsigned) {
    ASSERT_TRUE(StartFor());
    auto* signature = Find<QLineEdit>("edtSigDC");
    const std::int64_t before = Notes();
    {
        TScriptedMessageBoxes boxes;
        boxes.Expect(QStringLiteral("Invalid Signature Code"), mbOK,
                     QStringLiteral("Please retype your signature code"));
        TypeSignature(QStringLiteral("WRONG99"));
        Window->SubmitNote();
        // The emptied field is also the input of the next step: SubmitNote is called again without
        // typing, which makes it a submission without a code.
        EXPECT_TRUE(signature->text().isEmpty());
        boxes.Expect(QStringLiteral("Save Without Signature?"), mbNo);
        Window->SubmitNote();
        // Checked after both failed attempts; a note created and deleted again would still raise
        // this count.
        EXPECT_EQ(Notes(), before);
        EXPECT_TRUE(Window->Run().NoteId.isEmpty());
        EXPECT_EQ(boxes.Pending(), 0);
    }
    {
        TScriptedMessageBoxes boxes;
        boxes.Expect(QStringLiteral("Save Without Signature?"), mbYes);
        Window->SubmitNote();
        EXPECT_EQ(boxes.Pending(), 0);
    }
    ASSERT_FALSE(Window->Run().NoteId.isEmpty());
    EXPECT_EQ(Notes(), before + 1);
    EXPECT_EQ(NoteField("status"), "unsigned");
    EXPECT_EQ(NoteField("title"), Window->Site().ClinicNoteTitle.toStdString());
    EXPECT_EQ(NoteField("author_id"), "10");
    // Submitting a note leaves the mode at 1. The tests of the lab orders set it to 2 themselves
    // before they call CheckCosignature.
    EXPECT_EQ(Window->Run().CosignMode, 1);
    EXPECT_TRUE(signature->isHidden());

    // Filing sends the signing call with the empty code: the note stays unsigned, its
    // locations set.
    Window->FileProgressNote();
    EXPECT_EQ(NoteField("status"), "unsigned");
    EXPECT_EQ(NoteField("location"), Window->Run().EncounterLocation.toStdString());
    EXPECT_EQ(NoteField("visit_location"), Window->Run().EncounterLocation.toStdString());
    // The status alone would look the same if no signing had been tried. The logged call with the
    // note's id as its first parameter proves that it was sent.
    EXPECT_EQ(LastParameters(QStringLiteral("NTQ SIGN RECORD")).value(0), Window->Run().NoteId);
}

TEST_F(TNoteSigningTest, InterimNoteIsKeptLineByLineAndSignedWhenFiled) {
    ASSERT_TRUE(StartFor());
    ShowExitPage();
    Find<QRadioButton>("rbSoffice")->click();
    Find<QPushButton>("btnInterimNote")->click();
    ASSERT_TRUE(Editor()->NoteShown());
    // Copied before submitting, because the editor is closed afterwards and the lines are needed
    // to compare with the stored text.
    const QStringList lines = Editor()->NoteLines();
    ASSERT_GT(lines.size(), 3);
    EXPECT_EQ(Window->Run().NoteTitle, Window->Site().ClinicNoteTitle);
    TypeSignature(QStringLiteral("PAULA123"));
    auto* submit = Find<QPushButton>("btnDCsign");
    // The same button has two uses. Only with this caption does a click submit; in the discharge
    // test its first click merely shows the signature field.
    ASSERT_EQ(submit->text(), kSubmitNoteCaption);
    submit->click();
    // Kept in a variable for the stored lines and for the last check, which is made after the
    // window has closed.
    const std::string note = Window->Run().NoteId.toStdString();
    ASSERT_FALSE(note.empty());
    EXPECT_EQ(NoteField("status"), "unsigned");
    EXPECT_EQ(StoredLines(note), StdLines(lines));
    // Face-to-face credit of the demo clinic for an office visit; the category goes with it.
    EXPECT_EQ(Window->Run().EncounterLocation, QStringLiteral("240"));
    EXPECT_EQ(NoteField("visit_string"), "240;" + Window->Run().VisitDateTime.toStdString() + ";A");
    // One note per visit: the editor is closed and no other note can be begun.
    EXPECT_TRUE(Editor()->isHidden());
    for (const char* button : {"btnIntakeNote", "btnInterimNote", "btnDCstart"})
        EXPECT_FALSE(Find<QPushButton>(button)->isEnabled()) << button;

    Window->FileProgressNote();
    EXPECT_EQ(NoteField("status"), "signed");
    EXPECT_EQ(NoteField("signed_by"), "10");
    EXPECT_EQ(NoteField("location"), "240");
    EXPECT_TRUE(Find<QLineEdit>("edtSigDC")->text().isEmpty());
    // By now the code has been used twice, for the check at submission and for the signing.
    // Neither use may leave it readable in the call log.
    EXPECT_FALSE(CallLogHolds(QStringLiteral("PAULA123")));
    // Signed: closing asks nothing more about it (only about the visit typed and not saved).
    {
        TScriptedMessageBoxes closing;
        closing.Expect(QStringLiteral("Visit Not Saved"), mbNo);
        Window->close();
        EXPECT_EQ(closing.Pending(), 0);
    }
    // Closing must leave a signed note alone, unlike a pending one, which is filed or deleted at
    // that point.
    EXPECT_EQ(NoteField("status", note), "signed");
}

TEST_F(TNoteSigningTest, DischargeNoteIsViewedConfirmedAndEndsTheEnrolment) {
    ASSERT_TRUE(StartFor());
    ShowExitPage();
    Find<QPushButton>("btnDCstart")->click();
    // The only reason this test ticks. The stored note is expected to open with the sentence about
    // conditions that were not maintained.
    Find<QCheckBox>("ckbPViol")->click();
    auto* sign = Find<QPushButton>("btnDCsign");
    sign->click(); // "&Sign Note" shows the signature field
    ASSERT_EQ(sign->text(), kSubmitNoteCaption);
    auto* discharged = Find<QCheckBox>("ckbDC");
    const std::int64_t before = Notes();
    TScriptedMessageBoxes boxes;
    // The text was never viewed: it is made first, then the discharge is confirmed.
    boxes.Expect(QStringLiteral("Confirm Discharge"), mbNo,
                 QStringLiteral("Sending a Discharge note will also inactivate patient from anticoagulation "
                                "clinic.  Send Note?"));
    TypeSignature(QStringLiteral("PAULA123"));
    sign->click();
    EXPECT_TRUE(Editor()->DischargeTextBuilt());
    EXPECT_EQ(Notes(), before);
    // With No the discharge box stays clear and no note exists. Only the Yes further down ticks
    // it, together with creating the note.
    EXPECT_FALSE(discharged->isChecked());

    boxes.Expect(QStringLiteral("Confirm Discharge"), mbYes);
    TypeSignature(QStringLiteral("PAULA123"));
    sign->click();
    EXPECT_EQ(boxes.Pending(), 0);
    ASSERT_EQ(Notes(), before + 1);
    EXPECT_EQ(NoteField("title"), Window->Site().DischargeNoteTitle.toStdString());
    const std::vector<std::string> lines = StoredLines(Window->Run().NoteId.toStdString());
    ASSERT_FALSE(lines.empty());
    // rfind with the start position 0 can match only at the very beginning, so this checks how the
    // line starts, whatever follows the sentence.
    EXPECT_EQ(lines.front().rfind(
                  "Patient has not maintained conditions of Anticoagulation Treatment Agreement.", 0),
              0u);
    EXPECT_TRUE(discharged->isChecked());
    // The discharge is not saved before the visit is completed: closing asks about it first.
    boxes.Expect(QStringLiteral("Visit Not Saved"), mbNo);
    // The question about the visit comes before the one about the note. No to this one means that
    // the pending discharge note is not filed.
    boxes.Expect(QStringLiteral("File Progress Note?"), mbNo);
    Window->close();
    EXPECT_EQ(boxes.Pending(), 0);
}

TEST_F(TNoteSigningTest, PharmacistNamesTheDefaultCosignerWithTheKeyboard) {
    SignOnAsPharmacist();
    ASSERT_TRUE(StartFor());
    bool shown = false;
    // Installed ahead of SubmitNote, which does not return before the dialog is closed; the checks
    // inside run while it is open. The flag is captured by reference and therefore declared before
    // the driver.
    auto driver = DriveNextModal<TfrmCosign>(QStringLiteral("frmCosign"), [&shown](TfrmCosign* dialog) {
        shown = true;
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("edtCoSign"));
        auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("butCoSign"));
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Choose a Co-signer:"));
        EXPECT_EQ(dialog->findChild<QPushButton*>(QStringLiteral("butXCoSign"))->text(),
                  QStringLiteral("&Cancel Note"));
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("lblCoSign"))->text(),
                  QStringLiteral("You must choose a co-signer before signing this document."));
        // The default co-signer stands in the name field and is selected in the list.
        EXPECT_EQ(name->text(), QStringLiteral("PROVIDER,PAULA"));
        EXPECT_EQ(dialog->lbCoSign()->ItemID(), QStringLiteral("10"));
        // The default stands in the field and is selected in the list, yet "&OK" is still
        // disabled: it is an offer until the user takes it.
        EXPECT_FALSE(ok->isEnabled());
        // Enter takes the list's first entry, a second Enter presses "&OK".
        QTest::keyClick(name, Qt::Key_Return);
        EXPECT_TRUE(ok->isEnabled());
        QTest::keyClick(name, Qt::Key_Return);
    });
    TypeSignature(QStringLiteral("PETE1234"));
    Window->SubmitNote();
    EXPECT_TRUE(driver->Done());
    EXPECT_TRUE(shown);
    ASSERT_FALSE(Window->Run().NoteId.isEmpty());
    EXPECT_EQ(Window->Run().CosignerId, QStringLiteral("10"));
    EXPECT_EQ(NoteField("cosigner_id"), "10");
    EXPECT_EQ(NoteField("author_id"), "11");
    // The author's signature alone brings the note to signed; no step by the co-signer is needed
    // for that.
    Window->FileProgressNote();
    EXPECT_EQ(NoteField("status"), "signed");
}

TEST_F(TNoteSigningTest, CancellingTheCosignerDeletesTheNote) {
    SignOnAsPharmacist();
    ASSERT_TRUE(StartFor());
    // The note already exists on the server when this dialog opens, so cancelling has to delete it
    // and not just stop the submission.
    auto driver = DriveNextModal<TfrmCosign>(QStringLiteral("frmCosign"), [](TfrmCosign* dialog) {
        dialog->findChild<QPushButton*>(QStringLiteral("butXCoSign"))->click();
    });
    TypeSignature(QStringLiteral("PETE1234"));
    Window->SubmitNote();
    EXPECT_TRUE(driver->Done());
    EXPECT_TRUE(Window->Run().NoteId.isEmpty());
    EXPECT_TRUE(Find<QLineEdit>("edtSigDC")->text().isEmpty());
    // The run has dropped the id by now, so the id of the deleted note is taken from the logged
    // delete call. The size is asserted first because first() needs an element.
    const QStringList deleted = LastParameters(QStringLiteral("NTQ DELETE RECORD"));
    ASSERT_EQ(deleted.size(), 1);
    EXPECT_EQ(NoteField("status", deleted.first().toStdString()), "deleted");
    // Nothing is left to file or to ask about.
    Window->close();
    // The empty list means that no signing call is in the log, so closing did not try to file the
    // deleted note.
    EXPECT_EQ(LastParameters(QStringLiteral("NTQ SIGN RECORD")), QStringList());
}

TEST_F(TNoteSigningTest, ProviderWithKdesOrdersAloneWithoutTheDialog) {
    ASSERT_TRUE(StartFor());
    // Mode 2 makes CheckCosignature ask about the provider for lab orders; the mode is set by hand
    // here because no visit is being completed.
    Window->Run().CosignMode = 2;
    // Keys may already have been asked for during the start, so the calls are counted before and
    // after. The difference of three belongs to CheckCosignature alone.
    const qsizetype asked = CallOrder().count(QStringLiteral("KDWU HASKEY"));
    EXPECT_EQ(Window->CheckCosignature(), QStringLiteral("0"));
    EXPECT_EQ(CallOrder().count(QStringLiteral("KDWU HASKEY")), asked + 3);
    // The call list covers the whole session, so this holds for the start of the patient as well
    // as for the check itself.
    EXPECT_FALSE(CallOrder().contains(QStringLiteral("KDWTPP GETDCOS")));
    // With no mode, nobody is asked for.
    Window->Run().CosignMode = 0;
    EXPECT_EQ(Window->CheckCosignature(QStringLiteral("1")), QString());
}

TEST_F(TNoteSigningTest, PharmacistChoosesTheProviderTheOrdersArePlacedUnder) {
    SignOnAsPharmacist();
    ASSERT_TRUE(StartFor());
    // Both boxes are ticked, so two orders are expected, 501 for the INR and 502 for the CBC.
    Find<QCheckBox>("ckbOrderINR")->setChecked(true);
    Find<QCheckBox>("ckbOrderCBC")->setChecked(true);
    const std::int64_t before =
        Server->Db().QueryInt("SELECT COUNT(*) FROM orders WHERE patient_id = ?", 100);
    Window->Run().CosignMode = 2;
    QStringList searched;
    auto driver = DriveNextModal<TfrmCosign>(QStringLiteral("frmCosign"), [&searched](TfrmCosign* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Choose a Provider for the Order(s)."));
        EXPECT_EQ(dialog->findChild<QPushButton*>(QStringLiteral("butXCoSign"))->text(),
                  QStringLiteral("&Cancel Order"));
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("edtCoSign"));
        {
            // "&OK" with nothing typed names nobody.
            TScriptedMessageBoxes boxes;
            boxes.Expect(QStringLiteral("Need Pharmacist"), mbOK, QStringLiteral("No Pharmacist selected."));
            name->clear();
            // The slot is called directly, because "&OK" is disabled until an entry is taken and a
            // click on a disabled button does nothing.
            dialog->butCoSignClick();
            EXPECT_TRUE(dialog->isVisible());
        }
        QTest::keyClicks(name, QStringLiteral("prov"));
        // Read right after the typing, while the search is still the last logged call of its kind;
        // the values are compared after the dialog has closed.
        searched = LastParameters(QStringLiteral("KDWTPP GETCOS"));
        ASSERT_GT(dialog->lbCoSign()->Count(), 0);
        // A list record is id^name^title. Its first piece is the id that later appears as the
        // provider of the orders.
        EXPECT_EQ(dialog->lbCoSign()->Record(0), QStringLiteral("10^PROVIDER,PAULA^PHYSICIAN"));
        QTest::keyClick(name, Qt::Key_Return);
        dialog->findChild<QPushButton*>(QStringLiteral("butCoSign"))->click();
    });
    EXPECT_EQ(Window->CheckCosignature(), QStringLiteral("1"));
    EXPECT_TRUE(driver->Done());
    // Four letters typed search from the first two in upper case.
    EXPECT_EQ(searched, (QStringList{QStringLiteral("PR"), QStringLiteral("1"), QString()}));
    EXPECT_EQ(Server->Db().QueryInt("SELECT COUNT(*) FROM orders WHERE patient_id = ?", 100), before + 2);
    // The inner query takes the two newest orders, newest first. 502 standing before 501 therefore
    // means that the INR order was placed first and the CBC order after it.
    EXPECT_EQ(
        Server->Db().QueryText("SELECT group_concat(item_id || '/' || provider_id || '/' || ordered_by, ' ') "
                               "FROM (SELECT * FROM orders WHERE patient_id = 100 ORDER BY id DESC LIMIT 2)"),
        "502/10/11 501/10/11");
    // The orders are due on the draw date shown on the page. Only the first ten characters of due
    // are compared, so its time of day does not matter.
    const QDate draw = Window->ExitPage()->NextDrawDate();
    EXPECT_EQ(Server->Db().QueryText(
                  "SELECT substr(due, 1, 10) FROM orders WHERE patient_id = 100 ORDER BY id DESC"),
              draw.toString(Qt::ISODate).toStdString());
}

TEST_F(TNoteSigningTest, StartNoteResolvesTheOnlyPendingConsult) {
    Sql("INSERT INTO consults(patient_id, service, title, requested_at, status) VALUES(100, "
        "'ANTICOAGULATION CONSULT', 'Manage warfarin', '2026-12-01', 'pending')");
    // The row just inserted has the highest id, which picks it out even if the patient had other
    // consults before.
    const std::string consult = Server->Db().QueryText("SELECT MAX(id) FROM consults WHERE patient_id = 100");
    ASSERT_TRUE(StartFor());
    // Pending consults are offered with a start note, so the clinic note title set by StartFor is
    // replaced before the note is submitted.
    Window->Run().NoteTitle = Window->Site().StartNoteTitle;
    TypeSignature(QStringLiteral("PAULA123"));
    Window->SubmitNote();
    // Has to be copied now: after the consult is completed the run no longer holds a note id, and
    // the last checks need it.
    const std::string note = Window->Run().NoteId.toStdString();
    ASSERT_FALSE(note.empty());

    TScriptedMessageBoxes boxes;
    boxes.Expect(QStringLiteral("Pending Consult(s)"), mbYes, QStringLiteral("resolve with the same note?"));
    // Yes to the question does not complete the consult yet. Filing returns with the panel open,
    // and the consult waits for the button.
    Window->FileProgressNote();
    EXPECT_TRUE(Window->ConsultsPending());
    auto* panel = Find<TConsultPanel>("pnlConsult");
    EXPECT_FALSE(panel->isHidden());
    EXPECT_EQ(Find<QListWidget>("lbxConsult")->count(), 1);
    // The only consult is taken without being highlighted.
    boxes.Expect(QStringLiteral("Consult Complete"), mbOK, QStringLiteral("Consult completed; alert sent."));
    Find<QPushButton>("btnConsult")->click();
    EXPECT_EQ(boxes.Pending(), 0);
    // With the consult complete the run has let go of the note, so nothing is left for a later
    // step to file again.
    EXPECT_TRUE(Window->Run().NoteId.isEmpty());
    EXPECT_EQ(Server->Db().QueryText("SELECT status || '/' || note_id FROM consults WHERE id = ?", consult),
              "complete/" + note);
    EXPECT_EQ(NoteField("status", note), "signed");
}

TEST_F(TNoteSigningTest, NoToPendingConsultsSaysTheVisitIsFiledAndASecondCompleteSendsNothingAgain) {
    Sql("INSERT INTO consults(patient_id, service, title, requested_at, status) VALUES(100, "
        "'ANTICOAGULATION CONSULT', 'Manage warfarin', '2026-12-01', 'pending')");
    ASSERT_TRUE(StartFor());
    ShowExitPage();
    Window->Run().NoteTitle = Window->Site().StartNoteTitle;
    TypeSignature(QStringLiteral("PAULA123"));
    Window->SubmitNote();
    const std::string note = Window->Run().NoteId.toStdString();
    ASSERT_FALSE(note.empty());
    QDate draw = Today().addDays(21);
    // Qt counts Monday as 1 and Sunday as 7, so a Saturday is moved on by two days and a Sunday by
    // one, both to Monday.
    while (draw.dayOfWeek() > 5)
        draw = draw.addDays(1);
    Window->ExitPage()->ShowNextDraw(draw);
    Find<QCheckBox>("ckbNone")->setChecked(true);
    Find<QPlainTextEdit>("memNCom")->setPlainText(QStringLiteral("INR in goal."));
    const std::string visit = Window->Run().VisitDateTime.toStdString();
    // Counts the entries by the visit's time, so filing the same visit twice would give "2". The
    // time is held in its own variable, as the lambda is used again after the window has closed.
    const auto entries = [this, &visit] {
        return Server->Db().QueryText("SELECT COUNT(*) FROM flowsheet_entries WHERE visit_datetime = ?",
                                      visit);
    };
    {
        TScriptedMessageBoxes boxes;
        boxes.Expect(QStringLiteral("Pending Consult(s)"), mbNo);
        boxes.Expect(QStringLiteral("Visit Filed"), mbOK, QStringLiteral("Left: the pending consult(s)"));
        Find<QPushButton>("btnComp")->click();
        EXPECT_EQ(boxes.Pending(), 0);
    }
    // No to the consults still files the visit and signs the note, but it does not end the
    // program: the window stays open because the consult is left.
    EXPECT_EQ(Terminations, 0);
    EXPECT_TRUE(Window->isVisible());
    EXPECT_EQ(NoteField("status", note), "signed");
    EXPECT_EQ(entries(), "1");
    // Taken after the first completion, as the mark that the second press must not go beyond.
    const std::int64_t writes = Server->Db().QueryInt("SELECT COUNT(*) FROM audit WHERE patient_id = ?", 100);

    // Pressed again: nothing is sent again (no second signing, which the server would refuse),
    // and the window closes without asking about the note or the visit.
    {
        TScriptedMessageBoxes boxes;
        boxes.Expect(QStringLiteral("Visit Filed"), mbOK, QStringLiteral("nothing is sent again"));
        Find<QPushButton>("btnComp")->click();
        EXPECT_EQ(boxes.Pending(), 0);
    }
    EXPECT_FALSE(Window->isVisible());
    EXPECT_EQ(entries(), "1");
    // The closing window gives back its record lock, which the audit notes as an unlock, so those
    // entries are left out here. The first count has no such filter and therefore relies on no
    // unlock having been written before it.
    EXPECT_EQ(Server->Db().QueryInt("SELECT COUNT(*) FROM audit WHERE patient_id = ? AND procedure <> "
                                    "'KDTV1 UNLOCK'",
                                    100),
              writes);
}

TEST_F(TNoteSigningTest, ClosingWithAPendingNoteFilesOrDeletesIt) {
    // The two answers settle the note in opposite ways, but either way no pending note is left
    // behind: Yes signs it and No deletes it.
    const struct {
        TMessageButton Answer;
        const char* Status;
    } cases[] = {{mbYes, "signed"}, {mbNo, "deleted"}};
    // Each pass starts the patient anew with its own window and its own note, so the second answer
    // does not depend on the first.
    for (const auto& c : cases) {
        ASSERT_TRUE(StartFor());
        TypeSignature(QStringLiteral("PAULA123"));
        Window->SubmitNote();
        // The status is read by this copy, as it is checked after the window has closed.
        const std::string note = Window->Run().NoteId.toStdString();
        ASSERT_FALSE(note.empty());
        TScriptedMessageBoxes boxes;
        boxes.Expect(QStringLiteral("File Progress Note?"), c.Answer,
                     QStringLiteral("You have a progress note, do you want to file it?"));
        Window->close();
        EXPECT_EQ(boxes.Pending(), 0);
        EXPECT_EQ(NoteField("status", note), c.Status);
        // The dialog and the window go first and the remote call layer last, so that the
        // connection is still there while they are destroyed. The next pass needs all three gone
        // for a fresh start.
        BridgeDialog.reset();
        Window.reset();
        ResetRemoteCallLayer();
    }
}

// A run that ends without its closing steps (the program killed) leaves its note unsigned on the
// server. Another user's start of the patient says nothing of it; the author's next start tells
// him once, as the window is first active, that the note waits for his signature.
TEST_F(TNoteSigningTest, NoteLeftUnsignedByAKilledRunIsAnnouncedToItsAuthorOnly) {
    // Ends a run the hard way and then waits for the server. The wait is a poll because the server
    // learns of the dropped connection only some time later, and a start before that could meet
    // the record still locked by the old session.
    auto endRun = [this] {
        BridgeDialog.reset();
        Window.reset(); // no closing steps: the pending note is not settled
        ResetRemoteCallLayer();
        // The dropped session's record lock ends with it.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !Server->Server().Locks().Holder(100).has_value(); }));
    };
    ASSERT_TRUE(StartFor());
    TypeSignature(QStringLiteral("PAULA123"));
    Window->SubmitNote();
    const std::string note = Window->Run().NoteId.toStdString();
    ASSERT_FALSE(note.empty());
    endRun();
    ASSERT_EQ(NoteField("status", note), "unsigned");
    // Rearranges the stored creation time into month/day/year. substr counts from 1, so of
    // 2026-12-15 it takes 12 from position 6, 15 from position 9 and 2026 from position 1.
    // DisplayServerDate is given this form further down.
    const std::string created =
        Server->Db().QueryText("SELECT substr(created_at, 6, 2) || '/' || substr(created_at, 9, 2) || '/' || "
                               "substr(created_at, 1, 4) "
                               "FROM notes WHERE id = ?",
                               note);

    // Another author: no box (one outside the script fails the test).
    SignOnAsPharmacist();
    ASSERT_TRUE(StartFor());
    ShowAndActivate();
    // The window is closed the normal way if it is still open. No box is scripted for it either,
    // so a question at closing would also fail the test.
    if (Window->isVisible())
        Window->close();
    endRun();

    // Back to the author's codes, since SignOnAsPharmacist changed the ones the fixture signs on
    // with.
    AccessCode = QStringLiteral("prov1234");
    VerifyCode = QStringLiteral("prov1234!!");
    ASSERT_TRUE(StartFor());
    // Created after the start and before the window is shown, because the message belongs to the
    // first activation and not to StartFor.
    TScriptedMessageBoxes boxes;
    boxes.Expect(QStringLiteral("Unsigned Progress Note"), mbOK,
                 QStringLiteral("You have an unsigned progress note for this patient from ") +
                     DisplayServerDate(QString::fromStdString(created)) +
                     QStringLiteral(".\r\nIt is waiting on the server for your signature"));
    ShowAndActivate();
    // The box may come up only after ShowAndActivate has returned, so the test waits for it
    // instead of checking at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return boxes.Pending() == 0; }));
    // Told once: the window's next activation shows nothing more.
    Window->FormActivate();
    // Pending() is already 0 and would not show a repetition, so the boxes actually shown are
    // counted.
    EXPECT_EQ(boxes.Shown().size(), 1);
    // The message only tells of the note. Its status is unchanged, so it still waits for the
    // signature.
    EXPECT_EQ(NoteField("status", note), "unsigned");
}

// The whole road for a pharmacist: the note names its co-signer when submitted, the completion
// has him choose the provider of the INR order, and the note is signed as the visit is saved.
TEST_F(TNoteSigningTest, PharmacistCompletesAVisitWithCosignerAndOrderingProvider) {
    // This data is reached without a window and so can outlast one; it is cleared before the start
    // to keep conditions from an earlier test out of the dialog answered below.
    ProgramVQEData().Clear();
    SignOnAsPharmacist();
    ASSERT_TRUE(StartFor());
    ShowExitPage();
    QDate draw = Today().addDays(21);
    while (draw.dayOfWeek() > 5)
        draw = draw.addDays(1);
    Window->ExitPage()->ShowNextDraw(draw);
    Find<QRadioButton>("rbSoffice")->click();
    Find<QPlainTextEdit>("memNCom")->setPlainText(QStringLiteral("INR in goal. No change."));
    // Both boxes are set explicitly, so the outcome does not depend on what the page ticked by
    // itself: one order, for the INR, is expected.
    Find<QCheckBox>("ckbOrderINR")->setChecked(true);
    Find<QCheckBox>("ckbOrderCBC")->setChecked(false);

    // Enter takes the offered default, a second Enter presses "&OK".
    const auto chooseDefault = [](TfrmCosign* dialog) {
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("edtCoSign"));
        QTest::keyClick(name, Qt::Key_Return);
        QTest::keyClick(name, Qt::Key_Return);
    };
    Find<QPushButton>("btnInterimNote")->click();
    const QStringList lines = Editor()->NoteLines();
    TypeSignature(QStringLiteral("PETE1234"));
    // Serves the co-signer question at submission. The driver for the ordering provider is
    // installed only after this one is done, because both wait for a dialog of the same name.
    auto cosigner = DriveNextModal<TfrmCosign>(QStringLiteral("frmCosign"), chooseDefault);
    Find<QPushButton>("btnDCsign")->click();
    EXPECT_TRUE(cosigner->Done());
    const std::string note = Window->Run().NoteId.toStdString();
    ASSERT_FALSE(note.empty());

    QString providerTitle;
    // The title is only stored here and compared after the click, which shows that this second
    // opening of the dialog asked for the ordering provider and not for a co-signer again.
    auto provider = DriveNextModal<TfrmCosign>(QStringLiteral("frmCosign"), [&](TfrmCosign* dialog) {
        providerTitle = dialog->windowTitle();
        chooseDefault(dialog);
    });
    // The click on btnComp opens this dialog as well as the provider dialog before it returns, so
    // both drivers have to be ready beforehand. Their different names keep them apart.
    auto conditions = DriveNextModal<TfrmVQE>(QStringLiteral("frmVQE"), [](TfrmVQE* dialog) {
        dialog->findChild<QCheckBox*>(QStringLiteral("chkSCYes"))->click();
        dialog->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
    });
    Find<QPushButton>("btnComp")->click();
    EXPECT_TRUE(provider->Done());
    EXPECT_TRUE(conditions->Done());
    EXPECT_EQ(providerTitle, QStringLiteral("Choose a Provider for the Order(s)."));
    // A visit completed with nothing left over ends the program once, in contrast to the test with
    // the pending consult, where the count stays 0.
    EXPECT_EQ(Terminations, 1);

    EXPECT_EQ(NoteField("status || '/' || cosigner_id || '/' || author_id", note), "signed/10/11");
    EXPECT_EQ(StoredLines(note), StdLines(lines));
    EXPECT_EQ(Server->Db().QueryText("SELECT item_id || '/' || provider_id || '/' || ordered_by FROM orders "
                                     "WHERE patient_id = 100 ORDER BY id DESC"),
              "501/10/11");
    // The encounter has the pharmacist, 11, as its provider and 10 as co-signer, whereas the order
    // above has 10 as its provider and 11 as the one who entered it. COALESCE keeps a missing
    // co-signer from turning the whole text into NULL.
    EXPECT_EQ(Server->Db().QueryText("SELECT COALESCE(cosigner_id, '') || '/' || provider_id FROM encounters "
                                     "WHERE visit_datetime = ?",
                                     Window->Run().VisitDateTime.toStdString()),
              "10/11");
}

} // namespace
