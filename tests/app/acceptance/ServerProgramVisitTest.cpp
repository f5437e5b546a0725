// A whole visit on a real X server (run under xvfb-run) against the server program itself,
// `tavrel-server --demo` started as a child process on a fresh database: signed on, the dose
// changed, a "Meds Changed" letter holding two days saved as PDF from the real print preview, the
// visit completed, all typed with the keyboard; then a second start of the client against the
// same server shows the new entry last in the flowsheet.
#include "ServerProgramFixture.h"
#include "VisitKeyboardSteps.h"

#include "gui/GuiHarness.h"
#include "gui/PdfText.h"
#include "server/ServerProcess.h"

#include "app/StartupHooks.h"
#include "app/TfrmTavrel.h"
#include "app/dialogs/TBridgeCommentDlg.h"
#include "app/flowsheet/FlowsheetPage.h"
#include "app/pages/ExitPage.h"
#include "broker/signon/IntroWindow.h"
#include "broker/signon/Loginfrm.h"
#include "broker/signon/SignOnWindows.h"
#include "broker/signon/SignonValues.h"
#include "foundation/remote/RemoteCall.h"
#include "report/LetterCopies.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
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

class ServerProgramVisitTest : public TVisitKeyboardSteps<TServerProgramFixture> {
protected:
    void SetUp() override {
        TVisitKeyboardSteps::SetUp();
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

    // The new weekly schedule at 5 mg: a tablet and a half on Sunday, half a tablet on Saturday.
    ShowNewEntryPage();
    ASSERT_NO_FATAL_FAILURE(TypePillStrength(u"5"_s));
    ASSERT_NO_FATAL_FAILURE(TypeHoldSchedule());
    ASSERT_NO_FATAL_FAILURE(TypeHoldComment());

    // Next draw four weeks after the last INR, the visit kind, then the letter.
    ShowPage(Window->pcMain(), Window->ExitPage());
    ASSERT_NO_FATAL_FAILURE(ChooseNextDrawAndHoldLetter());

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

    // Completed with the conditions dialog answered by the keyboard.
    Complete(boxes);

    // The letter as saved and the clinic's kept copy say the same: the hold sentence, the table
    // with its halves, the next appointment and the clinic's address.
    const QStringList kept = QDir(Kept.path()).entryList({u"*.pdf"_s}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    for (const QString& file : {savedFile, QDir(Kept.path()).filePath(kept.front())}) {
        SCOPED_TRACE(file.toStdString());
        ExpectHoldLetter(PdfText(file).simplified());
        EXPECT_EQ(PdfPageCount(file), 1);
    }

    // The next start against the same server: the new entry is the last of the flowsheet.
    CloseWindow();
    ASSERT_TRUE(Start());
    const auto& entries = Window->Flowsheet()->Record().Entries;
    ASSERT_EQ(int(entries.size()), entriesBefore + 1);
    ASSERT_NO_FATAL_FAILURE(ExpectHoldEntryLast());
    const TFlowsheetEntry& last = entries.last();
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
