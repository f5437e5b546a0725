// The Exit page's letters in the real window against the in-process server (patient 100): the
// completed-visit letter after a dose change with a two-day hold, the missed-appointment letter,
// a clinic template folder without templates, and the return-date check. What the letters say
// is read from the PDF copies the user's setting keeps.
#include "StartupHarness.h"

#include "app/logic/letters/LetterDates.h"
#include "app/logic/letters/NextAppointmentText.h"
#include "app/pages/ExitPage.h"
#include "app/pages/PageKit.h"
#include "base/Clock.h"
#include "base/DateTexts.h"
#include "foundation/controls/KDComboBox.h"
#include "gui/PdfText.h"
#include "report/LetterCopies.h"
#include "report/ReportDocument.h"
#include "report/ReportPreview.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Drives the Exit page's letters through the real widgets, with two things swapped for the test:
// the printed copies go to a temporary folder, and the preview is answered by a handler that
// counts. A test opens the patient, may change the doses, goes to the Exit page with a return date
// and then presses the page's own buttons. Results are read in three places: the widgets, the
// window's Run() state and the text of the kept PDF. ChangeDoses leaves the window on another
// page, so it has to come before GoToExit.
class LetterWindowTest : public TStartupFixture {
protected:
    void SetUp() override {
        TStartupFixture::SetUp();
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
        // without a folder for its copies.
        ASSERT_TRUE(Kept.isValid());
        // The folder is new for each test, so counting its files counts this test's letters alone.
        report::SetKeptLetterFolder(Kept.path());
        // The preview is answered as if the user printed the letter.
        report::SetReportPreviewHandler([this](report::TReportDocument& document, QPrinter&, QWidget*) {
            // Runs in place of the preview window. Returning true stands for a letter that was
            // printed, which is what lets the page go on to close its group and store the
            // instructions.
            ++Previews;
            PageCounts << document.PageCount();
            return true;
        });
    }
    void TearDown() override {
        // The handler holds a pointer to this fixture, so it is taken away before the fixture is
        // destroyed.
        report::SetReportPreviewHandler({});
        TStartupFixture::TearDown();
    }

