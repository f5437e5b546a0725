// A visit finished with the keyboard on a real X server (run under xvfb-run), against the server
// with its demo data: a changed dose, a "Meds Changed" letter holding two days kept as PDF, the
// completion with its conditions dialog, and the next start showing the new entry last.
#include "KeyboardStartupFixture.h"

#include "app/flowsheet/FlowsheetPage.h"
#include "app/logic/letters/LetterDates.h"
#include "app/logic/letters/NextAppointmentText.h"
#include "app/pages/EnterInfoPage.h"
#include "app/pages/ExitPage.h"
#include "base/Clock.h"
#include "encounter/TfrmVQE.h"
#include "foundation/controls/KDComboBox.h"
#include "foundation/remote/RemoteCall.h"
#include "gui/PdfText.h"
#include "report/LetterCopies.h"
#include "report/ReportDocument.h"
#include "report/ReportPreview.h"

#include <QCheckBox>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

using namespace Qt::StringLiterals;

class CompletionAcceptanceTest : public TKeyboardStartupFixture {
protected:
    void SetUp() override {
        TKeyboardStartupFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        EnterReason = Qt::TabFocusReason;
        ASSERT_TRUE(Kept.isValid());
        report::SetKeptLetterFolder(Kept.path());
        // The preview answers as the user's "Print" does.
        report::SetReportPreviewHandler([](report::TReportDocument&, QPrinter&, QWidget*) { return true; });
    }
    void TearDown() override {
        if (OnRealXServer())
            report::SetReportPreviewHandler({});
        TKeyboardStartupFixture::TearDown();
    }

    QTemporaryDir Kept;
};

TEST_F(CompletionAcceptanceTest, AChangedDoseWithAHoldLetterIsCompletedAndShownAtTheNextStart) {
    TScriptedMessageBoxes boxes;
    boxes.Always(u"Saturday Draw Date"_s, mbNo).Always(u"Sunday Draw Date"_s, mbNo);
    ASSERT_TRUE(Open());

    // The new weekly schedule at 5 mg: a tablet and a half on Sunday, half a tablet on Saturday.
    Window->pcMain()->setCurrentWidget(Window->EnterInfo());
    Window->EnterInfo()->SelectSubPage(TInfoSubPage::NewEntry);
    auto* strength = Find<TKDComboBox>("cboPS");
    Enter(strength);
    strength->SetText(u"5"_s);
    Press("btnDD");
    const char* days[] = {"edtCTSun", "edtCTMon", "edtCTTue", "edtCTWed", "edtCTThu", "edtCTFri", "edtCTSat"};
    const QString tablets[] = {u"1.5"_s, u"1"_s, u"1"_s, u"2"_s, u"1"_s, u"1"_s, u"0.5"_s};
    for (int d = 0; d < 7; ++d)
        Type(days[d], tablets[d]);
    Press("btnDD");
    ASSERT_EQ(Find<QLineEdit>("edtCMSun")->text(), u"7.5"_s);
    auto* comments = Find<QPlainTextEdit>("memNCom");
    Enter(comments);
    QTest::keyClicks(comments, u"INR above goal; hold two days, then new schedule."_s);

    // Next draw four weeks after the last INR, the visit kind, then the letter.
    Window->pcMain()->setCurrentWidget(Window->ExitPage());
    Press("btnPlus28");
    const QDate nextDraw = Window->ExitPage()->NextDrawDate();
    ASSERT_GT(nextDraw, Today());
    Press("rbSoffice");
    Press("btnCV");
    Press("rbMC");
    Press("ckbHold");
    Type("edtHDays", u"2"_s);
    Press("btnCVL");
    ASSERT_EQ(Find<QPushButton>("btnCVL")->text(), u"&Preview/Print"_s);
    Press("btnCVL");
    ASSERT_EQ(Window->Run().PatientInstructions.size(), 1);

    // The conditions dialog answered with the keyboard: Service Connected Yes, then OK.
    auto conditions = DriveNextModal<TfrmVQE>(u"frmVQE"_s, [](TfrmVQE* dialog) {
        auto* yes = dialog->findChild<QCheckBox*>(u"chkSCYes"_s);
        if (!yes->isChecked()) {
            yes->setFocus(Qt::TabFocusReason);
            QTest::keyClick(yes, Qt::Key_Space);
        }
        QPushButton* ok = dialog->findChild<QPushButton*>(u"btnOK"_s);
        ok->setFocus(Qt::TabFocusReason);
        QTest::keyClick(ok, Qt::Key_Space);
    });
    const std::string visit = Window->Run().VisitDateTime.toStdString();
    // Four weeks after the last INR is the draw already scheduled: the clinician keeps it.
    if (nextDraw == Window->Run().ScheduledDrawDate.date())
        boxes.Expect(u"Draw Date Not Changed"_s, mbYes);
    Press("btnComp");
    EXPECT_TRUE(QTest::qWaitFor([this] { return Terminations == 1; }));
    EXPECT_TRUE(conditions->Done());

    // The kept letter holds the hold sentence, the table with its halves, the appointment and
    // the clinic's address.
    const QStringList kept = QDir(Kept.path()).entryList({u"*.pdf"_s}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    const QString text = PdfText(QDir(Kept.path()).filePath(kept.front())).simplified();
    EXPECT_TRUE(
        text.contains(u"Please HOLD (do not take any Warfarin (Coumadin)) as you were directed on "_s +
                      letters::LongDateText(Today())))
        << text.toStdString();
    EXPECT_TRUE(text.contains(u"Tablets 1½ 1 1 2 1 1 ½"_s)) << text.toStdString();
    std::optional<QTime> time;
    if (Window->ExitPage()->DrawTimeShown())
        time = Window->ExitPage()->DrawTime();
    EXPECT_TRUE(
        text.contains(letters::NextAppointmentText(nextDraw, time, Window->Site().DrawTimeMode).simplified()))
        << text.toStdString();
    EXPECT_TRUE(text.contains(u"1200 Clinic Drive"_s)) << text.toStdString();

    // The next start: the new entry is the last of the flowsheet.
    Window->close();
    BridgeDialog.reset();
    Window.reset();
    ResetRemoteCallLayer();
    ASSERT_TRUE(Open());
    const TFlowsheetEntry& last = Window->Flowsheet()->Record().Entries.last();
    EXPECT_EQ(last.Schedule(), u"7.5|5|5|10|5|5|2.5"_s);
    ASSERT_TRUE(last.Comments.has_value());
    EXPECT_EQ(last.Comments->value(0), u"INR above goal; hold two days, then new schedule."_s);
    TStatement st = Server->Db().Prepare(
        "SELECT COUNT(*) FROM patient_instruction_lines WHERE entry_id = (SELECT id FROM flowsheet_entries "
        "WHERE visit_datetime = ?)");
    st.Bind(1, visit);
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.Int(0), 1);
}

} // namespace
