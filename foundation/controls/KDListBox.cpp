/*
 * Shows records as rows of display text, keeping FStrings and the widget's rows in the same order
 * so that one index serves both. A new delimiter, piece list or tab setting, and turning sorting
 * on, go through Rebuild, which derives the display texts again. Selection from code runs through
 * SelectRow with signals blocked; a mouse press, Enter or Space emits Clicked, and ReportSelection
 * then emits Changed if the index differs from FLastReported. The shared item tip follows mouse
 * moves over the rows and is hidden when the list scrolls, hides or loses the pointer.
 */
#include "foundation/controls/KDListBox.h"

#include "base/Pieces.h"
#include "foundation/controls/CaptionEdit.h"
#include "foundation/controls/ItemTip.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cstdlib>

namespace {

// Draws each row as one line 2 pixels from the left, tabs expanded at the list's stops.
class TTabbedDelegate : public QStyledItemDelegate {
public:
    explicit TTabbedDelegate(TKDListBox* list) : QStyledItemDelegate(list), FList(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem item(option);
        initStyleOption(&item, index);
        const QString text = item.text;
        // With the text taken out, the style draws only the row's background and marks; the text
        // follows below with its tabs expanded, which the style would not do at the list's stops.
        item.text.clear();
        const QWidget* widget = item.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
        painter->save();
        const bool selected = item.state & QStyle::State_Selected;
        painter->setPen(item.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->setFont(item.font);
        DrawTabbedText(*painter, item.rect, text, FList->TabStopPixels());
        painter->restore();
    }

private:
    TKDListBox* FList;
};

} // namespace

TKDListBox::TKDListBox(QWidget* parent)
    : QListWidget(parent), FItemTipColor(QApplication::palette().color(QPalette::ToolTipBase)) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new TTabbedDelegate(this));
    setMouseTracking(true);
    // Rows of equal height also let VisibleRows measure row 0 for the whole list.
    setUniformItemSizes(true);
    // Scrolling puts another item under the pointer.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { HideItemTip(); });
}

TKDListBox::~TKDListBox() {
    HideItemTip();
}

void TKDListBox::SetItems(const QStringList& records) {
    HideItemTip();
    // records may be this list's own lines: take them before clearing.
    const QStringList lines = records;
    // New lines come unselected: the old index would name another line the user never chose.
    SelectRow(-1);
    FStrings.Clear();
    for (const QString& record : lines)
        FStrings.Add(record, KDDisplayText(record, FDelimiter, FPieces, !FTabs.isEmpty()), FSorted);
    // Forgets the old report, so picking the row with the same index among the new lines still
    // fires Changed.
    FLastReported = -1;
    Rebuild();
}

int TKDListBox::AddItem(const QString& record) {
    return InsertItem(Count(), record);
}

int TKDListBox::InsertItem(int index, const QString& record) {
    const int selected = ItemIndex();
    const QString display = KDDisplayText(record, FDelimiter, FPieces, !FTabs.isEmpty());
    // The returned place, not index, is used for the widget row, because a sorted list may put the
    // record elsewhere.
    const int at = FStrings.Insert(index, record, display, FSorted);
    insertItem(at, display);
    // The selected record stays selected although its index moved.
    if (selected >= at) {
        // With row 3 selected and a record put at 1, the selection goes to 4. FLastReported moves
        // along, so the shift is not taken for a new choice by the user.
        SelectRow(selected + 1);
        FLastReported = selected + 1;
    }
    return at;
}

void TKDListBox::DeleteItem(int index) {
    if (index < 0 || index >= Count())
        return;
    HideItemTip();
    // Read before the removal, because taking a row out can make the widget move its own current
    // row.
    const int selected = ItemIndex();
    FStrings.Delete(index);
    // takeItem hands the row over to the caller, so it has to be deleted here.
    delete takeItem(index);
    if (selected == index) {
        // No neighbour is chosen in place of a deleted selection, and no Changed is sent.
        SelectRow(-1);
        FLastReported = -1;
    } else if (selected > index) {
        SelectRow(selected - 1);
        FLastReported = selected - 1;
    }
}

