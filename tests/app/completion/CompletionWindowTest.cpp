// Completing a visit in the real window against the in-process server: the whole road from
// start-up to the saved entry that the next start shows, the temporary save, the missed
// appointment, the complication filed alone, a new patient, a refused save tried again, and the
// checks that stop a completion before anything is sent.
#include "StartupHarness.h"

#include "app/flowsheet/FlowsheetPage.h"
#include "app/logic/completion/VisitRecovery.h"
#include "app/pages/EnterInfoPage.h"
#include "app/pages/ExitPage.h"
#include "app/pages/HeaderPanel.h"
#include "app/pages/PageKit.h"
#include "app/pages/PreferencesPage.h"
#include "base/Clock.h"
#include "base/DateTexts.h"
#include "broker/SharedBroker.h"
#include "broker/Telvar.h"
#include "encounter/TfrmVQE.h"
#include "encounter/VQEData.h"
#include "foundation/remote/RemoteCall.h"

#include <QCheckBox>
#include <QCursor>
#include <QDateEdit>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>

#include <sys/stat.h>

using app::ShortDateText;
using app::ShortDateValue;

namespace {

// A weekday three weeks or more ahead: a next draw no check objects to.
QDate NextWeekdayDraw() {
    // Starts 21 days ahead and moves a weekend on to Monday; Qt counts Monday as 1 and Sunday as
    // 7. If day 21 is a Saturday (6), two steps give day 23; a Sunday takes one step. The result
    // therefore lies 21 to 23 days ahead.
    QDate date = Today().addDays(21);
    while (date.dayOfWeek() > 5)
        date = date.addDays(1);
    return date;
}

// Drives the real window by its widgets and then reads the server's database to see what arrived.
// A test opens a patient, fills the exit page, prepares the answers to the dialogs it expects and
// presses the button; the helpers below are these steps. Terminations keeps counting across
// Restart, so a test that ends the program twice expects 2.
class CompletionTest : public TStartupFixture {
protected:
    // ASSERT_TRUE leaves only this helper, not the calling test, and needs the void return type. A
    // failed start is recorded as a failure, but the test body still runs on.
    void Open(const QString& patient) {
        ASSERT_TRUE(StartPatient(patient));
        ShowAndActivate();
    }
    // Plays a second program start against the same running server, so what the first run stored
    // is what the second one reads. It does not show the window; tests that work with the widgets
    // afterwards call ShowAndActivate themselves.
    bool Restart(const QString& patient) {
        if (Window)
            Window->close();
        // The dialog and the window go before the remote call layer is reset, so nothing of the
        // old run is left when the next start sets up its own connection.
        BridgeDialog.reset();
        Window.reset();
        ResetRemoteCallLayer();
        return StartPatient(patient);
    }
    // What a clinician fills in for an ordinary completed visit.
    void FillVisit(const QString& comment = QStringLiteral("INR in goal. No change.")) {
        // Sets the next draw, the visit kind and the comment each time it is called.
        // TheChecksStopTheCompletionInTheirOrder relies on this to undo what its previous case
        // spoiled; the indication code is not among these fields and has to be set separately.
        Window->pcMain()->setCurrentWidget(Window->ExitPage());
        Window->ExitPage()->ShowNextDraw(NextWeekdayDraw());
        Find<QRadioButton>("rbSoffice")->setChecked(true);
        Find<QPlainTextEdit>("memNCom")->setPlainText(comment);
    }
    // click() runs the whole completion before it returns, its modal dialogs included. Message box
    // scripts and dialog drivers must therefore be in place before this call.
    void PressComplete() { Find<QPushButton>("btnComp")->click(); }

    // Answers the next "Service Connection" dialog by clicking these boxes, then OK.
    std::unique_ptr<TModalDriver> AnswerConditions(QStringList boxes) {
        // The names are captured by value because the lambda runs later, when the dialog opens,
        // and by then the argument is gone. The caller keeps the returned driver and can ask
        // Done() whether the dialog came up.
        return DriveNextModal<TfrmVQE>(QStringLiteral("frmVQE"), [boxes](TfrmVQE* dialog) {
            // A box that is already ticked is left alone, since a click would clear it. A name the
            // dialog does not have is passed over without a failure. click() is used rather than
            // setChecked() because only a click emits the clicked signal.
            for (const QString& name : boxes)
                if (QCheckBox* box = dialog->findChild<QCheckBox*>(name); box && !box->isChecked())
                    box->click();
            dialog->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
        });
    }

