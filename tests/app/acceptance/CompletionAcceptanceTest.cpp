// A visit finished with the keyboard on a real X server (run under xvfb-run), against the server
// with its demo data: a changed dose, a "Meds Changed" letter holding two days kept as PDF, the
// completion with its conditions dialog, and the next start showing the new entry last.
#include "KeyboardStartupFixture.h"
#include "VisitKeyboardSteps.h"

#include "app/pages/EnterInfoPage.h"
#include "app/pages/ExitPage.h"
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
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

using namespace Qt::StringLiterals;

class CompletionAcceptanceTest : public acceptance::TVisitKeyboardSteps<TKeyboardStartupFixture> {
protected:
    void SetUp() override {
        TVisitKeyboardSteps::SetUp();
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
        TVisitKeyboardSteps::TearDown();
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
    ASSERT_NO_FATAL_FAILURE(TypeHoldSchedule());
    ASSERT_NO_FATAL_FAILURE(TypeHoldComment());

    // Next draw four weeks after the last INR, the visit kind, then the letter.
    Window->pcMain()->setCurrentWidget(Window->ExitPage());
    ASSERT_NO_FATAL_FAILURE(ChooseNextDrawAndHoldLetter());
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
    if (NextDraw == Window->Run().ScheduledDrawDate.date())
        boxes.Expect(u"Draw Date Not Changed"_s, mbYes);
    Press("btnComp");
    EXPECT_TRUE(QTest::qWaitFor([this] { return Terminations == 1; }));
    EXPECT_TRUE(conditions->Done());

    // The kept letter holds the hold sentence, the table with its halves and doses, the
    // appointment and the clinic's address.
    const QStringList kept = QDir(Kept.path()).entryList({u"*.pdf"_s}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    ExpectHoldLetter(PdfText(QDir(Kept.path()).filePath(kept.front())).simplified());

    // The next start: the new entry is the last of the flowsheet.
    Window->close();
    BridgeDialog.reset();
    Window.reset();
    ResetRemoteCallLayer();
    ASSERT_TRUE(Open());
    ASSERT_NO_FATAL_FAILURE(ExpectHoldEntryLast());
    TStatement st = Server->Db().Prepare(
        "SELECT COUNT(*) FROM patient_instruction_lines WHERE entry_id = (SELECT id FROM flowsheet_entries "
        "WHERE visit_datetime = ?)");
    st.Bind(1, visit);
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.Int(0), 1);
}

} // namespace
