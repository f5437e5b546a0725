/*
 * Shows the patient's past entries in a grid, with the comments or complications of the selected
 * one beside it, and passes server replies on to the chart and the statistic boxes. ShowFlowsheet
 * stores the record that the grid, the row details, the prefill and the control assessment read,
 * so it has to come before them. The chart and boxes are made here but live on another page, which
 * may delete them first; they are held by QPointer and tested before use. Functions and signals
 * that take a grid row count the headings as row 0, while the table widget counts from the first
 * entry.
 */
#include "app/flowsheet/FlowsheetPage.h"

#include "base/Clock.h"
#include "base/MessageBox.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Index of "Comp" in kHeadings. The headings, this index and the cells of
// TFlowsheetEntry::GridRow() must keep the same order.
constexpr int kCompColumn = 4;
const char* const kHeadings[] = {"INR date", "INR", "Pt Notice", "TWD", "Comp"};

// Grid rows count the headings as row 0; the table's rows start with the first entry.
int TableRow(int gridRow) {
    // Grid row 3 is table row 2 and entry 2. The heading row gives -1, for which the table has no
    // item.
    return gridRow - 1;
}

} // namespace

TFlowsheetPage::TFlowsheetPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FlowsheetPage"));
    FHeading = new QLabel(QString::fromUtf16(kFlowsheetHeading), this);
    FHeading->setObjectName(QStringLiteral("lblFlowHeading"));
    QFont headingFont = FHeading->font();
    headingFont.setBold(true);
    FHeading->setFont(headingFont);

    FGrid = new QTableWidget(0, 5, this);
    FGrid->setObjectName(QStringLiteral("sgFlow"));
    QStringList headings;
    for (const char* heading : kHeadings)
        headings.append(QString::fromLatin1(heading));
    FGrid->setHorizontalHeaderLabels(headings);
    FGrid->verticalHeader()->hide();
    // Cells are not edited in place; a correction goes through the edit box.
    FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    FGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    FGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    FGrid->horizontalHeader()->setStretchLastSection(true);
    FGrid->setColumnWidth(0, 90);
    FGrid->setColumnWidth(1, 60);
    FGrid->setColumnWidth(2, 160);
    FGrid->setColumnWidth(3, 60);
    FGrid->setAccessibleName(FHeading->text());

    FCommentsBox = new QGroupBox(QStringLiteral("Comments:"), this);
    FCommentsBox->setObjectName(QStringLiteral("gbxComments"));
    FComments = new QPlainTextEdit(FCommentsBox);
    FComments->setObjectName(QStringLiteral("memComments"));
    FComments->setReadOnly(true);
    FComments->setAccessibleName(QStringLiteral("Comments"));
    auto* commentsLayout = new QVBoxLayout(FCommentsBox);
    commentsLayout->addWidget(FComments);

    FEdit = new QPushButton(QStringLiteral("&Edit"), this);
    FEdit->setObjectName(QStringLiteral("btnEdit"));

    auto* right = new QVBoxLayout();
    right->addWidget(FCommentsBox, 1);
    // With the comments box hidden (a new patient) the button stays at the bottom right.
    right->addStretch(0);
    right->addWidget(FEdit, 0, Qt::AlignRight);
    // Needs FGrid and FEdit to exist already, because it connects their signals, and puts the edit
    // box at the top of this column.
    WireEditing(right);
    auto* body = new QHBoxLayout();
    body->addWidget(FGrid, 3);
    body->addLayout(right, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FHeading);
    layout->addLayout(body, 1);

    // The Demographics page takes these; until it does they have no parent of their own.
    FChart = new TInrChart();
    FPercent = new TPercentInGoalBox();
    FShowRate = new TShowRateBox();
    // The TTR sits under percent in goal, in the same box, so the two figures are read together.
    FTtr = new TTimeInRangeLabel(FPercent);
    // rowCount() is one past the last row, so the label gets a new row across the full width.
    if (auto* grid = qobject_cast<QGridLayout*>(FPercent->layout()))
        grid->addWidget(FTtr, grid->rowCount(), 0, 1, grid->columnCount());

    // Follows the keyboard as well as the mouse. Row or column is -1 when no cell is current any
    // more, which is no selection to show.
    connect(FGrid, &QTableWidget::currentCellChanged, this, [this](int row, int column, int, int) {
        if (row >= 0 && column >= 0)
            GridCellClicked(row, column);
    });
}

TFlowsheetPage::~TFlowsheetPage() {
    // A part that was placed belongs to its new parent and is deleted there; one already deleted
    // reads as null. Only a part without a parent is left to delete here. The TTR label goes with
    // the percent box, its parent.
    for (QWidget* part :
         {static_cast<QWidget*>(FChart), static_cast<QWidget*>(FPercent), static_cast<QWidget*>(FShowRate)}) {
        if (part && !part->parent())
            delete part;
    }
}