    // Identifies the visit in the server's tables. It belongs to the current run, so a test that
    // restarts the program copies it first if it still needs the earlier visit.
    std::string Visit() const { return Window->Run().VisitDateTime.toStdString(); }
    // Runs a query with at most one placeholder; an empty value means that nothing is bound.
    // Without a result row it gives -1, which no COUNT(*) can return, so a query that yielded
    // nothing is not mistaken for a count of 0.
    std::int64_t Count(const std::string& sql, const std::string& value = {}) {
        TStatement st = Server->Db().Prepare(sql);
        if (!value.empty())
            st.Bind(1, value);
        return st.Step() ? st.Int(0) : -1;
    }
    // Works like Count for a text column. "?" stands for no row at all, which keeps a missing row
    // apart from a column that is empty, as inr_value is for a missed appointment.
    std::string Text(const std::string& sql, const std::string& value = {}) {
        TStatement st = Server->Db().Prepare(sql);
        if (!value.empty())
            st.Bind(1, value);
        return st.Step() ? st.Text(0) : std::string("?");
    }
    // Gives 1 for a stored visit and 0 for a refused one; a retry that stored the visit twice
    // would show as 2.
    std::int64_t EntriesOfVisit(const std::string& visit) {
        return Count("SELECT COUNT(*) FROM flowsheet_entries WHERE visit_datetime = ?", visit);
    }
    // The writes of the patient, oldest first, as the server's audit has them.
    QStringList Writes(const std::string& patient) {
        // Tests compare the whole list, so a call that is missing, repeated or out of order fails.
        // Opening a patient adds nothing to it: the refused and cancelled completions still expect
        // an empty list.
        QStringList writes;
        TStatement st = Server->Db().Prepare("SELECT procedure FROM audit WHERE patient_id = ? ORDER BY id");
        st.Bind(1, patient);
        while (st.Step())
            writes << QString::fromStdString(st.Text(0));
        return writes;
    }
};

// Follows one visit through every stage: the condition dialog asked twice, the sequence of server
// writes, the stored rows, and finally a second start that reads the entry back. Values to compare
// are taken from the window before the completion, because the restart replaces that window.
TEST_F(CompletionTest, AWholeVisitIsSavedAndTheNextStartShowsItsEntryLast) {
    // The answers are kept for the run; this one starts with none.
    ProgramVQEData().Clear();
    Open(QStringLiteral("100"));
    const QDate nextDraw = NextWeekdayDraw();
    FillVisit();
    // This tick is what puts KDTV ORDER at the head of the writes; the completions below that
    // leave it alone expect no order call.
    Find<QCheckBox>("ckbOrderINR")->setChecked(true);
    // The header's INR is what the entry must carry. An empty one would let the comparison after
    // the restart succeed without showing anything.
    const QString inr = Window->Header()->LastInrValue();
    ASSERT_FALSE(inr.isEmpty());
    const TDayTexts milligrams = Window->EnterInfo()->Milligrams();
    // The day doses are joined as the entry stores its schedule: 5 mg on each day gives
    // 5|5|5|5|5|5|5.
    const QString schedule = QStringList(milligrams.begin(), milligrams.end()).join(u'|');
    const std::string visit = Visit();
    // As a printed letter leaves them: one entry, its line break sent as a blank.
    Window->Run().PatientInstructions = {QStringLiteral("Take 5 mg every day.\r\nBring your pill bottles.")};

    // The conditions answered incompletely come back with a warning; then Service Connected Yes.
    std::unique_ptr<TModalDriver> second;
    // Pressing OK with nothing ticked brings the warning and then the same dialog again, all
    // inside the one PressComplete call. The driver for the second dialog is therefore set up
    // within the first one's callback, before its OK click. It is stored in the test's own
    // variable so that it outlives the callback.
    auto first = DriveNextModal<TfrmVQE>(QStringLiteral("frmVQE"), [&second](TfrmVQE* dialog) {
        second = DriveNextModal<TfrmVQE>(QStringLiteral("frmVQE"), [](TfrmVQE* again) {
            again->findChild<QCheckBox*>(QStringLiteral("chkSCYes"))->click();
            again->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
        });
        dialog->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
    });
    {
        TScriptedMessageBoxes boxes;
        boxes.Expect(QStringLiteral("Service Connection Required"), mbOK,
                     QStringLiteral("Need to choose Yes or No for Service Connected Condition"));
        PressComplete();
    }
    EXPECT_TRUE(first->Done());
    // The second driver exists only if the first callback ran, so the pointer is checked before
    // Done() is asked.
    ASSERT_TRUE(second && second->Done());
    EXPECT_EQ(Terminations, 1);

    // Orders, encounter, clearing call, record top, entry: in that order, each once.
    EXPECT_EQ(Writes("100"), (QStringList{QStringLiteral("KDTV ORDER"), QStringLiteral("KDTVX VQESET"),
                                          QStringLiteral("KDTV1 TERASE"), QStringLiteral("KDTV1 ADDTOP"),
                                          QStringLiteral("KDTV1 COMPTEST")}));
    EXPECT_EQ(EntriesOfVisit(visit), 1);
    // The first 38 characters are the conditions (37) and the blank after them; visit type and
    // location are cut off. SC~1 is the Yes that was clicked, and the conditions left unanswered
    // keep an empty value after their tilde.
    EXPECT_EQ(Text("SELECT conditions || ' ' || visit_type || ' ' || location FROM encounters WHERE "
                   "visit_datetime = ?",
                   visit)
                  .substr(0, 38),
              "^SC~1^AO~^IR~^EC~^MST~^HNC~^CV~^SHAD~ ");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM orders WHERE patient_id = 100 AND status = 'unsigned'"), 1);
    // The carriage return and the line feed each become one blank, hence the two blanks after
    // "day.". Had the text been split into two lines, group_concat would have put a | between
    // them.
    EXPECT_EQ(
        Text("SELECT group_concat(text, '|') FROM patient_instruction_lines WHERE entry_id = (SELECT id "
             "FROM flowsheet_entries WHERE visit_datetime = ?)",
             visit),
        "Take 5 mg every day.  Bring your pill bottles.");

    // The next start: the entry is the last of the flowsheet, with its comments, schedule and INR.
    TScriptedMessageBoxes quiet;
    // Always answers this caption however often it comes up, whereas Expect scripts one particular
    // box. The number of reminders at a start is not what is tested here.
    quiet.Always(QStringLiteral("Reminder"), mbOK);
    ASSERT_TRUE(Restart(QStringLiteral("100")));
    const TFlowsheetEntry& last = Window->Flowsheet()->Record().Entries.last();
    EXPECT_EQ(last.Inr(), inr);
    EXPECT_EQ(last.Schedule(), schedule);
    ASSERT_TRUE(last.Comments.has_value());
    // The typed comment comes first, then one automatic line that opens with the next draw and
    // closes with the user's name.
    ASSERT_EQ(last.Comments->size(), 2);
    EXPECT_EQ(last.Comments->at(0), QStringLiteral("INR in goal. No change."));
    EXPECT_TRUE(last.Comments->at(1).startsWith(QStringLiteral("Next draw: ") + DisplayDateText(nextDraw)))
        << last.Comments->at(1).toStdString();
    EXPECT_TRUE(last.Comments->at(1).endsWith(u" -" + Window->Run().UserCommentName))
        << last.Comments->at(1).toStdString();
    // The second run knows the date only from the server, so this shows that the next draw was
    // stored with the record as well as in the comment text.
    EXPECT_EQ(Window->Run().ScheduledDrawDate.date(), nextDraw);
}

// Saves a visit for the time being, restarts, and completes it. The id of the entry is remembered
// in between, to show that the completion turns the same row from TEMPSAVE to COMPLETE instead of
// adding another.
TEST_F(CompletionTest, ATemporarySaveIsRestoredAtTheNextStartAndCompletedIntoTheSameEntry) {
    Open(QStringLiteral("100"));
    FillVisit(QStringLiteral("Dose discussed."));
    {
        TScriptedMessageBoxes boxes;
        // FillVisit chose a draw three weeks ahead; the temporary save replaces it with today and
        // says so.
        boxes.Expect(QStringLiteral("Next Appointment Date"), mbOK,
                     QStringLiteral("Next appointment date is set to TODAY on a temporary save."));
        Find<QPushButton>("btnTempSave")->click();
    }
    EXPECT_EQ(Terminations, 1);
    EXPECT_EQ(Window->Run().SaveMode, QStringLiteral("TEMPSAVE"));
    EXPECT_EQ(Window->ExitPage()->NextDrawDate(), Today());
    // No encounter, no orders, no clearing call; nothing is filed for the encounter.
    EXPECT_EQ(Writes("100"), (QStringList{QStringLiteral("KDTV1 ADDTOP"), QStringLiteral("KDTV1 COMPTEST")}));
    // The past INR test below expects the same visit type "0"; that entry files no encounter data
    // either.
    EXPECT_EQ(Window->Run().VisitTypeCode, QStringLiteral("0"));
    EXPECT_EQ(Window->Run().EncounterLocation, Window->Site().NoCreditLocation);
    // Sorting by line number downwards and taking one row picks the last comment line. The user's
    // name is in lower case here, unlike in the closing line of a completed visit.
    EXPECT_EQ(
        Text("SELECT text FROM flowsheet_comment_lines WHERE entry_id = (SELECT id FROM flowsheet_entries "
             "WHERE patient_id = 100 AND status = 'TEMPSAVE') ORDER BY line_no DESC LIMIT 1"),
        QString(u"ENTRY IN PROGRESS - " + Window->Run().UserCommentName.toLower()).toStdString());
    const std::string entry =
        Text("SELECT id FROM flowsheet_entries WHERE patient_id = 100 AND status = 'TEMPSAVE'");
    // "?" would mean that no temporary entry was stored, and the checks by id further down would
    // then have no row to look at.
    ASSERT_NE(entry, "?");

    TScriptedMessageBoxes quiet;
    quiet.Always(QStringLiteral("Reminder"), mbOK);
    ASSERT_TRUE(Restart(QStringLiteral("100")));
    ShowAndActivate();
    EXPECT_EQ(Window->Run().RecordStatus, QStringLiteral("TEMPSAVE"));
    EXPECT_EQ(Find<QLabel>("lblNewHead")->text(), QStringLiteral("Flow Sheet Entry in Progress:"));
    // Comes from the server by way of the new window, since the old window with the typed text is
    // gone.
    const QStringList restored = Window->EnterInfo()->Comments();
    ASSERT_FALSE(restored.isEmpty());
    EXPECT_EQ(restored.first(), QStringLiteral("Dose discussed."));

    // FillVisit is not used here, because it would type a new comment over the restored one, and
    // the stored comment is checked at the end. The next draw does have to be set again: the
    // temporary save had moved it to today.
    Window->pcMain()->setCurrentWidget(Window->ExitPage());
    Window->ExitPage()->ShowNextDraw(NextWeekdayDraw());
    Find<QRadioButton>("rbSoffice")->setChecked(true);
    // Both conditions are answered No, so the encounter holds SC~0 and AO~0 while the others stay
    // empty.
    auto conditions = AnswerConditions({QStringLiteral("chkSCNo"), QStringLiteral("chkAONo")});
    PressComplete();
    EXPECT_TRUE(conditions->Done());
    EXPECT_EQ(Terminations, 2);
    // No temporary entry may remain, and the row with the remembered id must now be the completed
    // one. Together these rule out a second entry beside the first.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM flowsheet_entries WHERE patient_id = 100 AND status = 'TEMPSAVE'"),
              0);
    EXPECT_EQ(Text("SELECT status FROM flowsheet_entries WHERE id = ?", entry), "COMPLETE");
    EXPECT_EQ(Text("SELECT text FROM flowsheet_comment_lines WHERE entry_id = ? AND line_no = 1", entry),
              "Dose discussed.");
    EXPECT_EQ(Text("SELECT conditions FROM encounters WHERE patient_id = 100"),
              "^SC~0^AO~0^IR~^EC~^MST~^HNC~^CV~^SHAD~");
}

