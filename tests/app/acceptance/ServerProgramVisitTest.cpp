// A whole visit on a real X server (run under xvfb-run) against the server program itself,
// `tavrel-server --demo` started as a child process on a fresh database: signed on, the dose
// changed, a "Meds Changed" letter holding two days saved as PDF from the real print preview, the
// visit completed, all typed with the keyboard; then a second start of the client against the
// same server shows the new entry last in the flowsheet.
#include "ServerProgramFixture.h"

#include "gui/GuiHarness.h"
#include "gui/PdfText.h"
#include "server/ServerProcess.h"

#include "app/StartupHooks.h"
#include "app/TfrmTavrel.h"
#include "app/dialogs/TBridgeCommentDlg.h"
#include "app/flowsheet/FlowsheetPage.h"
#include "app/logic/letters/LetterDates.h"
#include "app/logic/letters/NextAppointmentText.h"
#include "app/pages/EnterInfoPage.h"
#include "app/pages/ExitPage.h"
#include "base/Clock.h"
#include "broker/signon/IntroWindow.h"
#include "broker/signon/Loginfrm.h"
#include "broker/signon/SignOnWindows.h"
#include "broker/signon/SignonValues.h"
#include "encounter/TfrmVQE.h"
#include "foundation/controls/KDComboBox.h"
#include "foundation/remote/RemoteCall.h"
#include "report/LetterCopies.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

using namespace Qt::StringLiterals;
using namespace acceptance;

class ServerProgramVisitTest : public TServerProgramFixture {
protected:
    void SetUp() override {
        TServerProgramFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(Kept.isValid() && Saved.isValid());
        report::SetKeptLetterFolder(Kept.path());
    }

    QTemporaryDir Kept;  // the clinic's folder of kept letters
    QTemporaryDir Saved; // where the clinician saves the letter from the preview
};