void TFlowsheetPage::SetSpeech(const TSpeechHooks& hooks) {
    if (FChart)
        FChart->SetSpeech(hooks);
    if (FPercent)
        FPercent->SetSpeech(hooks);
    if (FTtr)
        FTtr->SetSpeech(hooks);
}

void TFlowsheetPage::SetPercentInGoalCaller(TPercentInGoalCall call) {
    if (FPercent)
        FPercent->SetCaller(std::move(call));
}

void TFlowsheetPage::LoadLocalInrs(const QStringList& reply) {
    if (FChart)
        FChart->PlotLocalInrs(reply);
}

void TFlowsheetPage::LoadFlowsheet(const QStringList& reply, const QDateTime& now) {
    ShowFlowsheet(ParseFlowsheetReply(reply, now.isValid() ? now : Now()));
}

void TFlowsheetPage::ShowFlowsheet(const TFlowsheetRecord& record) {
    FRecord = record;
    FillGrid();
}

void TFlowsheetPage::FillGrid() {
    // Emptying and resizing the table can move the current cell, which would otherwise reach
    // GridCellClicked as if the user had selected a row.
    const QSignalBlocker blocker(FGrid);
    FGrid->setUpdatesEnabled(false);
    FGrid->clearContents();
    const int entries = static_cast<int>(FRecord.Entries.size());
    // As many rows as the reply has lines, and at least one per entry.
    const int gridRows = std::max(FRecord.ReplyLineCount, entries + 1);
    // A reply of 12 lines with 4 entries gives 12 grid rows, so 11 table rows, the last 7 of them
    // blank; an empty reply gives none. This has to precede the blocking of the model, whose
    // signals tell the view and the headers about the new rows.
    FGrid->setRowCount(gridRows - 1);
    // The model would tell the view of every item set; the view is drawn once, after the filling.
    const QSignalBlocker modelBlocker(FGrid->model());
    for (int m = 0; m < entries; ++m) {
        const TFlowsheetGridRow cells = FRecord.Entries.at(m).GridRow();
        // An empty cell needs no item (most "Comp" cells): fewer items, a faster load.
        for (int column = 0; column < static_cast<int>(cells.size()); ++column)
            if (!cells[column].isEmpty())
                FGrid->setItem(m, column, new QTableWidgetItem(cells[column]));
    }
    // "Pt Notice" gets the width its texts need (the header looks at a bounded number of rows),
    // the one-character "Comp" the rest.
    FGrid->resizeColumnToContents(2);
    // Between 160 and 320 pixels, so that one long notice cannot push the other columns out of
    // view.
    FGrid->setColumnWidth(2, std::clamp(FGrid->columnWidth(2), 160, 320));
    FGrid->setUpdatesEnabled(true);
    // Asked for explicitly, since the blocked model has not told the view that its cells changed.
    FGrid->viewport()->update();
    // Keep the newest entries in view: row M - 7 on top once the last entry is past row 8.
    FPendingTopRow = entries - 1 > 8 ? entries - 7 : 1;
    // With 20 entries row 13 goes on top and the last eight are in view; with up to 9 entries the
    // grid starts at row 1. The row stays pending in case the page is still hidden.
    ScrollToPendingRow();
}

void TFlowsheetPage::ScrollToPendingRow() {
    // 0 means that nothing is pending.
    if (FPendingTopRow < 1)
        return;
    // The scroll range follows the rows only once the view has laid them out.
    FGrid->doItemsLayout();
    // Scrolling to a row goes through its date item, and empty cells have none; without one the
    // grid goes to the top.
    if (FPendingTopRow == 1 || !FGrid->item(TableRow(FPendingTopRow), 0))
        FGrid->scrollToTop();
    else
        FGrid->scrollToItem(FGrid->item(TableRow(FPendingTopRow), 0), QAbstractItemView::PositionAtTop);
}

void TFlowsheetPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A page loaded while hidden had no real size to scroll in: scroll again once shown.
    ScrollToPendingRow();
    // Cleared so that coming back to the page later leaves the grid where the user scrolled it.
    // The next FillGrid sets it again.
    FPendingTopRow = 0;
}

int TFlowsheetPage::TopRow() const {
    // rowAt gives -1 when no row lies at the top edge, as in an empty table; that counts as row 1.
    const int table = FGrid->rowAt(0);
    return table < 0 ? 1 : table + 1;
}

std::optional<TNewestEntryPrefill> TFlowsheetPage::Prefill(float defaultPillStrength) const {
    return NewestEntryPrefill(FRecord, defaultPillStrength);
}

std::optional<TEntryInProgress> TFlowsheetPage::EntryInProgress(const QString& recordStatus) const {
    // The leading :: picks the free function; without it the name would find this member.
    return ::EntryInProgress(FRecord, recordStatus);
}

TOutsideInrMerge TFlowsheetPage::MergeOutsideInrs(const QStringList& reply, const QString& headerDate,
                                                  const QString& headerValue) {
    // Without a chart there is nothing to merge into, and the caller gets a default-made result.
    return FChart ? FChart->MergeOutsideInrs(reply, headerDate, headerValue) : TOutsideInrMerge{};
}