// Sets the missed appointment flag, lets a past draw date stop the first try, and completes on the
// second. The entry has no INR but keeps the date of the one that was cleared.
TEST_F(CompletionTest, AMissedAppointmentIsRecordedWithItsReturnDate) {
    Open(QStringLiteral("100"));
    // Read before the button below empties the header, since the stored entry is compared with
    // this date at the end.
    const QString clearedDate = Window->Header()->LastInrDate();
    Window->pcMain()->setCurrentWidget(Window->EnterInfo());
    Window->EnterInfo()->SelectSubPage(TInfoSubPage::NewEntry);
    {
        TScriptedMessageBoxes boxes;
        boxes.Expect(QStringLiteral("Flag Set"), mbOK, QStringLiteral("Missed appointment flag set."));
        Find<QPushButton>("btnMissedAppt")->click();
    }
    EXPECT_TRUE(Window->Header()->LastInrValue().isEmpty());
    FillVisit(QStringLiteral("Patient did not come in."));

    // A next draw in the past is refused; with no INR in the header the no-show question comes first.
    Window->ExitPage()->ShowNextDraw(Today().addDays(-1));
    {
        TScriptedMessageBoxes boxes;
        // The boxes are scripted in the order they must appear: the question first, then the
        // refusal of the date.
        boxes.Expect(QStringLiteral("Possible No Show"), mbYes,
                     QStringLiteral("Record as missed appointment?"));
        boxes.Expect(QStringLiteral("Invalid Date"), mbOK, QStringLiteral(" is NOT a future date."));
        PressComplete();
    }
    // The Yes to the no-show question stays in the run even though the date then stopped the
    // completion. The second press files the entry with this 3.
    EXPECT_EQ(Window->Run().VisitTimingCode, 3);
    EXPECT_EQ(Terminations, 0);
    EXPECT_TRUE(Writes("100").isEmpty());

    const std::string visit = Visit();
    Window->ExitPage()->ShowNextDraw(NextWeekdayDraw());
    auto conditions = AnswerConditions({QStringLiteral("chkSCYes")});
    PressComplete();
    EXPECT_TRUE(conditions->Done());
    EXPECT_EQ(Terminations, 1);
    const std::string entry = Text("SELECT id FROM flowsheet_entries WHERE visit_datetime = ?", visit);
    // Timing code 3, the joining blank and an empty INR value give "3 " with nothing after the
    // blank.
    EXPECT_EQ(Text("SELECT timing_code || ' ' || inr_value FROM flowsheet_entries WHERE id = ?", entry),
              "3 ");
    // The entry takes the date of the cleared INR; its last comment names the return date.
    EXPECT_EQ(QString::fromStdString(Text("SELECT inr_date FROM flowsheet_entries WHERE id = ?", entry)),
              ShortDateValue(clearedDate).toString(Qt::ISODate));
    // The first 21 characters are exactly the fixed words up to the blank after the colon. The
    // return date that follows depends on the day of the test and is left out.
    EXPECT_EQ(Text("SELECT substr(text, 1, 21) FROM flowsheet_comment_lines WHERE entry_id = ? ORDER BY "
                   "line_no DESC LIMIT 1",
                   entry),
              "Missed Appt; return: ");
}

