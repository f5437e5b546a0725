// Correcting and deleting past flowsheet entries in the real window: the change is on file at
// once, and the next start shows the new values with their audit lines.
#include "StartupHarness.h"

#include "app/flowsheet/FlowsheetPage.h"
#include "base/Clock.h"
#include "foundation/remote/RemoteCall.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

// Drives the real window through an edit and a deletion of past entries, then starts the program
// again to see what was stored. The helpers follow the user's path: open the page, press Edit,
// acknowledge the prompt, and pick a row, which opens the edit box. Each message box has to be
// scripted before the click that raises it, since it is answered while the click is still running.
// Restart destroys the window, so anything compared across it must be copied first.
class EntryEditingTest : public TStartupFixture {
protected:
    // Tears down the bridge dialog, the window and the remote call layer before starting the same
    // patient, so the values read afterwards come from a new start and not from the old window's
    // memory.
    bool Restart() {
        if (Window)
            Window->close();
        BridgeDialog.reset();
        Window.reset();
        ResetRemoteCallLayer();
        return StartPatient(QStringLiteral("100"));
    }
    void OpenFlowsheet() {
        Window->pcMain()->setCurrentWidget(Window->Flowsheet()->parentWidget());
        TScriptedMessageBoxes boxes;
        boxes.Expect(QStringLiteral("Select Row"), mbOK, QStringLiteral("Select row to edit"));
        Find<QPushButton>("btnEdit")->click();
    }
    void SelectRow(int tableRow) { Find<QTableWidget>("sgFlow")->setCurrentCell(tableRow, 1); }
    // The reference points into the current window's record, so it must not be used after Restart.
    const TFlowsheetEntry& Entry(int index) const { return Window->Flowsheet()->Record().Entries.at(index); }
};

TEST_F(EntryEditingTest, AnEditAndADeletionAreOnFileWithTheirAuditLinesAtTheNextStart) {
    TScriptedMessageBoxes quiet;
    ASSERT_TRUE(StartPatient(QStringLiteral("100")));
    ShowAndActivate();
    ASSERT_GE(Window->Flowsheet()->Record().Entries.size(), 2);
    const QStringList firstComments = Entry(0).Comments.value_or(QStringList());
    const QString secondId = Entry(1).EntryId();

    OpenFlowsheet();
    EXPECT_EQ(Find<QPushButton>("btnEdit")->text(), QStringLiteral("Edit &Complete"));
    EXPECT_EQ(Find<QLabel>("lblFlowHeading")->text(), QStringLiteral("EDIT MODE"));
    SelectRow(0);
    auto* box = Find<QGroupBox>("gbxEdit");
    ASSERT_TRUE(!box->isHidden());
    EXPECT_TRUE(box->title().startsWith(QStringLiteral("EDIT MODE - ")));
    EXPECT_FALSE(Find<QTableWidget>("sgFlow")->isEnabled());
    // The demo's comments have no next-draw line: the memo shows the clinician's text whole.
    const QStringList shownComments =
        Find<QPlainTextEdit>("memEditComments")->toPlainText().split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(shownComments, firstComments);

    QLineEdit* inr = Find<QLineEdit>("edtEditInr");
    inr->setText(QStringLiteral("2.8"));
    {
        TScriptedMessageBoxes boxes;
        boxes.Expect(QStringLiteral("Apply Changes"), mbNo);
        Find<QPushButton>("btnEditOK")->click();
        EXPECT_TRUE(!box->isHidden()); // No: nothing happens
        boxes.Expect(QStringLiteral("Apply Changes"), mbYes,
                     QStringLiteral("This will change the file NOW."));
        Find<QPushButton>("btnEditOK")->click();
    }
    EXPECT_FALSE(!box->isHidden());
    EXPECT_TRUE(Find<QTableWidget>("sgFlow")->isEnabled());
    EXPECT_EQ(Find<QPushButton>("btnEdit")->text(), QStringLiteral("&Edit"));
    EXPECT_EQ(Find<QTableWidget>("sgFlow")->item(0, 1)->text(), QStringLiteral("2.8"));

    // The second entry is deleted.
    OpenFlowsheet();
    SelectRow(1);
    {
        TScriptedMessageBoxes boxes;
        boxes.Expect(QStringLiteral("Delete Flowsheet Entry"), mbYes,
                     QStringLiteral("This will delete the flow sheet entry"));
        boxes.Expect(QStringLiteral("Apply Changes"), mbYes);
        Find<QCheckBox>("ckbDeleteEntry")->click();
    }
    EXPECT_FALSE(Find<QCheckBox>("ckbDeleteEntry")->isChecked());
    EXPECT_TRUE(Find<QTableWidget>("sgFlow")->item(1, 1)->text().isEmpty());

    ASSERT_TRUE(Restart());
    const TFlowsheetEntry& edited = Entry(0);
    EXPECT_EQ(edited.Inr(), QStringLiteral("2.8"));
    const QStringList comments = edited.Comments.value_or(QStringList());
    // The comments as written, then "Edited by:"; no next-draw line is made up from them.
    ASSERT_EQ(comments.size(), firstComments.size() + 1) << comments.join(u'|').toStdString();
    EXPECT_EQ(comments.mid(0, firstComments.size()), firstComments);
    EXPECT_TRUE(comments.last().startsWith(QStringLiteral("Edited by: ")))
        << comments.join(u'|').toStdString();
    const TFlowsheetEntry& deleted = Entry(1);
    EXPECT_EQ(deleted.EntryId(), secondId);
    EXPECT_TRUE(deleted.Inr().trimmed().isEmpty());
    ASSERT_FALSE(deleted.Comments.value_or(QStringList()).isEmpty());
    EXPECT_TRUE(deleted.Comments->last().startsWith(QStringLiteral("Entry deleted by: ")))
        << deleted.Comments->join(u'|').toStdString();
}