void TFlowsheetPage::ShowOutsideInrError() {
    ShowMessageBox(QStringLiteral("A problem was encountered communicating with the servers."),
                   QStringLiteral("Connection Error"), kMbError);
}

void TFlowsheetPage::LoadPercentInGoal(const QString& reply) {
    if (FPercent)
        FPercent->ShowReply(reply);
}

void TFlowsheetPage::LoadShowRate(const QString& reply) {
    if (FShowRate)
        FShowRate->ShowReply(reply);
}

quality::TControlAssessment TFlowsheetPage::ShowControlQuality(const QString& currentGoal,
                                                               const QDate& today) {
    // Computed from the stored record whether or not the label still exists, because the caller
    // needs the result too.
    const quality::TControlAssessment assessment = AssessFlowsheetControl(FRecord, currentGoal, today);
    if (FTtr)
        FTtr->ShowAssessment(assessment);
    return assessment;
}

void TFlowsheetPage::GreyOutGoalFigures() {
    if (FPercent)
        FPercent->GreyOut();
    if (FTtr)
        FTtr->GreyOut();
}

void TFlowsheetPage::SetGoal(const QString& goal) {
    if (FChart)
        FChart->SetGoal(goal);
}

void TFlowsheetPage::PageShown() {
    // An empty table has no item here, so this one test covers both no rows and a first row
    // without a date.
    const QTableWidgetItem* first = FGrid->item(0, 0);
    if (!first || first->text().isEmpty()) {
        FEdit->setEnabled(false);
        ShowMessageBox(QStringLiteral("This tab is designed for editing existing flowsheet entries,\r\n"
                                      "but none are yet available for this patient.\r\n\r\n"
                                      "Please use the Enter Information tab to create an initial entry."),
                       QStringLiteral("No Flowsheet Entries"), kMbWarning);
        return;
    }
    int lowest = 0;
    // Searched from the bottom because the table can have blank rows below the last entry. Row 0
    // is known to be dated by now, so the loop stops above it and lowest stays 0 if nothing else
    // is found.
    for (int row = FGrid->rowCount() - 1; row > 0; --row) {
        const QTableWidgetItem* date = FGrid->item(row, 0);
        if (date && !date->text().isEmpty()) {
            lowest = row;
            break;
        }
    }
    {
        // This selection is the program's, not the user's: with the signals through, RowSelected
        // would be emitted and, in edit mode, open the edit box. The details are shown by the
        // direct call below instead.
        const QSignalBlocker blocker(FGrid);
        FGrid->setCurrentCell(lowest, 0);
    }
    ShowRowDetails(lowest + 1, 0);
}

bool TFlowsheetPage::ConfirmLeave(bool dailyDosingChangeOpen) {
    if (!dailyDosingChangeOpen)
        return true;
    ShowMessageBox(QStringLiteral("Please ACCEPT or CANCEL changes to daily dosing"),
                   QStringLiteral("Accept Changes"), kMbWarning);
    return false;
}

void TFlowsheetPage::ShowRowDetails(int row, int column) {
    const int entry = row - 1;
    // Catches the heading row and the blank rows below the last entry.
    if (entry < 0 || entry >= FRecord.Entries.size()) {
        ShowMessageBox(QStringLiteral("No results for this entry"), QStringLiteral("No Results"), kMbWarning);
        return;
    }
    const TFlowsheetEntry& shown = FRecord.Entries.at(entry);
    const QTableWidgetItem* cell = FGrid->item(TableRow(row), column);
    // The text must match what GridRow() writes for an entry with complications. The cell may be
    // null, as FillGrid makes no item for an empty one.
    if (column == kCompColumn && cell && cell->text() == QStringLiteral(" *")) {
        FCommentsBox->setTitle(QStringLiteral("Complications Noted:"));
        FComments->setPlainText(ShownComplications(shown.Complications).join(QLatin1Char('\n')));
        return;
    }
    FCommentsBox->setTitle(QStringLiteral("Comments:"));
    // An entry whose header gave no line counts has no comment list and leaves the memo empty; one
    // with a count of 0 shows "none", put there by the parser.
    FComments->setPlainText(shown.Comments.value_or(QStringList()).join(QLatin1Char('\n')));
}

void TFlowsheetPage::GridCellClicked(int row, int column) {
    // Details come before the signal: BeginEdit, reached through RowSelected, relies on the "No
    // Results" warning having been given already.
    ShowRowDetails(row + 1, column);
    emit RowSelected(row + 1, column);
}

void TFlowsheetPage::EnterNewPatientMode() {
    FCommentsBox->hide();
}

void TFlowsheetPage::MakeStaticTextsReachable() {
    // The search goes down through nested children, so the edit box's labels are included. Parts
    // placed on another page are no longer children and keep their own focus rule.
    for (QLabel* label : findChildren<QLabel*>())
        label->setFocusPolicy(Qt::TabFocus);
}