// Presses the same button three times: with nothing ticked, with the confirmation cancelled, and
// with it accepted. Only the last may write to the server, end the program and give up the lock.
TEST_F(CompletionTest, FileComplicationAndExitFilesTheReportAloneAndReleasesTheLock) {
    Open(QStringLiteral("100"));
    Window->pcMain()->setCurrentWidget(Window->EnterInfo());
    Window->EnterInfo()->SelectSubPage(TInfoSubPage::Complications);
    QPushButton* file = Find<QPushButton>("btnFileC");
    {
        TScriptedMessageBoxes boxes;
        boxes.Expect(QStringLiteral("No Changes Made"), mbOK, QStringLiteral("Nothing to file."));
        file->click();
    }
    // A click instead of setChecked, so that the page reacts as it does to a user and has
    // something to file.
    Find<QCheckBox>("ckbMinorC")->click();
    {
        TScriptedMessageBoxes boxes;
        boxes.Expect(QStringLiteral("File Complications Only"), mbCancel,
                     QStringLiteral("This will file JUST the complications report and exit.\r\n"
                                    "No other information will be saved."));
        file->click();
    }
    // Cancel must change nothing: the program goes on, and the patient stays locked for this user.
    EXPECT_EQ(Terminations, 0);
    EXPECT_TRUE(Server->Server().Locks().Holder(100).has_value());
    {
        TScriptedMessageBoxes boxes;
        boxes.Expect(QStringLiteral("File Complications Only"), mbOK);
        file->click();
    }
    EXPECT_EQ(Terminations, 1);
    EXPECT_EQ(Writes("100"), QStringList{QStringLiteral("KDTV3 COMPENT")});
    // An entry_id of NULL means that the report hangs on no flowsheet entry, which fits COMPENT
    // being the only write. The description closes with the day and the user who entered it.
    EXPECT_EQ(Text("SELECT code || ' ' || description FROM complications WHERE entry_id IS NULL"),
              QString(QStringLiteral("10 Minor Bleed^^         entered: ") + DisplayDateText(Today()) +
                      u" -" + Window->Run().UserCommentName)
                  .toStdString());
    EXPECT_FALSE(Server->Server().Locks().Holder(100).has_value());
}

// Opens a patient without a record, agrees to enrol, and completes the first visit. The enrolment
// reaches the server only with the completion.
TEST_F(CompletionTest, ANewPatientIsEnrolledByTheCompletion) {
    {
        TScriptedMessageBoxes boxes;
        // The question comes up during the start itself, so the script has to be in force around
        // Open.
        boxes.Expect(QStringLiteral("New Anticoagulation Patient"), mbYes);
        boxes.Always(QStringLiteral("Reminder"), mbOK);
        Open(QStringLiteral("101"));
    }
    EXPECT_TRUE(Window->Run().NewPatient);
    // No record holds a draw time yet: the picker offers the clinic's morning, not midnight.
    EXPECT_EQ(Window->ExitPage()->DrawTime(), QTime(8, 0));
    FillVisit(QStringLiteral("Intake visit."));
    // FillVisit sets no indication code, and a completion without one is stopped, as the checks
    // test shows. A patient without a record has none to bring along.
    Window->ExitPage()->SetDiagnosisCode(QStringLiteral("I48.91"));
    {
        // Patient 101 is asked no condition question.
        TScriptedMessageBoxes boxes;
        PressComplete();
    }
    EXPECT_EQ(Terminations, 1);
    // PTENTER stands where a known patient has the clearing call TERASE. No order was ticked, so
    // the encounter comes first.
    EXPECT_EQ(Writes("101"), (QStringList{QStringLiteral("KDTVX VQESET"), QStringLiteral("KDTV1 PTENTER"),
                                          QStringLiteral("KDTV1 ADDTOP"), QStringLiteral("KDTV1 COMPTEST")}));
    // PTENTER and ADDTOP both ran for this patient, yet they must leave one record top between
    // them.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM record_tops WHERE patient_id = 101"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM flowsheet_entries WHERE patient_id = 101"), 1);
    // No INR was taken: the entry has the visit's date, and the header shows no date alone.
    EXPECT_EQ(Text("SELECT inr_value || '/' || inr_date FROM flowsheet_entries WHERE patient_id = 101"),
              "/" + ShortDateValue(Window->Run().EntryDate).toString(Qt::ISODate).toStdString());
    EXPECT_TRUE(Window->Header()->LastInrValue().isEmpty());
    EXPECT_TRUE(Window->Header()->LastInrDate().isEmpty());
}

// Makes the database refuse the last step of a save, then repeats the completion. The orders, the
// encounter and the record top have gone through once already, so the second try must leave no
// duplicates of them.
TEST_F(CompletionTest, ARefusedSaveKeepsTheWindowAndATryAgainStoresOneEntry) {
    Open(QStringLiteral("100"));
    FillVisit();
    Find<QCheckBox>("ckbOrderINR")->setChecked(true);
    // Both tries belong to the same visit time, which is what lets the counts at the end detect a
    // double.
    const std::string visit = Visit();
    const QStringList comments = Window->EnterInfo()->Comments();

    // The entry cannot be stored (the database refuses it); everything before it goes through.
    Sql("CREATE TRIGGER refuse_entry BEFORE INSERT ON flowsheet_entries BEGIN SELECT RAISE(ABORT, "
        "'the disk is full'); END");
    {
        TScriptedMessageBoxes boxes;
        // The message must name the parts that went through as well as the one that did not,
        // because the stored parts are not taken back.
        boxes.Expect(
            QStringLiteral("Visit Not Saved"), mbOK,
            QStringLiteral("Saved: the lab orders, the encounter data, the record (goal, indication, "
                           "next draw, preferences).\r\nNot saved: the flowsheet entry."));
        auto conditions = AnswerConditions({QStringLiteral("chkSCYes")});
        PressComplete();
        EXPECT_TRUE(conditions->Done());
    }
    EXPECT_EQ(Terminations, 0);
    EXPECT_TRUE(Window->isVisible());
    // What was typed has to survive the failure, or there would be nothing to send on the second
    // try.
    EXPECT_EQ(Window->EnterInfo()->Comments(), comments);
    EXPECT_EQ(EntriesOfVisit(visit), 0);

    // The lock goes meanwhile (a server restart, the unlock tool): the next try takes it again.
    Sql("DROP TRIGGER refuse_entry");
    Server->Server().Locks().Release(100);
    // The conditions are asked afresh on each press, so the second try needs a driver of its own.
    auto conditions = AnswerConditions({QStringLiteral("chkSCYes")});
    PressComplete();
    EXPECT_TRUE(conditions->Done());
    EXPECT_EQ(Terminations, 1);
    // One entry, one encounter and one order after two tries. The order count is by patient and
    // not by visit, so a second order from the retry would show.
    EXPECT_EQ(EntriesOfVisit(visit), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM encounters WHERE visit_datetime = ?", visit), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM orders WHERE patient_id = 100"), 1);
    // The typed comment and the automatic line. A retry that added its automatic line to the one
    // from the first try would give 3.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM flowsheet_comment_lines WHERE entry_id = (SELECT id FROM "
                    "flowsheet_entries WHERE visit_datetime = ?)",
                    visit),
              2);
}