    void OpenPatient() {
        // The window is shown and activated after the patient has loaded, because the tests check
        // keyboard focus and a widget takes it only in an active window.
        ASSERT_TRUE(StartPatient(QStringLiteral("100")));
        ShowAndActivate();
    }
    QLineEdit* Field(const char* name) const { return Find<QLineEdit>(name); }
    // Sends real key presses instead of setting the text, so the field's own limits and change
    // handlers take part. That is how "22" typed into a field for one character ends up as "2".
    void Type(QWidget* field, const QString& text) {
        field->setFocus();
        EXPECT_TRUE(QTest::qWaitFor([field] { return field->hasFocus(); }));
        // Selecting the old content makes the first key replace it. Widgets that are not line
        // edits get the text at their cursor.
        if (auto* line = qobject_cast<QLineEdit*>(field))
            line->selectAll();
        QTest::keyClicks(field, text);
    }
    // A new weekly schedule with halves on Sunday and Saturday, 5 mg tablets.
    void ChangeDoses() {
        // Page and sub-page are brought to the front first, since the fields on them can't take
        // focus while they are out of sight.
        Window->pcMain()->setCurrentWidget(Window->EnterInfo());
        Window->EnterInfo()->SelectSubPage(TInfoSubPage::NewEntry);
        TKDComboBox* strength = Find<TKDComboBox>("cboPS");
        strength->setFocus();
        strength->SetText(QStringLiteral("5"));
        // click() does not move the focus by itself. Moving it here makes the strength box lose
        // focus, so its new value is settled before the dose entry starts.
        Find<QPushButton>("btnDD")->setFocus();
        EXPECT_TRUE(QTest::qWaitFor([this] { return Find<QPushButton>("btnDD")->hasFocus(); }));
        // The same button is pressed before and after the typing; the milligram fields are checked
        // after the second press.
        Find<QPushButton>("btnDD")->click();
        const char* days[] = {"edtCTSun", "edtCTMon", "edtCTTue", "edtCTWed",
                              "edtCTThu", "edtCTFri", "edtCTSat"};
        // Sunday to Saturday, in the order of the field names above: 1.5 + 1 + 1 + 2 + 1 + 1 + 0.5
        // = 8 tablets, or 40 mg a week with 5 mg tablets.
        const QString tablets[] = {QStringLiteral("1.5"), QStringLiteral("1"), QStringLiteral("1"),
                                   QStringLiteral("2"),   QStringLiteral("1"), QStringLiteral("1"),
                                   QStringLiteral("0.5")};
        for (int d = 0; d < 7; ++d)
            Type(Field(days[d]), tablets[d]);
        Find<QPushButton>("btnDD")->click();
        // Milligrams are tablets times strength: 1.5 × 5 = 7.5 here and 0.5 × 5 = 2.5 on Saturday.
        EXPECT_EQ(Field("edtCMSun")->text(), QStringLiteral("7.5"));
        EXPECT_EQ(Field("edtCMSat")->text(), QStringLiteral("2.5"));
    }
    // The page is shown before the date is set. The letters tested for printing need a date after
    // today; passing today gives the refusal.
    void GoToExit(const QDate& nextDraw) {
        Window->pcMain()->setCurrentWidget(Window->ExitPage());
        Window->ExitPage()->ShowNextDraw(nextDraw);
    }
    // Reads the folder again on each call, so it sees a copy written a moment ago. The list is
    // sorted by name, not by age, so front() is a particular letter only while there is a single
    // file.
    QStringList KeptFiles() const {
        return QDir(Kept.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    }
    // The kept letter's text with its layout's line breaks and spacing folded.
    QString KeptText(const QString& kind) const {
        // Takes the first file whose name contains the kind, so a test has to call this while it
        // has one letter of that kind. simplified() turns each run of spaces and line breaks into
        // one space, and expected texts holding double spaces must be folded the same way.
        for (const QString& file : KeptFiles())
            if (file.contains(kind))
                return PdfText(QDir(Kept.path()).filePath(file)).simplified();
        // A missing letter is recorded as a failure, and the empty text then fails the caller's
        // searches without a crash.
        ADD_FAILURE() << "no kept letter " << kind.toStdString();
        return {};
    }
    // Builds the expected sentence from what the page shows now, with no time when the page shows
    // none. It uses the application's own wording function, so the checks prove that the sentence
    // reached the letter, not how it is worded.
    QString NextAppointment() const {
        std::optional<QTime> time;
        if (Window->ExitPage()->DrawTimeShown())
            time = Window->ExitPage()->DrawTime();
        return letters::NextAppointmentText(Window->ExitPage()->NextDrawDate(), time,
                                            Window->Site().DrawTimeMode);
    }

    // Deleted with the fixture, after TearDown.
    QTemporaryDir Kept;
    int Previews = 0;
    QList<int> PageCounts;
};

// Runs three rounds through the same group: a letter with a hold, a letter without a change, and
// one closed unprinted. Each round starts from the state the last one left, so their order
// matters.
TEST_F(LetterWindowTest, MedsChangedHoldTwoDaysPrintsTheLetterWithItsScheduleAndKeepsTheText) {
    OpenPatient();
    // The new schedule must be in place before the letter is made, because the dosing table
    // checked below is made of these doses.
    ChangeDoses();
    const QDate nextDraw = Today().addDays(14);
    GoToExit(nextDraw);

    auto* group = Find<QGroupBox>("gbxCA");
    auto* panel = Find<QFrame>("pnlLettNote");
    Find<QPushButton>("btnCV")->click();
    // The letter's group takes the place of the panel with the letter buttons, and the two swap
    // back after printing or closing.
    EXPECT_TRUE(group->isVisible());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(Find<QGroupBox>("gbxMA")->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([this] { return Find<QRadioButton>("rbMC")->hasFocus(); }));

    auto* button = Find<QPushButton>("btnCVL");
    auto* hold = Find<QCheckBox>("ckbHold");
    auto* take = Find<QCheckBox>("ckbTake");
    auto* memo = Find<QPlainTextEdit>("memCL");
    Find<QRadioButton>("rbMC")->click();
    EXPECT_TRUE(Find<QFrame>("pnlMC")->isVisible());
    EXPECT_FALSE(memo->isVisible());
    // Saying that the doses changed is not enough; the button waits for a choice of take or hold.
    EXPECT_FALSE(button->isEnabled());
    // One button does two jobs, told apart by its caption: "&OK" builds the text in the memo,
    // "&Preview/Print" prints it.
    EXPECT_EQ(button->text(), QStringLiteral("&OK"));

    // Take with a count, then hold: one choice at a time, the other's field emptied.
    take->click();
    Type(Field("edtTTabs"), QStringLiteral("2"));
    EXPECT_TRUE(button->isEnabled());
    hold->click();
    EXPECT_FALSE(take->isChecked());
    EXPECT_TRUE(Field("edtTTabs")->text().isEmpty());
    // A hold without its number of days leaves the button enabled; the missing number is reported
    // when the button is pressed.
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(Find<QCheckBox>("ckbCAInclInst")->isEnabled());
    {
        TScriptedMessageBoxes boxes;
        boxes.Expect(QStringLiteral("Hold Interval Needed"), mbOK,
                     QStringLiteral("Please indicate number of days to hold Warfarin (Coumadin)."));
        button->click();
        // The caption is unchanged because the refused press built no text.
        EXPECT_EQ(button->text(), QStringLiteral("&OK"));
    }
    Type(Field("edtHDays"), QStringLiteral("22")); // one character only
    EXPECT_EQ(Field("edtHDays")->text(), QStringLiteral("2"));
    button->click();
    // Two days of hold means today and one more, hence "and the next day". The double space after
    // the full stop belongs to the text and matters in the exact comparisons.
    const QString holdSentence =
        QStringLiteral("Please HOLD (do not take any Warfarin (Coumadin)) as you were directed on ") +
        letters::LongDateText(Today()) +
        QStringLiteral(" and the next day.  Then continue with the schedule below.");
    EXPECT_TRUE(memo->isVisible());
    // The built text ends with a line break, so the cursor moved to the end stands on an empty
    // second line and the typed sentence starts there.
    EXPECT_EQ(memo->toPlainText(), holdSentence + u'\n');
    EXPECT_EQ(button->text(), QStringLiteral("&Preview/Print"));
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, QStringLiteral("Bring your pill bottles."));