void TKDListBox::ClearItems() {
    SetItems({});
}

QString TKDListBox::Record(int index) const {
    return index >= 0 && index < Count() ? FStrings.Record(index) : QString();
}

QString TKDListBox::DisplayText(int index) const {
    return index >= 0 && index < Count() ? FStrings.Display(index) : QString();
}

void TKDListBox::SetDelimiter(QChar delimiter) {
    FDelimiter = delimiter;
    Rebuild();
}

void TKDListBox::SetPieces(const QString& pieces) {
    FPiecesText = pieces;
    FPieces = ParsePieceNumbers(pieces);
    Rebuild();
}

void TKDListBox::SetTabPositions(const QString& positions) {
    FTabs = ParseTabPositions(positions); // throws, leaving the previous stops
    FTabText = positions;
    Rebuild();
}

void TKDListBox::SetTabPosInPixels(bool inPixels) {
    FTabPosInPixels = inPixels;
    // Stops affect only where text is drawn, not the display texts, so a repaint is enough and no
    // Rebuild is needed.
    viewport()->update();
}

int TKDListBox::CharacterUnit() const {
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The average letter width in whole pixels, plus one: if the 52 letters measure 364 pixels,
    // the unit is 364 / 52 + 1 = 8, and a tab position of 10 lies at 80 pixels.
    return QFontMetrics(font()).horizontalAdvance(letters) / 52 + 1;
}

QList<int> TKDListBox::TabStopPixels() const {
    QList<int> stops;
    const int unit = FTabPosInPixels ? 1 : CharacterUnit();
    for (const int stop : FTabs)
        stops.append(std::abs(stop) * unit);
    return stops;
}

void TKDListBox::SetSorted(bool sorted) {
    if (FSorted == sorted)
        return;
    FSorted = sorted;
    // Turning sorting off keeps the present order; only lines added later are no longer sorted in.
    if (sorted)
        Rebuild();
}

void TKDListBox::SetCaption(const QString& caption) {
    FCaption = caption;
    PlaceCaptionLabel();
}

void TKDListBox::PlaceCaptionLabel() {
    ::PlaceCaptionLabel(this, FCaptionLabel, FCaption);
}

int TKDListBox::ItemIndex() const {
    // Asks for the selection and not the current row, since MoveFocusMark can move the current row
    // away from the selected one.
    const QList<QListWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? -1 : row(selected.first());
}

void TKDListBox::SetItemIndex(int index) {
    SelectRow(index);
    // Records what was really selected, -1 for an index outside the list, so a later pick of the
    // same row is no change.
    FLastReported = ItemIndex();
}

QString TKDListBox::ItemID() const {
    const int index = ItemIndex();
    return index < 0 ? QString() : PieceOf(FStrings.Record(index), FDelimiter, 1);
}

int TKDListBox::SelectByID(const QString& code) {
    const int index = FStrings.IndexOfCode(code, FDelimiter);
    if (index >= 0)
        SetItemIndex(index);
    return index;
}

int TKDListBox::VisibleRows() const {
    const int rowHeight = Count() > 0 ? sizeHintForRow(0) : fontMetrics().height();
    // A row only partly in view does not count: 100 pixels at 16 per row give 6. The result is
    // never below 1.
    return std::max(1, rowHeight > 0 ? viewport()->height() / rowHeight : 1);
}