// Here the lock is gone before the first press. Unlike the try after a failure in the test above,
// this one does not take it again, so the first write is already refused and the audit stays
// empty.
TEST_F(CompletionTest, ARefusedWriteWithoutTheLockSaysNothingWasSaved) {
    Open(QStringLiteral("100"));
    FillVisit();
    Server->Server().Locks().Release(100);
    {
        TScriptedMessageBoxes boxes;
        boxes.Expect(QStringLiteral("Visit Not Saved"), mbOK, QStringLiteral("Saved: nothing."));
        auto conditions = AnswerConditions({QStringLiteral("chkSCYes")});
        PressComplete();
    }
    EXPECT_EQ(Terminations, 0);
    EXPECT_TRUE(Writes("100").isEmpty());
}

// Enters a result from an outside laboratory and completes the visit although the clearing call
// meets an unknown clinic. The message about the clinic must not stop the entry from being stored.
TEST_F(CompletionTest, AnOutsideLabEntryCarriesItsLaboratoryAndAnUndefinedClinicIsToldWhileTheSaveGoesOn) {
    Open(QStringLiteral("100"));
    Window->pcMain()->setCurrentWidget(Window->EnterInfo());
    Window->EnterInfo()->SelectSubPage(TInfoSubPage::OutsideLab);
    Find<QLineEdit>("edtLoc")->setText(QStringLiteral("City Lab"));
    Find<QLineEdit>("edtLPhone")->setText(QStringLiteral("217-555-0400"));
    Find<QLineEdit>("edtLFax")->setText(QStringLiteral("217-555-0401"));
    Find<QLineEdit>("edtNewInr")->setText(QStringLiteral("3.1"));
    // Today's date keeps this an ordinary visit; the next test gives an earlier date and gets a
    // historical entry.
    Find<QDateEdit>("dtpINR")->setDate(Today());
    // Closing the panel is what hands the typed laboratory and INR over to the run; the flag is
    // checked right after it.
    Find<QPushButton>("btnINRClose")->click();
    ASSERT_TRUE(Window->Run().OutsideLabEntered);
    FillVisit();
    // The clearing call names a clinic without a parameter set: the user is told, the save goes on.
    Window->Run().DischargeClinicName = QStringLiteral("NO SUCH CLINIC");
    const std::string visit = Visit();
    {
        TScriptedMessageBoxes boxes;
        // Expect looks for this text within the message, so the closing words are enough and the
        // wording before them is left open.
        boxes.Expect(QStringLiteral("Clinic Parameter Undefined"), mbOK,
                     QStringLiteral("\r\nPlease notify your CAC."));
        auto conditions = AnswerConditions({QStringLiteral("chkSCYes")});
        PressComplete();
    }
    EXPECT_EQ(Terminations, 1);
    // The timing code at the end is 2 for this entry, where the missed appointment has 3.
    EXPECT_EQ(
        Text("SELECT inr_date || ' ' || inr_value || ' ' || lab_location || ' ' || lab_phone || ' ' || "
             "lab_fax || ' ' || timing_code FROM flowsheet_entries WHERE visit_datetime = ?",
             visit),
        QString(Today().toString(Qt::ISODate) + QStringLiteral(" 3.1 City Lab 217-555-0400 217-555-0401 2"))
            .toStdString());
}

// Files a result older than the last known INR. Such an entry stores the laboratory's value and
// date but asks no conditions and sends no encounter.
TEST_F(CompletionTest, APastInrIsFiledAsAHistoricalEntryWithoutEncounterData) {
    Open(QStringLiteral("100"));
    // Ten days before the INR shown in the header, so the date is older than the latest result
    // whatever day the test runs on.
    const QDate past = ShortDateValue(Window->Header()->LastInrDate()).addDays(-10);
    Window->pcMain()->setCurrentWidget(Window->EnterInfo());
    Window->EnterInfo()->SelectSubPage(TInfoSubPage::OutsideLab);
    Find<QLineEdit>("edtLoc")->setText(QStringLiteral("City Lab"));
    // Two decimals on purpose: the stored value must still read 2.45 and not a rounded 2.5 or 2.4.
    Find<QLineEdit>("edtNewInr")->setText(QStringLiteral("2.45"));
    Find<QDateEdit>("dtpINR")->setDate(past);
    Find<QPushButton>("btnINRClose")->click();
    {
        TScriptedMessageBoxes boxes;
        boxes.Expect(QStringLiteral("Past INR"), mbOK);
        Find<QPushButton>("btnYHx")->click();
    }
    ASSERT_TRUE(Window->Run().HistoricalEntry);
    FillVisit(QStringLiteral("Result from City Lab entered late."));
    const std::string visit = Visit();
    {
        TScriptedMessageBoxes boxes; // nothing is asked: no encounter data for a past entry
        PressComplete();
    }
    EXPECT_EQ(Terminations, 1);
    EXPECT_EQ(Window->Run().VisitTypeCode, QStringLiteral("0"));
    // Looks for the one call that must be absent and leaves the other writes open.
    EXPECT_FALSE(Writes("100").contains(QStringLiteral("KDTVX VQESET")));
    EXPECT_EQ(Text("SELECT inr_date || ' ' || inr_value || ' ' || lab_location FROM flowsheet_entries WHERE "
                   "visit_datetime = ?",
                   visit),
              QString(past.toString(Qt::ISODate) + QStringLiteral(" 2.45 City Lab")).toStdString());
}

// The conditions are asked before the first write, so Cancel leaves the server untouched. The
// second press shows that a cancelled completion does not block the next.
TEST_F(CompletionTest, CancellingTheConditionsStopsTheCompletion) {
    Open(QStringLiteral("100"));
    FillVisit();
    auto cancel = DriveNextModal<TfrmVQE>(QStringLiteral("frmVQE"), [](TfrmVQE* dialog) {
        dialog->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
    });
    PressComplete();
    EXPECT_TRUE(cancel->Done());
    EXPECT_EQ(Terminations, 0);
    EXPECT_TRUE(Writes("100").isEmpty());
    // The completion can be pressed again.
    auto conditions = AnswerConditions({QStringLiteral("chkSCYes")});
    PressComplete();
    EXPECT_TRUE(conditions->Done());
    EXPECT_EQ(Terminations, 1);
}