TEST_F(ServerProgramVisitTest, AChangedDoseWithAHoldLetterSavedAsPdfIsCompletedAndShownLastAtTheNextStart) {
    TScriptedMessageBoxes boxes;
    boxes.Always(u"Saturday Draw Date"_s, mbNo).Always(u"Sunday Draw Date"_s, mbNo);
    ASSERT_TRUE(Start());
    const int entriesBefore = int(Window->Flowsheet()->Record().Entries.size());
    const QString comment = u"INR above goal; hold two days, then new schedule."_s;

    // The new weekly schedule at 5 mg: a tablet and a half on Sunday, half a tablet on Saturday.
    ShowPage(Window->pcMain(), Window->EnterInfo());
    auto* info = Find<QTabWidget>("pcInfo");
    ShowPage(info, Find<QWidget>("tsNewFSEntry"));
    Type(Find<TKDComboBox>("cboPS")->EditBox(), u"5"_s);
    QTest::keyClick(Focused(), Qt::Key_Tab);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Window->Run().PillStrength == 5.0f; }));
    Press("btnDD");
    const char* days[] = {"edtCTSun", "edtCTMon", "edtCTTue", "edtCTWed", "edtCTThu", "edtCTFri", "edtCTSat"};
    const QString tablets[] = {u"1.5"_s, u"1"_s, u"1"_s, u"2"_s, u"1"_s, u"1"_s, u"0.5"_s};
    for (int d = 0; d < 7; ++d)
        Type(days[d], tablets[d]);
    Press("btnDD");
    ASSERT_EQ(Find<QLineEdit>("edtCMSun")->text(), u"7.5"_s);
    ASSERT_EQ(Find<QLineEdit>("edtCMSat")->text(), u"2.5"_s);
    ASSERT_TRUE(Enter(Find<QPlainTextEdit>("memNCom")));
    QTest::keyClicks(Focused(), comment);

    // Next draw four weeks after the last INR, the visit kind, then the letter.
    ShowPage(Window->pcMain(), Window->ExitPage());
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

    // The real preview: its print button saves a PDF on a workstation without a printer, into the
    // file the clinician types into the save dialog.
    const QString savedFile = QDir(Saved.path()).filePath(u"letter.pdf"_s);
    std::unique_ptr<TModalDriver> saveDialog;
    bool printOffered = false;
    auto preview = DriveNextModal<QPrintPreviewDialog>(
        u"dlgLetterPreview"_s,
        [&](QPrintPreviewDialog* dialog) {
            saveDialog = DriveNextModal<QPrintDialog>(
                QString(),
                [&savedFile](QPrintDialog* print) {
                    // The print dialog offers "Print to File (PDF)" with the file's name to type.
                    auto* name = print->findChild<QLineEdit*>(u"filename"_s);
                    if (!name || !ActivateAndWait(print)) {
                        print->reject();
                        return;
                    }
                    name->setFocus(Qt::MouseFocusReason);
                    if (!WaitForFocus(name)) {
                        print->reject();
                        return;
                    }
                    QTest::keyClick(Focused(), Qt::Key_A, Qt::ControlModifier);
                    QTest::keyClicks(Focused(), savedFile);
                    QTest::keyClick(Focused(), Qt::Key_Return);
                },
                20000);
            for (QAction* action : dialog->findChildren<QAction*>())
                if (action->text().remove(u'&') == u"Print"_s && action->isEnabled()) {
                    printOffered = true;
                    action->trigger();
                    return;
                }
            dialog->reject();
        },
        20000);
    Press("btnCVL");
    EXPECT_TRUE(preview->Done());
    EXPECT_TRUE(printOffered);
    ASSERT_TRUE(saveDialog && saveDialog->Done());
    ASSERT_EQ(Window->Run().PatientInstructions.size(), 1);

    // The conditions dialog answered with the keyboard: Service Connected Yes, then OK.
    auto conditions = DriveNextModal<TfrmVQE>(
        u"frmVQE"_s,
        [](TfrmVQE* dialog) {
            auto* yes = dialog->findChild<QCheckBox*>(u"chkSCYes"_s);
            auto* ok = dialog->findChild<QPushButton*>(u"btnOK"_s);
            if (!ActivateAndWait(dialog)) {
                dialog->reject();
                return;
            }
            if (!yes->isChecked()) {
                yes->setFocus(Qt::MouseFocusReason);
                if (WaitForFocus(yes))
                    QTest::keyClick(Focused(), Qt::Key_Space);
            }
            ok->setFocus(Qt::MouseFocusReason);
            if (WaitForFocus(ok))
                QTest::keyClick(Focused(), Qt::Key_Space);
            else
                dialog->reject();
        },
        20000);
    // Four weeks after the last INR may be the draw already scheduled: the clinician keeps it.
    if (nextDraw == Window->Run().ScheduledDrawDate.date())
        boxes.Expect(u"Draw Date Not Changed"_s, mbYes);
    Press("btnComp");
    EXPECT_TRUE(QTest::qWaitFor([this] { return Terminations == 1; }, 30000));
    EXPECT_TRUE(conditions->Done());

    // The letter as saved and the clinic's kept copy say the same: the hold sentence, the table
    // with its halves, the next appointment and the clinic's address.
    const QStringList kept = QDir(Kept.path()).entryList({u"*.pdf"_s}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    std::optional<QTime> time;
    if (Window->ExitPage()->DrawTimeShown())
        time = Window->ExitPage()->DrawTime();
    const QString appointment =
        letters::NextAppointmentText(nextDraw, time, Window->Site().DrawTimeMode).simplified();
    for (const QString& file : {savedFile, QDir(Kept.path()).filePath(kept.front())}) {
        const QString text = PdfText(file).simplified();
        SCOPED_TRACE(file.toStdString());
        EXPECT_TRUE(
            text.contains(u"Please HOLD (do not take any Warfarin (Coumadin)) as you were directed on "_s +
                          letters::LongDateText(Today())))
            << text.toStdString();
        EXPECT_TRUE(text.contains(u"Tablets 1½ 1 1 2 1 1 ½"_s)) << text.toStdString();
        EXPECT_TRUE(text.contains(u"mg 7.5 5 5 10 5 5 2.5"_s)) << text.toStdString();
        EXPECT_TRUE(text.contains(appointment)) << appointment.toStdString() << "\n" << text.toStdString();
        EXPECT_TRUE(text.contains(u"1200 Clinic Drive"_s)) << text.toStdString();
        EXPECT_EQ(PdfPageCount(file), 1);
    }

    // The next start against the same server: the new entry is the last of the flowsheet.
    CloseWindow();
    ASSERT_TRUE(Start());
    const auto& entries = Window->Flowsheet()->Record().Entries;
    ASSERT_EQ(int(entries.size()), entriesBefore + 1);
    const TFlowsheetEntry& last = entries.last();
    EXPECT_EQ(last.Schedule(), u"7.5|5|5|10|5|5|2.5"_s);
    ASSERT_TRUE(last.Comments.has_value());
    EXPECT_EQ(last.Comments->value(0), comment);
    ShowPage(Window->pcMain(), Window->pcMain()->widget(2));
    ASSERT_EQ(Window->pcMain()->tabText(2), u"Flowsheet"_s);
    auto* grid = Find<QTableWidget>("sgFlow");
    ASSERT_GT(grid->rowCount(), 0);
    // The grid has a row per entry in the order they were filed, then empty rows: the last row
    // with a date is the new entry, with its INR and the new weekly total.
    int lastFilled = -1;
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, 0) && !grid->item(r, 0)->text().isEmpty())
            lastFilled = r;
    ASSERT_EQ(lastFilled, int(entries.size()) - 1);
    QStringList row;
    for (int c = 0; c < grid->columnCount(); ++c)
        row << (grid->item(lastFilled, c) ? grid->item(lastFilled, c)->text() : u"-"_s);
    SCOPED_TRACE(row.join(u" | "_s).toStdString());
    EXPECT_EQ(grid->item(lastFilled, 0)->text(), last.DateText());
    EXPECT_EQ(grid->item(lastFilled, 1)->text(), last.Inr());
    EXPECT_EQ(grid->item(lastFilled, 3)->text(), u"40"_s);
}

} // namespace