    // The second press prints. One preview with a page count of 1 shows that schedule,
    // instructions and addresses fit on a single page.
    button->click();
    EXPECT_EQ(Previews, 1);
    EXPECT_EQ(PageCounts, QList<int>{1});
    EXPECT_FALSE(group->isVisible());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([this] { return Find<QPushButton>("btnCV")->hasFocus(); }));
    // The memo's two lines are stored as one list entry joined by a carriage return and line feed,
    // not as one entry per line.
    EXPECT_EQ(Window->Run().PatientInstructions,
              QStringList{holdSentence + QStringLiteral("\r\nBring your pill bottles.")});

    // Stops the test here if no copy was kept, since front() needs a list that is not empty.
    ASSERT_EQ(KeptFiles().size(), 1);
    // The name starts with the patient, the number in brackets and the kind of letter; KeptText
    // finds the file by that kind.
    EXPECT_TRUE(KeptFiles().front().startsWith(QStringLiteral("DOE JOHN Q (100) Completed Visit ")));
    const QString text = KeptText(QStringLiteral("Completed Visit"));
    EXPECT_TRUE(
        text.contains(QString(holdSentence + QStringLiteral(" Bring your pill bottles.")).simplified()))
        << text.toStdString();
    // The dosing table: tablets with their glyphs, milligrams as shown.
    EXPECT_TRUE(text.contains(QStringLiteral("Tablets 1½ 1 1 2 1 1 ½"))) << text.toStdString();
    // Seven products with 5 mg, among them 2 × 5 = 10 on Wednesday. Whole numbers are printed
    // without a decimal part.
    EXPECT_TRUE(text.contains(QStringLiteral("mg 7.5 5 5 10 5 5 2.5"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("(using a 5 mg tablet)")));
    EXPECT_TRUE(text.contains(NextAppointment().simplified())) << NextAppointment().toStdString();
    EXPECT_TRUE(text.contains(letters::LongDateText(nextDraw)));
    // The clinic's heading and address, the patient's address, the signer.
    for (const char* part :
         {"TAVREL MEDICAL CENTER ANTICOAGULATION CLINIC", "Tavrel Medical Center", "1200 Clinic Drive",
          "Springfield, IL 62701", "FAX: 217-555-0101", "Mr. JOHN Q DOE", "123 MAIN STREET",
          "SPRINGFIELD, IL 62701", "Paula Provider, MD", "or call Toll-free: 1-800-555-0199"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text.toStdString();
    EXPECT_TRUE(text.contains(letters::LetterDateText(Today())));

    // A second letter, no change this time, replaces the instructions; "X" resets the choice.
    Find<QPushButton>("btnCV")->click();
    // After a printed letter the group opens again with the print caption, whereas closing it with
    // "X" puts "&OK" back, as the end of this test shows.
    EXPECT_EQ(button->text(), QStringLiteral("&Preview/Print"));
    Find<QRadioButton>("rbNoMC")->click();
    EXPECT_FALSE(Find<QFrame>("pnlMC")->isVisible());
    // No change means no count to ask for, so a single press prints.
    button->click();
    // Comparing with a list of one entry shows that the first letter's instructions were replaced,
    // not added to.
    EXPECT_EQ(Window->Run().PatientInstructions,
              QStringList{QStringLiteral("Please do not make any changes in your weekly dosages.  Continue "
                                         "weekly schedule as below.")});
    // Both copies are for the same patient and kind, so the count reaches 2 only if their file
    // names differ.
    EXPECT_EQ(KeptFiles().size(), 2);
    Find<QPushButton>("btnCV")->click();
    Find<QRadioButton>("rbMC")->click();
    hold->click();
    Find<QPushButton>("btnCA")->click();
    EXPECT_FALSE(group->isVisible());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(hold->isChecked());
    EXPECT_EQ(button->text(), QStringLiteral("&OK"));
}

TEST_F(LetterWindowTest, MissedAppointmentLetterMarksTheVisitAndPrintsTheInstructions) {
    OpenPatient();
    // Read before the letter is made, as the expected value for the date field and for the date in
    // the printed sentence.
    const QDate scheduled = Window->Run().ScheduledDrawDate.date();
    ASSERT_TRUE(scheduled.isValid());
    const QDate nextDraw = Today().addDays(7);
    GoToExit(nextDraw);
    // click() does nothing on a disabled button, so this is checked first.
    ASSERT_TRUE(Find<QPushButton>("btnMA")->isEnabled());
    Find<QPushButton>("btnMA")->click();
    auto* group = Find<QGroupBox>("gbxMA");
    EXPECT_TRUE(group->isVisible());
    EXPECT_FALSE(Find<QFrame>("pnlLettNote")->isVisible());
    EXPECT_EQ(Find<QDateEdit>("dtpMA")->date(), scheduled);
    EXPECT_EQ(Find<QLabel>("lblNewAppt")->text(), DisplayDateText(nextDraw));
    EXPECT_TRUE(QTest::qWaitFor([this] { return Find<QDateEdit>("dtpMA")->hasFocus(); }));

    auto* memo = Find<QPlainTextEdit>("memMA");
    auto* include = Find<QCheckBox>("ckbMAInclInst");
    // Stays disabled until the memo has text and has been left.
    EXPECT_FALSE(include->isEnabled());
    memo->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([memo] { return memo->hasFocus(); }));
    // Five lines, each ended with Return, put the memo at its limit without a warning: five breaks
    // make six blocks, the last one empty.
    for (int line = 1; line <= 5; ++line) {
        QTest::keyClicks(memo, QStringLiteral("Line %1 of the instructions.").arg(line));
        QTest::keyClick(memo, Qt::Key_Return);
    }
    {
        // The sixth line break warns and is entered all the same.
        TScriptedMessageBoxes boxes;
        boxes.Expect(QStringLiteral("Line Limit Exceeded"), mbOK,
                     QStringLiteral("Space on letter will not accept more than 5 lines of text."));
        QTest::keyClicks(memo, QStringLiteral("Call if you cannot come."));
        QTest::keyClick(memo, Qt::Key_Return);
    }
    // Six breaks make seven blocks, which proves that the break was kept in spite of the warning.
    EXPECT_EQ(memo->blockCount(), 7);
    QTest::keyClicks(memo, QStringLiteral("Thank you."));
    // Leaving the memo offers its text for the note.
    Find<QPushButton>("btnMAPreview")->setFocus();
    // The focus was sent to the preview button but ends on the tick box, because leaving the memo
    // enables that box and moves the focus on to it.
    EXPECT_TRUE(QTest::qWaitFor([include] { return include->isEnabled() && include->hasFocus(); }));

    Find<QPushButton>("btnMAPreview")->click();
    EXPECT_EQ(Previews, 1);
    EXPECT_EQ(PageCounts, QList<int>{1});
    EXPECT_EQ(Window->Run().VisitTimingCode, 3);
    EXPECT_FALSE(group->isVisible());
    EXPECT_TRUE(Find<QFrame>("pnlLettNote")->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([this] { return Find<QPushButton>("btnMA")->hasFocus(); }));
    ASSERT_EQ(Window->Run().PatientInstructions.size(), 1);
    // The beginning and the end of the stored text are checked; the end includes the lines typed
    // past the limit, so nothing was cut off.
    EXPECT_TRUE(Window->Run().PatientInstructions.front().startsWith(
        QStringLiteral("Line 1 of the instructions.\r\nLine 2")));
    EXPECT_TRUE(Window->Run().PatientInstructions.front().endsWith(QStringLiteral("come.\r\nThank you.")));

    const QString text = KeptText(QStringLiteral("Missed Appointment"));
    EXPECT_TRUE(text.contains(QStringLiteral("You missed your appointment for an INR blood test on ") +
                              letters::LongDateText(scheduled)))
        << text.toStdString();
    EXPECT_TRUE(text.contains(NextAppointment().simplified()));
    // Each line break of the memo has become a single space in the folded text.
    EXPECT_TRUE(text.contains(QStringLiteral("Line 1 of the instructions. Line 2 of the instructions.")));
    EXPECT_TRUE(text.contains(QStringLiteral("Call if you cannot come. Thank you.")));
    EXPECT_TRUE(text.contains(QStringLiteral("1200 Clinic Drive")));

    // "X" closes it again without printing.
    Find<QPushButton>("btnMA")->click();
    Find<QPushButton>("btnMAClose")->click();
    EXPECT_FALSE(group->isVisible());
    EXPECT_EQ(Previews, 1);
}

TEST_F(LetterWindowTest, ClinicTemplateFolderIsUsedWhenItExistsAndAMissingTemplateIsToldByName) {
    QTemporaryDir clinic;
    ASSERT_TRUE(clinic.isValid());
    {
        // Only the missed-appointment template is written, which leaves the completed-visit one
        // missing for the first half. The braces close the file, so its content is on disk before
        // the program reads it.
        QFile own(QDir(clinic.path()).filePath(QStringLiteral("MAppt.rav")));
        ASSERT_TRUE(own.open(QIODevice::WriteOnly));
        own.write("TAVREL-REPORT-PROJECT 1\n[report rptNoShow]\n<p>OUR OWN LAYOUT for {{X}}</p>\n[end]\n");
    }
    // Stored before the patient is opened, so the window starts with the clinic's folder already
    // set.
    Sql("UPDATE clinics SET letter_template_folder = '" + clinic.path().toStdString() + "'");
    OpenPatient();
    GoToExit(Today().addDays(14));
    // Kept for comparison, since a letter that could not be printed must not touch the visit's
    // instructions.
    const QStringList instructionsBefore = Window->Run().PatientInstructions;

    // No CVisit.rav there: told with the file's name, nothing printed, the group stays open.
    Find<QPushButton>("btnCV")->click();
    Find<QRadioButton>("rbNoMC")->click();
    {
        TScriptedMessageBoxes boxes;
        boxes.Expect(QStringLiteral("Letter Template Error"), mbOK,
                     QDir::toNativeSeparators(QDir(clinic.path()).filePath(QStringLiteral("CVisit.rav"))));
        Find<QPushButton>("btnCVL")->click();
    }
    // The missing template stops the letter before the preview, the kept copy and the stored
    // instructions.
    EXPECT_EQ(Previews, 0);
    EXPECT_TRUE(KeptFiles().isEmpty());
    EXPECT_TRUE(Find<QGroupBox>("gbxCA")->isVisible());
    EXPECT_EQ(Window->Run().PatientInstructions, instructionsBefore);
    // The failed print left the group open, so it is closed here before the other letter is
    // started.
    Find<QPushButton>("btnCA")->click();

    // The clinic's own missed-appointment layout.
    Find<QPushButton>("btnMA")->click();
    Find<QPushButton>("btnMAPreview")->click();
    // This is the first preview of the test, as the failed letter did not reach the handler.
    EXPECT_EQ(Previews, 1);
    // The {{X}} in the template is replaced by the patient's title and name, and the surrounding
    // text comes from the clinic's file.
    EXPECT_TRUE(KeptText(QStringLiteral("Missed Appointment"))
                    .contains(QStringLiteral("OUR OWN LAYOUT for Mr. JOHN Q DOE")));
}

TEST_F(LetterWindowTest, ALetterNeedsAReturnDateAfterToday) {
    OpenPatient();
    // Today is the edge of the rule: it is refused, while the 7 and 14 days ahead used by the
    // other tests are accepted.
    GoToExit(Today());
    // Both letters share the check. A new script for each turn makes each button bring its own
    // message.
    for (const char* letter : {"btnCV", "btnMA"}) {
        TScriptedMessageBoxes boxes;
        boxes.Expect(QStringLiteral("Invalid Return Date for Letter"), mbOK,
                     QStringLiteral("You must select a future Return Date to send a Letter."));
        Find<QPushButton>(letter)->click();
        EXPECT_FALSE(Find<QGroupBox>("gbxCA")->isVisible());
        EXPECT_FALSE(Find<QGroupBox>("gbxMA")->isVisible());
        // The refusal leads the user to the field that has to be corrected.
        EXPECT_TRUE(QTest::qWaitFor([this] { return Find<QDateEdit>("dtpNextApp")->hasFocus(); }));
    }
    EXPECT_EQ(Previews, 0);
}

} // namespace