// Each check stops the completion with its box before anything is sent.
TEST_F(CompletionTest, TheChecksStopTheCompletionInTheirOrder) {
    Open(QStringLiteral("100"));
    // One way to break a properly filled visit. Spoil changes the window after FillVisit, Boxes
    // lists the captions with the answers to give, and TextContains is looked for in the text of
    // each of them.
    struct TStopCase {
        const char* Name;
        std::function<void(TfrmTavrel&)> Spoil;
        QList<std::pair<QString, TMessageButton>> Boxes;
        QString TextContains;
    };
    // Read before any case changes the page, and captured by value in the case that sets the
    // picker back to it.
    const QDate scheduled = Window->Run().ScheduledDrawDate.date();
    // Each case breaks one thing, so its single box shows which check caught it. The two questions
    // are answered No because Yes would carry on with the completion.
    const TStopCase cases[] = {
        {"next draw yesterday",
         [](TfrmTavrel& w) { w.ExitPage()->ShowNextDraw(Today().addDays(-1)); },
         {{QStringLiteral("Invalid Date"), mbOK}},
         QStringLiteral("is NOT a future date.\r\nPlease adjust it to complete the update.")},
        {"draw date not changed",
         [scheduled](TfrmTavrel& w) { w.ExitPage()->ShowNextDraw(scheduled); },
         {{QStringLiteral("Draw Date Not Changed"), mbNo}},
         QStringLiteral("has not been changed.\r\nIf it is incorrect, click NO and change the date\r\nbefore "
                        "completing the visit.")},
        {"no comments",
         [](TfrmTavrel& w) { w.EnterInfo()->SetComments({}); },
         {{QStringLiteral("No Comments Listed"), mbNo}},
         QStringLiteral("There are no comments listed.  Do you want to file remaining flowsheet data?")},
        {"no indication code",
         [](TfrmTavrel& w) { w.ExitPage()->SetDiagnosisCode(QString()); },
         {{QStringLiteral("Incomplete Encounter Information"), mbOK}},
         QStringLiteral(" indication before proceeding")},
        {"no visit kind",
         [](TfrmTavrel& w) {
             // Qt does not let the checked button of an auto-exclusive group be unchecked. The
             // setting is switched off for the moment and then restored, so that the buttons
             // exclude each other again in later use.
             auto* kind = w.findChild<QRadioButton*>(QStringLiteral("rbSoffice"));
             kind->setAutoExclusive(false);
             kind->setChecked(false);
             kind->setAutoExclusive(true);
         },
         {{QStringLiteral("Incomplete Encounter Information"), mbOK}},
         QStringLiteral("Please complete VQE Data before proceeding")},
    };
    // Saved before the loop, because the indication case empties it and FillVisit does not bring
    // it back.
    const QString code = Window->ExitPage()->DiagnosisCode();
    for (const TStopCase& c : cases) {
        // Adds the name of the case to any failure message, since all cases run through the same
        // lines.
        SCOPED_TRACE(c.Name);
        FillVisit();
        Window->ExitPage()->SetDiagnosisCode(code);
        c.Spoil(*Window);
        TScriptedMessageBoxes boxes;
        for (const auto& [caption, answer] : c.Boxes)
            boxes.Expect(caption, answer, c.TextContains);
        PressComplete();
        // The expected box must have appeared. Without this, a completion that stopped without a
        // word would pass, as the checks after the loop only see that nothing was sent.
        EXPECT_EQ(boxes.Pending(), 0);
    }
    EXPECT_EQ(Terminations, 0);
    EXPECT_TRUE(Writes("100").isEmpty());
}

} // namespace

// The server goes down while a visit is saved, between the record top and the flowsheet entry.
class LostConnectionTest : public CompletionTest {
protected:
    void SetUp() override {
        // A fatal failure in the base SetUp ends only that function, so it is asked for here
        // before a window is opened on a server that may not have come up. The hook is set after
        // Open, which keeps the calls of the start out of Calls.
        CompletionTest::SetUp();
        if (HasFatalFailure())
            return;
        Open(QStringLiteral("100"));
        FillVisit(QStringLiteral("Typed before the server went down."));
        // This tick and the note have no part in the loss itself; they give the recovery more than
        // the comment to bring back.
        Find<QCheckBox>("ckbNone")->setChecked(true);
        Find<QLineEdit>("edtPtNote")->setText(QStringLiteral("Bring your pill bottles."));
        // Each call as it returns, with whether the busy cursor showed; the server stops after
        // the record top went through.
        EnsureSharedBroker().OnRPCCall = [this](TTelvar& broker) {
            // Qt returns null when no override cursor is set, so the pointer is checked before its
            // shape is read; that case counts as idle.
            const QCursor* cursor = QGuiApplication::overrideCursor();
            Calls << broker.RemoteProcedure() + (cursor && cursor->shape() == Qt::WaitCursor
                                                     ? QStringLiteral(" busy")
                                                     : QStringLiteral(" idle"));
            // The flag lets the server be stopped once only. A retry sends the record top again,
            // and without the flag it would lose the connection at the same place.
            if (broker.RemoteProcedure() == u"KDTV1 ADDTOP" && !Stopped) {
                Stopped = true;
                Server->Stop();
            }
        };
    }
    // Answers the next sign-on window with the demo provider's codes.
    std::unique_ptr<TModalDriver> AnswerSignOn() {
        // Types the codes key by key and confirms with Return, as a user would.
        return DriveNextModal<QDialog>(
            QStringLiteral("frmSignon"),
            [this](QDialog* window) {
                auto* access = window->findChild<QLineEdit*>(QStringLiteral("edtAccessCode"));
                auto* verify = window->findChild<QLineEdit*>(QStringLiteral("edtVerifyCode"));
                QTest::keyClicks(access, AccessCode);
                QTest::keyClicks(verify, VerifyCode);
                QTest::keyClick(verify, Qt::Key_Return);
            },
            20000);
    }
    QString KeptFile() const {
        // Built with the same functions the program uses, so the tests look in the place where the
        // program keeps the visit of patient 100.
        return completion::RecoveryFilePath(completion::RecoveryFolder(), QStringLiteral("100"));
    }

    // One text for each returned call, its name followed by the cursor state, such as "KDTV1
    // ADDTOP busy".
    QStringList Calls;
    bool Stopped = false;
};

