// Correcting a past flowsheet entry: the grid's edit mode and the edit box. A save is handed on
// as a request; the correction the server took comes back to be shown.
#include "app/flowsheet/FlowsheetEditBox.h"
#include "app/flowsheet/FlowsheetPage.h"

#include "app/logic/visit/EntryEditing.h"
#include "app/pages/PageKit.h"
#include "base/DateTexts.h"
#include "base/MessageBox.h"

#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {
const QString kEditButton = QStringLiteral("&Edit");
const QString kEditCompleteButton = QStringLiteral("Edit &Complete");
} // namespace

void TFlowsheetPage::WireEditing(QLayout* column) {
    FEditBox = new TFlowsheetEditBox(this);
    // Only a box layout can insert at a position; index 0 puts the edit box above the comments.
    if (auto* box = qobject_cast<QBoxLayout*>(column))
        box->insertWidget(0, FEditBox);
    connect(FEdit, &QPushButton::clicked, this, [this] {
        SetEditMode(!FEditMode);
        if (FEditMode)
            ShowMessageBox(QStringLiteral("Select row to edit any or all contents (including COMMENTS)."),
                           QStringLiteral("Select Row"), kMbWarning);
    });
    connect(this, &TFlowsheetPage::RowSelected, this, [this](int row, int) {
        // A visible box means that an entry is already open, and a further selection must not
        // replace it.
        if (FEditMode && FEditBox->isHidden())
            BeginEdit(row);
    });
    // A click on the row already selected changes no selection, yet it is the row the user
    // picked: in edit mode it opens like any other (Enter on it too).
    for (auto signal : {&QTableWidget::cellClicked, &QTableWidget::cellActivated})
        connect(FGrid, signal, this, [this](int row, int column) {
            // For a newly selected row the selection change has already opened the box, so the
            // click that follows it does nothing here.
            if (FEditMode && FEditBox->isHidden() && FGrid->isEnabled())
                GridCellClicked(row, column);
        });
    connect(FEditBox, &TFlowsheetEditBox::SaveClicked, this, &TFlowsheetPage::SaveEdit);
    connect(FEditBox, &TFlowsheetEditBox::CancelClicked, this, &TFlowsheetPage::CloseEdit);
    connect(FEditBox, &TFlowsheetEditBox::DeletionTicked, this, &TFlowsheetPage::DeletionTicked);
}

// Changes only the flag and the looks. Whether the box is open and the grid enabled is left to
// BeginEdit and CloseEdit.
void TFlowsheetPage::SetEditMode(bool on) {
    FEditMode = on;
    FEdit->setText(on ? kEditCompleteButton : kEditButton);
    FEdit->setToolTip(on ? QStringLiteral("Edit Complete") : QString());
    FEdit->setMinimumWidth(on ? 110 : 0);
    FHeading->setText(on ? QStringLiteral("EDIT MODE") : QString::fromUtf16(kFlowsheetHeading));
    FHeading->setStyleSheet(on ? QStringLiteral("color: yellow; background: black;") : QString());
    FGrid->setStyleSheet(on ? QStringLiteral("QTableWidget { background: yellow; }") : QString());
}

void TFlowsheetPage::BeginEdit(int row) {
    const int entry = row - 1;
    if (entry < 0 || entry >= FRecord.Entries.size())
        return; // the row's "No Results" warning has been shown
    const TFlowsheetEntry& shown = FRecord.Entries.at(entry);
    FEditRow = row;
    // Kept apart from the box, so the request still names the right entry after the user has
    // changed the date field.
    FEditEntryId = shown.EntryId();
    FEditEntryDateText = shown.DateText();
    // Stays disabled until CloseEdit, so the selection cannot move away from the entry being
    // edited.
    FGrid->setEnabled(false);
    // Read from the grid because ShowSavedEdit writes a correction into the cells and leaves the
    // entry's header as it was. An empty cell has no item and gives an empty text.
    const auto cell = [this, row](int column) {
        const QTableWidgetItem* item = FGrid->item(row - 1, column);
        return item ? item->text() : QString();
    };
    const visit::THeldAsideComments held =
        visit::HoldNextDrawLineAside(shown.Comments.value_or(QStringList()));
    FEditNextDrawLine = held.NextDrawLine;
    FEditBox->Open({cell(0), ParseDisplayDate(FEditEntryDateText), cell(1), cell(2), cell(3), held.Lines,
                    shown.EnteredBy, shown.HasComplications()});
}

void TFlowsheetPage::SaveEdit() {
    // Only asks for the save. The box stays open with its contents until ShowSavedEdit or Cancel
    // closes it.
    emit EditSaveRequested({FEditBox->Values(), FEditEntryId, FEditNextDrawLine});
}

// Works on the row BeginEdit remembered, so it must be called while that edit is still open.
void TFlowsheetPage::ShowSavedEdit(const TEditBoxValues& values) {
    const int table = FEditRow - 1;
    const QString cells[] = {DisplayDateText(values.Date), values.Inr, values.Notification,
                             values.WeeklyDose};
    // The first four columns only; the "Comp" cell is left as it is.
    for (int column = 0; column < 4; ++column) {
        // FillGrid made no item for an empty cell, so a value added by the correction needs one
        // first.
        if (!FGrid->item(table, column))
            FGrid->setItem(table, column, new QTableWidgetItem);
        FGrid->item(table, column)->setText(cells[column]);
    }
    // Updates the record too; otherwise selecting the row again would bring back the old comments.
    if (table >= 0 && table < FRecord.Entries.size())
        FRecord.Entries[table].Comments = values.Comments;
    FCommentsBox->setTitle(QStringLiteral("Comments:"));
    FComments->setPlainText(values.Comments.join(QLatin1Char('\n')));
    // Last, because it resets FEditRow.
    CloseEdit();
}

void TFlowsheetPage::DeletionTicked() {
    if (ShowMessageBox(
            QStringLiteral("This will delete the flow sheet entry associated with this specific date.  OK?"),
            QStringLiteral("Delete Flowsheet Entry"), kMbQuestionYesNo) != mbYes) {
        FEditBox->UntickDeletion();
        return;
    }
    // The order matters: the fields are emptied, SaveEdit reads them while the tick is still on,
    // so the request carries DeleteEntry, and only then is the tick removed.
    FEditBox->EmptyForDeletion(ParseDisplayDate(FEditEntryDateText));
    SaveEdit();
    FEditBox->UntickDeletion();
}

void TFlowsheetPage::CloseEdit() {
    // A save or a cancel ends edit mode as well; correcting another entry starts with "&Edit"
    // again.
    SetEditMode(false);
    FGrid->setEnabled(true);
    FEditBox->Close();
    FEditRow = -1;
}