TEST_F(EntryEditingTest, CancelSendsNothingAndShowsTheSameCommentsAgain) {
    TScriptedMessageBoxes quiet;
    ASSERT_TRUE(StartPatient(QStringLiteral("100")));
    ShowAndActivate();
    OpenFlowsheet();
    SelectRow(0);
    const QString shown = Find<QPlainTextEdit>("memEditComments")->toPlainText();
    Find<QPushButton>("btnEditCancel")->click();
    EXPECT_FALSE(!Find<QGroupBox>("gbxEdit")->isHidden());
    OpenFlowsheet();
    // Opening another entry in between means the memo has to be filled anew for the first one;
    // otherwise the final comparison could pass on text left over from before.
    Find<QTableWidget>("sgFlow")->setCurrentCell(1, 1);
    Find<QPushButton>("btnEditCancel")->click();
    OpenFlowsheet();
    SelectRow(0);
    EXPECT_EQ(Find<QPlainTextEdit>("memEditComments")->toPlainText(), shown);
}

// In edit mode the row already selected opens at a click (the user must not click another
// first), and the INR field takes what the outside lab's INR field takes, typed or pasted.
TEST_F(EntryEditingTest, TheSelectedRowOpensAtAClickAndTheInrTakesOnlyANumber) {
    TScriptedMessageBoxes quiet;
    ASSERT_TRUE(StartPatient(QStringLiteral("100")));
    ShowAndActivate();
    auto* grid = Find<QTableWidget>("sgFlow");
    Window->pcMain()->setCurrentWidget(Window->Flowsheet()->parentWidget());
    grid->setCurrentCell(0, 1); // selected before edit mode, as the user reads the entry
    OpenFlowsheet();
    auto* box = Find<QGroupBox>("gbxEdit");
    ASSERT_TRUE(box->isHidden());
    ASSERT_EQ(grid->currentRow(), 0);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->currentIndex()).center());
    ASSERT_FALSE(box->isHidden());
    EXPECT_FALSE(grid->isEnabled());

    QLineEdit* inr = Find<QLineEdit>("edtEditInr");
    inr->clear();
    inr->setFocus();
    QTest::keyClicks(inr, QStringLiteral("x2,5 ok"));
    EXPECT_EQ(inr->text(), QStringLiteral("25"));
    inr->clear();
    inr->insert(QStringLiteral("x2.5 ok")); // as a paste: refused whole
    EXPECT_EQ(inr->text(), QString());
    QTest::keyClicks(inr, QStringLiteral("2.555"));
    EXPECT_EQ(inr->text(), QStringLiteral("2.55"));
    Find<QPushButton>("btnEditCancel")->click();
}

// On a day/month/year workstation the edit box and the grid show day/month/year, and the date
// on file is still the one picked (the server reads month/day/year).
TEST_F(EntryEditingTest, ADayMonthYearWorkstationShowsItsOrderAndFilesTheDatePicked) {
    struct TLocaleScope {
        TLocaleScope() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }
        ~TLocaleScope() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    } britishWorkstation;
    TScriptedMessageBoxes quiet;
    ASSERT_TRUE(StartPatient(QStringLiteral("100")));
    ShowAndActivate();
    const QDate entryDate = ParseDisplayDate(Entry(0).DateText());
    auto* grid = Find<QTableWidget>("sgFlow");
    EXPECT_EQ(grid->item(0, 0)->text(), entryDate.toString(QStringLiteral("dd/MM/yyyy")));
    OpenFlowsheet();
    SelectRow(0);
    auto* picker = Find<QDateEdit>("dtpEdit");
    EXPECT_EQ(picker->displayFormat(), QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(picker->date(), entryDate);
    const QDate picked(2026, 2, 3); // 3 February: read the other way it would be 2 March
    picker->setDate(picked);
    {
        TScriptedMessageBoxes boxes;
        boxes.Expect(QStringLiteral("Apply Changes"), mbYes);
        Find<QPushButton>("btnEditOK")->click();
    }
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("03/02/2026"));
    ASSERT_TRUE(Restart());
    EXPECT_EQ(ParseDisplayDate(Entry(0).DateText()), picked) << Entry(0).DateText().toStdString();
    // The audit line is written for people: the workstation's form.
    const QStringList comments = Entry(0).Comments.value_or(QStringList());
    ASSERT_FALSE(comments.isEmpty());
    EXPECT_TRUE(comments.last().contains(Today().toString(QStringLiteral("dd/MM/yyyy"))))
        << comments.last().toStdString();
}

} // namespace