// The connection breaks after the record top, and Retry has to sign on, take the lock and store
// the entry within the same press of the button.
TEST_F(LostConnectionTest, TheSaveShowsTheBusyCursorAndARetryAfterReconnectingStoresTheVisitOnce) {
    const std::string visit = Visit();
    QStringList captions;
    std::unique_ptr<TModalDriver> signOn;
    // A script of fixed answers is not enough here: the server must be restarted while the box is
    // open, before Retry is returned. Other captions are answered OK but collected, so an
    // unexpected box fails the comparison below.
    TMessageBoxHandler previous = SetMessageBoxHandler([&](const TMessageBoxRequest& request) {
        captions << request.Caption;
        if (request.Caption != u"Connection Lost")
            return int(mbOK);
        // The server is back; Retry signs on again and saves.
        Server->Restart();
        // The sign-on window opens inside the retry, as soon as this handler has returned, so its
        // driver must be waiting by then. It is kept in the test's variable because the handler's
        // own locals are gone at that point.
        signOn = AnswerSignOn();
        return int(mbRetry);
    });
    PressComplete();
    // The handler refers to local variables of this test. It is taken out before the assertions,
    // one of which can leave the function early.
    SetMessageBoxHandler(previous);

    EXPECT_EQ(captions, QStringList{QStringLiteral("Connection Lost")});
    ASSERT_TRUE(signOn && signOn->Done());
    EXPECT_EQ(Terminations, 1);
    // Every call of the save ran under the busy cursor, the two past the call layer included.
    EXPECT_TRUE(Calls.contains(QStringLiteral("KDTV1 ADDTOP busy"))) << Calls.join(u',').toStdString();
    EXPECT_TRUE(Calls.contains(QStringLiteral("KDTV1 COMPTEST busy"))) << Calls.join(u',').toStdString();
    // Collects the calls that ran without the busy cursor. The list must be empty, which covers
    // the repeated calls after the new sign-on too.
    EXPECT_EQ(Calls.filter(QStringLiteral(" idle")), QStringList());
    // One entry, its typed comment and one automatic line; the lock was taken again.
    EXPECT_EQ(EntriesOfVisit(visit), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM flowsheet_comment_lines WHERE entry_id = (SELECT id FROM "
                    "flowsheet_entries WHERE visit_datetime = ?)",
                    visit),
              2);
    EXPECT_TRUE(Calls.contains(QStringLiteral("KDTV1 LOCK busy")));
    // A visit that was stored in the end must leave no kept copy, or the next start would offer it
    // again.
    EXPECT_FALSE(QFile::exists(KeptFile()));
}