void TKDListBox::Rebuild() {
    const int selected = ItemIndex();
    // Recompute every display text; a sorted list is re-sorted by the new texts.
    const QStringList records = FStrings.Records();
    // The selected line keeps its selection wherever the new order puts it: it is the n-th
    // copy of its record before and after (equal texts keep their order when sorted).
    QString selectedRecord;
    int copiesBefore = -1;
    if (selected >= 0 && selected < records.size()) {
        selectedRecord = records.at(selected);
        copiesBefore =
            static_cast<int>(std::count(records.begin(), records.begin() + selected, selectedRecord));
    }
    FStrings.Clear();
    for (const QString& record : records)
        FStrings.Add(record, KDDisplayText(record, FDelimiter, FPieces, !FTabs.isEmpty()), FSorted);
    int newRow = -1;
    for (int i = 0; copiesBefore >= 0 && i < Count(); ++i) {
        // For records B, A, A with the last one selected, copiesBefore is 1. Sorted to A, A, B,
        // the first A lowers it to 0 and the second is taken as row 1; the counter then falls to
        // -1 and ends the loop.
        if (FStrings.Record(i) == selectedRecord && copiesBefore-- == 0)
            newRow = i;
    }
    const QSignalBlocker blocker(this);
    clear();
    addItems(FStrings.Displays());
    SelectRow(newRow);
    // A selection already reported stays reported under its new index, so re-sorting alone leads
    // to no Changed.
    if (FLastReported == selected)
        FLastReported = newRow;
    viewport()->update();
}

void TKDListBox::SelectRow(int rowIndex) {
    // Blocks the list's own signals but not those of its selection model, so the view still
    // repaints. The blocker restores the earlier state, which lets Rebuild call this while
    // blocking too.
    const QSignalBlocker blocker(this);
    if (rowIndex < 0 || rowIndex >= Count()) {
        clearSelection();
        setCurrentRow(-1, QItemSelectionModel::Clear);
        return;
    }
    setCurrentRow(rowIndex, QItemSelectionModel::ClearAndSelect);
    scrollToItem(item(rowIndex));
}

void TKDListBox::ReportSelection() {
    const int index = ItemIndex();
    if (index == FLastReported)
        return;
    FLastReported = index;
    emit Changed();
}

void TKDListBox::MoveFocusMark(int rowIndex) {
    if (Count() == 0)
        return;
    rowIndex = std::clamp(rowIndex, 0, Count() - 1);
    // NoUpdate moves only the focus mark; the selection waits for Enter, Space or a click.
    selectionModel()->setCurrentIndex(model()->index(rowIndex, 0), QItemSelectionModel::NoUpdate);
    scrollToItem(item(rowIndex));
}

void TKDListBox::keyPressEvent(QKeyEvent* event) {
    // Without a focus mark the keys start from the selected row, and with neither from -1, so that
    // Down reaches row 0.
    const int current = currentRow() >= 0 ? currentRow() : ItemIndex();
    const int page = std::max(1, VisibleRows() - 1);
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Left:
        MoveFocusMark(current < 0 ? 0 : current - 1);
        break;
    case Qt::Key_Down:
    case Qt::Key_Right:
        MoveFocusMark(current + 1);
        break;
    case Qt::Key_PageUp:
        MoveFocusMark(current - page);
        break;
    case Qt::Key_PageDown:
        MoveFocusMark(current + page);
        break;
    case Qt::Key_Home:
        MoveFocusMark(0);
        break;
    case Qt::Key_End:
        MoveFocusMark(Count() - 1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (current >= 0 && current < Count()) {
            // Selected before the signals go out, so that handlers of Clicked and Changed read the
            // new ItemIndex.
            SelectRow(current);
            emit Clicked();
            ReportSelection();
        }
        break;
    default:
        // Other keys go on to the parent widget. The base class is not called, so its own keyboard
        // search does not run.
        event->ignore();
        return;
    }
    event->accept();
}

void TKDListBox::mousePressEvent(QMouseEvent* event) {
    // Inside a combo's drop-down the policy is NoFocus, and the edit box keeps the focus during a
    // pick.
    if (focusPolicy() != Qt::NoFocus)
        setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QListWidgetItem* hit = itemAt(event->position().toPoint());
    // A click below the last row leaves the selection as it is.
    if (!hit) {
        event->accept();
        return;
    }
    SelectRow(row(hit));
    emit Clicked();
    ReportSelection();
    event->accept();
}