// Ends the program on the lost connection instead of retrying, then starts again and accepts the
// kept visit. The fields are compared with what SetUp typed, and the visit is completed from them.
TEST_F(LostConnectionTest, EndingKeepsWhatWasTypedForTheNextStartWhichPutsItBack) {
    // Taken from the page before the loss, for comparison with the restored picker in the second
    // window.
    const QDate nextDraw = Window->ExitPage()->NextDrawDate();
    {
        TScriptedMessageBoxes boxes;
        // Cancel declines the retry; the second box then announces the end of the program.
        boxes.Expect(QStringLiteral("Connection Lost"), mbCancel);
        boxes.Expect(QStringLiteral("Server Error"), mbOK,
                     QStringLiteral("Application must shutdown due to lost Zelvo Connection."));
        PressComplete();
        EXPECT_EQ(boxes.Pending(), 0);
    }
    EXPECT_EQ(Terminations, 1);
    // The file is the user's alone, in a folder only the user enters.
    struct stat file {};
    // stat gives 0 on success, so this also proves that the file exists. The mask 0777 keeps the
    // permission bits and drops the file type: 0600 is read and write for the owner, 0700 on the
    // folder adds the right to enter it.
    ASSERT_EQ(stat(QFile::encodeName(KeptFile()).constData(), &file), 0);
    EXPECT_EQ(file.st_mode & 0777, 0600u);
    struct stat folder {};
    ASSERT_EQ(stat(QFile::encodeName(completion::RecoveryFolder()).constData(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);

    // The next start needs the server to open the patient, so it has to be running before Restart.
    Server->Restart();
    {
        TScriptedMessageBoxes boxes;
        // The question comes during the start and names the patient. Yes fills the page from the
        // kept file.
        boxes.Expect(QStringLiteral("Unsaved Visit"), mbYes, QStringLiteral("DOE,JOHN Q"));
        ASSERT_TRUE(Restart(QStringLiteral("100")));
        EXPECT_EQ(boxes.Pending(), 0);
    }
    ShowAndActivate();
    EXPECT_EQ(Find<QPlainTextEdit>("memNCom")->toPlainText(),
              QStringLiteral("Typed before the server went down."));
    EXPECT_EQ(Find<QLineEdit>("edtPtNote")->text(), QStringLiteral("Bring your pill bottles."));
    EXPECT_TRUE(Find<QRadioButton>("rbSoffice")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>("ckbNone")->isChecked());
    EXPECT_EQ(Window->ExitPage()->NextDrawDate(), nextDraw);

    // Saved now: the kept file goes. The record top had gone through before the loss, so its
    // next draw is the one typed.
    const std::string visit = Visit();
    {
        TScriptedMessageBoxes boxes;
        boxes.Expect(QStringLiteral("Draw Date Not Changed"), mbYes);
        PressComplete();
    }
    // The first termination was the end after the lost connection, the second is this completion.
    EXPECT_EQ(Terminations, 2);
    EXPECT_EQ(EntriesOfVisit(visit), 1);
    // The note restored into edtPtNote ends up in the entry's notice column.
    EXPECT_EQ(Text("SELECT notice FROM flowsheet_entries WHERE visit_datetime = ?", visit),
              "Bring your pill bottles.");
    EXPECT_FALSE(QFile::exists(KeptFile()));
}

// Answers No to the kept visit. The file must be deleted and its comment must not appear on the
// page.
TEST_F(LostConnectionTest, AKeptVisitDiscardedAtTheNextStartIsGone) {
    {
        TScriptedMessageBoxes boxes;
        boxes.Expect(QStringLiteral("Connection Lost"), mbCancel);
        boxes.Expect(QStringLiteral("Server Error"), mbOK);
        PressComplete();
    }
    // The file has to be there first; otherwise its absence at the end would say nothing about the
    // discard.
    ASSERT_TRUE(QFile::exists(KeptFile()));
    Server->Restart();
    TScriptedMessageBoxes boxes;
    boxes.Expect(QStringLiteral("Unsaved Visit"), mbNo);
    ASSERT_TRUE(Restart(QStringLiteral("100")));
    EXPECT_FALSE(QFile::exists(KeptFile()));
    EXPECT_NE(Find<QPlainTextEdit>("memNCom")->toPlainText(),
              QStringLiteral("Typed before the server went down."));
}

// Closes the window with nothing typed and then with each of the three answers. Cancel keeps the
// window, Yes stores a temporary entry and ends the program, No closes without storing.
TEST_F(CompletionTest, ClosingWithATypedVisitAsksToSaveDiscardOrStay) {
    Open(QStringLiteral("100"));
    const std::string visit = Visit();
    // Nothing typed: the window closes without asking.
    Window->close();
    EXPECT_FALSE(Window->isVisible());

    ASSERT_TRUE(Restart(QStringLiteral("100")));
    ShowAndActivate();
    FillVisit();
    {
        TScriptedMessageBoxes boxes;
        boxes.Expect(QStringLiteral("Visit Not Saved"), mbCancel, QStringLiteral("DOE,JOHN Q"));
        Window->close();
        EXPECT_EQ(boxes.Pending(), 0);
    }
    EXPECT_TRUE(Window->isVisible());
    {
        // Yes saves the visit as an entry in progress (its draw moved to today, as a temporary
        // save does) and the program ends.
        TScriptedMessageBoxes boxes;
        boxes.Expect(QStringLiteral("Visit Not Saved"), mbYes);
        boxes.Expect(QStringLiteral("Next Appointment Date"), mbOK);
        Window->close();
        EXPECT_EQ(boxes.Pending(), 0);
    }
    EXPECT_EQ(Terminations, 1);
    // Closing hides the window but does not destroy it, so its run can still be asked for the
    // visit time of the entry.
    EXPECT_EQ(Text("SELECT status FROM flowsheet_entries WHERE visit_datetime = ?", Visit()), "TEMPSAVE");

    // No discards it: nothing more is stored.
    ASSERT_TRUE(Restart(QStringLiteral("100")));
    ShowAndActivate();
    // Counted before the discard, since the temporary entry from the Yes above is already among
    // them.
    const std::int64_t entries = Count("SELECT COUNT(*) FROM flowsheet_entries WHERE patient_id = 100");
    // A patient note alone is enough for the window to count the visit as typed and ask.
    Find<QLineEdit>("edtPtNote")->setText(QStringLiteral("Call the clinic."));
    {
        TScriptedMessageBoxes boxes;
        boxes.Expect(QStringLiteral("Visit Not Saved"), mbNo);
        Window->close();
        EXPECT_EQ(boxes.Pending(), 0);
    }
    EXPECT_FALSE(Window->isVisible());
    // Still the 1 from the Yes branch: discarding closes the window without another termination.
    EXPECT_EQ(Terminations, 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM flowsheet_entries WHERE patient_id = 100"), entries);
    (void)visit;
}

// Discharges a patient who already has an entry with an outside INR of today. The closing entry
// must not carry that INR again, nor may it be filed as a result of another laboratory.
TEST_F(CompletionTest, ADischargeOnTheDayOfAVisitRepeatsNoInrAndAsksNothingOfTheHiddenNextDraw) {
    // This morning's visit filed an INR from an outside laboratory.
    const std::string today = QDate::currentDate().toString(Qt::ISODate).toStdString();
    // Inserted before Open, so that the start finds it as the latest entry and shows its INR in
    // the header. The weekly dose of 35 is the seven daily fives of the schedule.
    Sql("INSERT INTO flowsheet_entries(patient_id, inr_date, inr_value, lab_location, pill_strength, "
        "weekly_dose, schedule, visit_datetime, entered_by, goal, status, clinic_id, created_at, updated_at) "
        "VALUES(100, '" +
        today +
        "', '2.7', 'QUEST LAB', '5', '35', '5|5|5|5|5|5|5', '', 10, '2.0-3.0', 'COMPLETE', "
        "(SELECT clinic_id FROM record_tops WHERE patient_id = 100), '" +
        today + "T09:00:00', '" + today + "T09:00:00')");
    // MAX(id) is the entry inserted just above, which ties the laboratory result to it.
    Sql("INSERT INTO labs(patient_id, test, test_name, value, taken_at, source, location, entry_id) "
        "VALUES(100, 'INR', 'PT/INR', '2.7', '" +
        today + "T08:30:00', 'outside', 'QUEST LAB', (SELECT MAX(id) FROM flowsheet_entries))");
    Open(QStringLiteral("100"));
    // Both preconditions matter: without the 2.7 in the header there would be nothing to repeat,
    // and without a scheduled draw there would be no unchanged date to ask about.
    ASSERT_EQ(Window->Header()->LastInrValue(), QStringLiteral("2.7"));
    ASSERT_TRUE(Window->Run().ScheduledDrawDate.isValid());
    const std::int64_t before = Count("SELECT COUNT(*) FROM flowsheet_entries WHERE patient_id = 100");

    Window->pcMain()->setCurrentWidget(Window->Preferences());
    // The discharge box is clicked so that its handler runs. FillVisit is left out below because
    // it would set a new next draw, while this test needs the old one untouched.
    Find<QCheckBox>("ckbDC")->click();
    Window->pcMain()->setCurrentWidget(Window->ExitPage());
    Find<QCheckBox>("ckbNone")->setChecked(true);
    Find<QPlainTextEdit>("memNCom")->setPlainText(QStringLiteral("Moved away."));
    // No box at all: the unchanged next draw of a discharged patient is not asked about.
    PressComplete();
    EXPECT_EQ(Terminations, 1);

    // The discharge adds an entry of its own beside this morning's and does not overwrite it.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM flowsheet_entries WHERE patient_id = 100"), before + 1);
    // The highest id is the entry just made. An empty INR before the slash shows that the 2.7 was
    // not copied; the date is still today's.
    EXPECT_EQ(
        Text("SELECT inr_value || '/' || inr_date FROM flowsheet_entries WHERE patient_id = 100 ORDER BY "
             "id DESC LIMIT 1"),
        "/" + today);
    // The outside result stays filed once, under its own laboratory.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM flowsheet_entries WHERE patient_id = 100 AND inr_value = '2.7' AND "
                    "inr_date = ?",
                    today),
              1);
    // If the completion had filed the header's INR once more, a second result for today would
    // appear under the location KWMC.
    EXPECT_EQ(
        Count("SELECT COUNT(*) FROM labs WHERE patient_id = 100 AND value = '2.7' AND location = 'KWMC' "
              "AND substr(taken_at, 1, 10) = ?",
              today),
        0);
}