void TKDListBox::mouseMoveEvent(QMouseEvent* event) {
    UpdateItemTip(event->position().toPoint());
    event->accept();
}

void TKDListBox::UpdateItemTip(const QPoint& viewportPos) {
    if (!FItemTipEnable || !QApplication::activeWindow()) {
        HideItemTip();
        return;
    }
    QListWidgetItem* hit = itemAt(viewportPos);
    TItemTip* tip = TItemTip::Instance();
    // A list with ordinary hints shows item tips only once one is already showing.
    if (!toolTip().isEmpty() && !(tip->isVisible() && tip->Owner() == this)) {
        return;
    }
    if (!hit) {
        HideItemTip();
        return;
    }
    const int rowIndex = row(hit);
    const QRect rowRect = visualItemRect(hit);
    // Only a row wholly in view gets a tip, which would otherwise reach over the list's edge.
    if (!viewport()->rect().contains(rowRect)) {
        HideItemTip();
        return;
    }
    // Mouse moves within one row come in great number; the tip already over that row is left
    // alone.
    if (tip->isVisible() && tip->Owner() == this && tip->Row() == rowIndex)
        return;
    // Runs again for each new row; UniqueConnection keeps the slot from being connected more than
    // once.
    connect(tip, &TItemTip::PointerLeft, this, &TKDListBox::ItemTipPointerLeft, Qt::UniqueConnection);
    const bool selected = hit->isSelected();
    const QPalette colours = palette();
    tip->ShowFor(this, rowIndex, QRect(viewport()->mapToGlobal(rowRect.topLeft()), rowRect.size()),
                 viewport()->width(), FStrings.Display(rowIndex), TabStopPixels(), font(),
                 selected ? colours.color(QPalette::Highlight) : FItemTipColor,
                 selected ? colours.color(QPalette::HighlightedText) : colours.color(QPalette::ToolTipText));
}

void TKDListBox::ItemTipPointerLeft() {
    const TItemTip* tip = TItemTip::Existing();
    // Other lists may be connected to the same shared tip, so only its present owner acts.
    if (tip && tip->Owner() == this && !PointerOverRows())
        HideItemTip();
}

void TKDListBox::HideItemTip() {
    if (TItemTip* tip = TItemTip::Existing())
        tip->HideFor(this);
}

void TKDListBox::leaveEvent(QEvent* event) {
    if (!PointerOverRows())
        HideItemTip();
    QListWidget::leaveEvent(event);
}

void TKDListBox::hideEvent(QHideEvent* event) {
    HideItemTip();
    QListWidget::hideEvent(event);
}

bool TKDListBox::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Leave && !PointerOverRows())
        HideItemTip();
    return QListWidget::viewportEvent(event);
}

bool TKDListBox::PointerOverRows() const {
    // The tip laid over a row comes under the pointer, and a window system reports that as
    // the pointer leaving the list although the tip lets it through; the list is left only
    // when another widget or window is under the pointer now.
    const QPoint at = QCursor::pos();
    const TItemTip* tip = TItemTip::Existing();
    // A tip wider than the list can reach past it; the pointer counts as over the rows only where
    // the tip covers the viewport.
    if (tip && tip->isVisible() && tip->Owner() == this && tip->geometry().contains(at))
        return QRect(viewport()->mapToGlobal(QPoint(0, 0)), viewport()->size()).contains(at);
    const QWidget* under = QApplication::widgetAt(at);
    return under && (under == viewport() || viewport()->isAncestorOf(under));
}

void TKDListBox::changeEvent(QEvent* event) {
    // A combo gives the list a new parent when its style changes, and the caption label has to be
    // placed again for it.
    if (event->type() == QEvent::ParentChange && !FCaption.isEmpty())
        PlaceCaptionLabel();
    // Another window took over: its pointer is no longer this list's.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        HideItemTip();
    QListWidget::changeEvent(event);
}
