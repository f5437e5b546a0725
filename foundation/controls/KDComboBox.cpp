/*
 * Joins a line edit, a drop button and a TKDListBox into one control and keeps the edit text in
 * step with the list's selection. Typed text goes through EditTextEdited to RunTypingMatch,
 * navigation keys through the event filter to HandleEditKey and MoveSelection, and mouse picks
 * come back from the list to PickFromList. FLastTyped and FLastMatch hold the last accepted state,
 * to which a refused text returns. SetStyle moves the one list object between the combo and a
 * popup window, so items and selection outlive a change of style.
 */
#include "foundation/controls/KDComboBox.h"

#include "foundation/controls/CaptionEdit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

TKDComboBox::TKDComboBox(QWidget* parent) : QWidget(parent) {
    FEdit = new QLineEdit(this);
    FEdit->setObjectName(QStringLiteral("edit"));
    FButton = new QToolButton(this);
    FButton->setObjectName(QStringLiteral("dropButton"));
    FButton->setArrowType(Qt::DownArrow);
    FButton->setFocusPolicy(Qt::NoFocus);
    FList = new TKDListBox(this);
    FList->setObjectName(QStringLiteral("list"));
    setFocusProxy(FEdit);
    setFocusPolicy(Qt::StrongFocus);

    // The filters let the combo see keys and focus changes before the edit box and the list do,
    // and mouse releases on the list's rows, which arrive at its viewport.
    FEdit->installEventFilter(this);
    FList->installEventFilter(this);
    FList->viewport()->installEventFilter(this);

    connect(FEdit, &QLineEdit::textEdited, this, &TKDComboBox::EditTextEdited);
    connect(FButton, &QToolButton::clicked, this, [this] {
        SetDroppedDown(!DroppedDown());
        FEdit->setFocus(Qt::MouseFocusReason);
    });
    // The list emits Clicked before Changed, so the edit box already shows the picked row when the
    // combo passes Changed on. A pick of the row last reported gives Clicked alone.
    connect(FList, &TKDListBox::Clicked, this, [this] { PickFromList(FList->ItemIndex()); });
    connect(FList, &TKDListBox::Changed, this, &TKDComboBox::ListChanged);
    // Comes last because it shows, hides and lays out the parts made above.
    SetStyle(TKDComboStyle::orcsSimple);
}

TKDComboBox::~TKDComboBox() = default;

void TKDComboBox::SetItems(const QStringList& records) {
    FList->SetItems(records);
    // The remembered match names an old line; kept, it would come back into the edit box after the
    // next refused text. The edit text itself is left as it is.
    FLastMatch.clear();
    FLastTyped.clear();
}

void TKDComboBox::ClearItems() {
    SetItems({});
}

void TKDComboBox::SetCaption(const QString& caption) {
    FList->FCaption = caption;
    ::PlaceCaptionLabel(this, FList->FCaptionLabel, caption);
    FEdit->setAccessibleName(caption);
}

void TKDComboBox::SetStyle(TKDComboStyle style) {
    FStyle = style;
    if (style == TKDComboStyle::orcsDropDown) {
        // The popup is made once and kept, so switching styles back and forth reuses it.
        if (!FPopup) {
            // A window of its own that belongs to the combo (and so stays with its form).
            FPopup = new QFrame(this, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
            FPopup->setObjectName(QStringLiteral("dropDown"));
            FPopup->setAttribute(Qt::WA_ShowWithoutActivating);
            FPopup->setFrameShape(QFrame::NoFrame);
            auto* layout = new QVBoxLayout(FPopup);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        FList->setParent(FPopup);
        FPopup->layout()->addWidget(FList);
        FList->setFocusPolicy(Qt::NoFocus);
        // Rows wider than the drop-down are read whole in their item tips; a horizontal scroll
        // bar would hide the last row.
        FList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Changing a widget's parent hides it, so the list has to be shown again in either style.
        FList->show();
        FButton->show();
    } else {
        if (FPopup)
            FPopup->hide();
        FList->setParent(this);
        FList->setFocusPolicy(Qt::StrongFocus);
        FList->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // Takes back the 1 by 1 minimum that PlacePopup gives the list for the drop-down.
        FList->setMinimumSize(0, 0);
        FList->show();
        FButton->hide();
    }
    LayoutParts();
}

QWidget* TKDComboBox::DropDownWindow() const {
    return FStyle == TKDComboStyle::orcsDropDown ? FPopup : nullptr;
}

void TKDComboBox::SetCharsNeedMatch(int count) {
    FCharsNeedMatch = std::clamp(count, 1, 15);
}

void TKDComboBox::SetMaxLength(int length) {
    FMaxLength = std::max(0, length);
    // A MaxLength of 0 means no limit of its own; the edit box then gets QLineEdit's default of
    // 32767.
    FEdit->setMaxLength(FMaxLength == 0 ? 32767 : FMaxLength);
}

QString TKDComboBox::Text() const {
    return FEdit->text();
}

void TKDComboBox::SetText(const QString& text) {
    FSettingText = true;
    FEdit->setText(text);
    FSettingText = false;
}

void TKDComboBox::SetTextAutoComplete(const QString& text) {
    SetText(text);
    // The match takes only the text left of the cursor as typed, so the cursor must stand at the
    // end for the whole text to count.
    FEdit->setCursorPosition(static_cast<int>(FEdit->text().size()));
    RunTypingMatch();
}

void TKDComboBox::SetItemIndex(int index) {
    SelectSilently(index);
    // Read back rather than trusted: an index outside the list ends as -1, which empties the edit
    // box and the remembered match as well.
    const int selected = FList->ItemIndex();
    ShowItemInEdit(selected);
    FLastMatch = selected >= 0 ? FList->DisplayText(selected) : QString();
    FLastTyped = FLastMatch;
}

int TKDComboBox::SelectByID(const QString& code) {
    const int index = FList->FStrings.IndexOfCode(code, FList->Delimiter());
    if (index >= 0)
        SetItemIndex(index);
    return index;
}

bool TKDComboBox::DroppedDown() const {
    return FStyle == TKDComboStyle::orcsDropDown && FPopup && FPopup->isVisible();
}

void TKDComboBox::SetDroppedDown(bool dropped) {
    if (FStyle != TKDComboStyle::orcsDropDown || !FPopup)
        return;
    if (dropped == DroppedDown())
        return;
    if (dropped) {
        // The list closes when the form moves or goes away under it.
        if (QWidget* form = window(); form != FWatchedForm) {
            // The combo may have been moved to another form since the last drop, so the filter
            // moves along and the former form no longer closes the list.
            if (FWatchedForm)
                FWatchedForm->removeEventFilter(this);
            FWatchedForm = form;
            form->installEventFilter(this);
        }
        PlacePopup();
        FPopup->show();
        FPopup->raise();
        // Scrolls after the popup is shown, when the list has its drop-down height; the chosen row
        // then starts at the top.
        if (FList->ItemIndex() >= 0)
            FList->scrollToItem(FList->item(FList->ItemIndex()), QAbstractItemView::PositionAtTop);
    } else {
        FList->HideItemTip();
        FPopup->hide();
    }
}

int TKDComboBox::TabStopX(int stop) const {
    const QList<int> stops = FList->TabStopPixels();
    const int offset = stop >= 0 && stop < stops.size() ? stops.at(stop) : 0;
    // Rows are drawn 2 pixels into the viewport.
    const QPoint origin = FList->viewport()->mapTo(this, QPoint(2, 0));
    // A list scrolled 10 pixels to the right draws its columns 10 pixels further left, hence the
    // subtraction. A stop outside the list's stops counts as offset 0, the start of the row text.
    return origin.x() + offset - FList->horizontalScrollBar()->value();
}

void TKDComboBox::SetColor(const QColor& color) {
    for (QWidget* part : {static_cast<QWidget*>(FEdit), static_cast<QWidget*>(FList)}) {
        QPalette colours = part->palette();
        colours.setColor(QPalette::Base, color);
        part->setPalette(colours);
    }
}

QSize TKDComboBox::sizeHint() const {
    const QSize edit = FEdit->sizeHint();
    if (FStyle == TKDComboStyle::orcsDropDown)
        return {edit.width() + edit.height(), edit.height()};
    return {edit.width(), edit.height() + FList->sizeHint().height()};
}

QSize TKDComboBox::minimumSizeHint() const {
    const QSize edit = FEdit->minimumSizeHint();
    if (FStyle == TKDComboStyle::orcsDropDown)
        return {edit.width() + edit.height(), edit.height()};
    return {edit.width(), edit.height() * 3};
}

void TKDComboBox::LayoutParts() {
    const int editHeight = FEdit->sizeHint().height();
    if (FStyle == TKDComboStyle::orcsDropDown) {
        // The button is as wide as the edit box is high, but no wider than the combo, so no part
        // gets a negative size. At width 120 and edit height 22 the edit box takes 98 pixels and
        // the button starts at 98.
        const int button = std::min(editHeight, width());
        FEdit->setGeometry(0, 0, std::max(0, width() - button), height());
        FButton->setGeometry(width() - button, 0, button, height());
    } else {
        FEdit->setGeometry(0, 0, width(), editHeight);
        FList->setGeometry(0, editHeight, width(), std::max(0, height() - editHeight));
    }
}

void TKDComboBox::PlacePopup() {
    const int rowHeight = FList->Count() > 0 ? FList->sizeHintForRow(0) : FList->fontMetrics().height();
    // At least one row, even for an empty list, and at most FDropDownCount. With 30 lines of 16
    // pixels and a count of 8 the popup is 8 * 16 + 5 = 133 pixels high.
    const int rows = std::max(1, std::min(FDropDownCount, FList->Count()));
    const QSize size(width(), rowHeight * rows + 5);
    // The list's own least size (a scroll area's) would keep a one-clinic list several rows high.
    FList->setMinimumSize(1, 1);
    FPopup->setMinimumSize(size);
    FPopup->setMaximumSize(size);
    FPopup->setGeometry(QRect(mapToGlobal(QPoint(0, height())), size));
}

void TKDComboBox::resizeEvent(QResizeEvent* event) {
    LayoutParts();
    QWidget::resizeEvent(event);
}

void TKDComboBox::moveEvent(QMoveEvent* event) {
    // The popup is a window with its own screen position and would stay behind when the combo
    // moves within its form.
    SetDroppedDown(false);
    QWidget::moveEvent(event);
}

void TKDComboBox::focusInEvent(QFocusEvent* event) {
    FEdit->setFocus(event->reason());
}

void TKDComboBox::SelectSilently(int index) {
    FList->SetItemIndex(index);
    if (index >= 0 && index < FList->Count())
        FList->scrollToItem(FList->item(index), QAbstractItemView::PositionAtTop);
}

void TKDComboBox::ShowItemInEdit(int index) {
    SetText(index >= 0 ? FList->DisplayText(index) : QString());
}

void TKDComboBox::EditTextEdited(const QString&) {
    if (!FSettingText)
        RunTypingMatch();
}

void TKDComboBox::RunTypingMatch() {
    const QString text = FEdit->text();
    const int cursor = FEdit->cursorPosition();
    // With the cursor at 0 nothing counts as typed, and going on would empty the box. Free text is
    // therefore left alone, without Changed; with ListItemsOnly the code goes on and the box is
    // emptied below.
    if (!FListItemsOnly && !text.isEmpty() && cursor == 0)
        return;
    const QString typed = text.left(cursor);
    // FCharsNeedMatch is at least 1, so an empty text always ends here. This comes before the
    // ListItemsOnly test: a short text is accepted even when it starts no item.
    if (typed.size() < FCharsNeedMatch) {
        // Too short to match: nothing is chosen, and the user may empty the box.
        SelectSilently(-1);
        SetText(typed);
        FEdit->setCursorPosition(static_cast<int>(typed.size()));
        FLastTyped = typed;
        FLastMatch.clear();
        emit Changed();
        return;
    }
    const int index = FList->IndexOfPrefix(typed);
    if (index >= 0) {
        SelectSilently(index);
        const QString display = FList->DisplayText(index);
        // Takes over the item's own letter case: "ab" typed against the item "Abbey" becomes
        // "Abbey" with "bey" selected. The cursor stays at 2, so the next key is matched as a
        // third character.
        SetText(display);
        // The completed part stays selected so the next key replaces it.
        SelectInEdit(static_cast<int>(display.size()), static_cast<int>(typed.size() - display.size()));
        FLastTyped = typed;
        FLastMatch = display;
        emit Changed();
        return;
    }
    if (FListItemsOnly) {
        // Refused: back to the last text that matched, completed as it was.
        const int last = FLastMatch.isEmpty() ? -1 : FList->IndexOf(FLastMatch);
        SelectSilently(last);
        SetText(FLastMatch);
        // After a text too short to match, FLastMatch is empty while FLastTyped may not be; the
        // smaller size is then 0 and the box is emptied. Otherwise the selection is as after the
        // match: last typed "ab" and match "Abbey" give start 5 and length 2 - 5 = -3. No Changed
        // goes out, since the accepted choice is the same as before.
        const int typedLength = static_cast<int>(std::min(FLastTyped.size(), FLastMatch.size()));
        SelectInEdit(static_cast<int>(FLastMatch.size()), typedLength - static_cast<int>(FLastMatch.size()));
        return;
    }
    // Free text that starts no item: the list loses its selection, and text right of the cursor is
    // dropped.
    SelectSilently(-1);
    SetText(typed);
    FEdit->setCursorPosition(static_cast<int>(typed.size()));
    FLastTyped = typed;
    FLastMatch.clear();
    emit Changed();
}

// length may be negative, which selects backwards from start and leaves the cursor at the left
// end. For (5, -3) both branches put the cursor at 2.
void TKDComboBox::SelectInEdit(int start, int length) {
    // Text chosen by the program while the user is elsewhere is not shown selected; entering
    // the combo selects it as usual.
    if (FEdit->hasFocus())
        FEdit->setSelection(start, length);
    else
        FEdit->setCursorPosition(start + length);
}

void TKDComboBox::MoveSelection(int delta) {
    if (FList->Count() == 0)
        return;
    if (FStyle == TKDComboStyle::orcsDropDown && !DroppedDown())
        SetDroppedDown(true);
    const int current = FList->ItemIndex();
    // Without a selection the first step goes to the first row downwards or the last row upwards,
    // whatever the size of delta. Otherwise the target is held within the list: row 2 with delta
    // -7 gives row 0. At either end nothing moves and no Changed is sent.
    const int next = current < 0 ? (delta > 0 ? 0 : FList->Count() - 1)
                                 : std::clamp(current + delta, 0, FList->Count() - 1);
    if (next == current)
        return;
    SelectSilently(next);
    ShowItemInEdit(next);
    FEdit->selectAll();
    FLastMatch = FList->DisplayText(next);
    // The whole text counts as typed, so a text refused later brings it back with nothing
    // selected.
    FLastTyped = FLastMatch;
    emit Changed();
}

// Returns true when the key is used up here; false lets the edit box handle it too.
bool TKDComboBox::HandleEditKey(QKeyEvent* event) {
    // A page is one row less than is visible, so one row stays in view as a guide: 8 rows give 7.
    // An empty list would give -1 and is raised to 1.
    const int page =
        std::max(1, (FStyle == TKDComboStyle::orcsDropDown ? std::min(FDropDownCount, FList->Count())
                                                           : FList->VisibleRows()) -
                        1);
    switch (event->key()) {
    case Qt::Key_Up:
        MoveSelection(-1);
        return true;
    case Qt::Key_Down:
        if (event->modifiers() & Qt::AltModifier) {
            SetDroppedDown(!DroppedDown());
            return true;
        }
        MoveSelection(1);
        return true;
    case Qt::Key_PageUp:
        MoveSelection(-page);
        return true;
    case Qt::Key_PageDown:
        MoveSelection(page);
        return true;
    case Qt::Key_F4:
        SetDroppedDown(!DroppedDown());
        return true;
    case Qt::Key_Backspace: {
        // The completed part goes first; the key then deletes as usual and the
        // shorter text is matched again.
        const int cursor = FEdit->hasSelectedText() ? FEdit->selectionStart() : FEdit->cursorPosition();
        // A fully selected text, as selectAll leaves it with the cursor at the end, is no
        // completion; it is left whole so that the key deletes all of it. In "Abbey" with "bey"
        // selected, the text is first cut to "Ab", and the key then leaves "A" to be matched.
        const bool wholeSelection = FEdit->hasSelectedText() && FEdit->selectionStart() == 0 &&
                                    FEdit->selectedText().size() == FEdit->text().size() &&
                                    FEdit->cursorPosition() != 0;
        if (!wholeSelection) {
            SetText(FEdit->text().left(cursor));
            FEdit->setCursorPosition(cursor);
        }
        return false;
    }
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (DroppedDown())
            SetDroppedDown(false);
        event->ignore();
        return false;
    default:
        return false;
    }
}

void TKDComboBox::PickFromList(int row) {
    if (row < 0)
        return;
    ShowItemInEdit(row);
    FEdit->selectAll();
    FEdit->setFocus(Qt::MouseFocusReason);
    FLastMatch = FList->DisplayText(row);
    FLastTyped = FLastMatch;
    emit Clicked();
    // Changed follows from the list once it reports the new selection.
}

void TKDComboBox::ListChanged() {
    emit Changed();
}

void TKDComboBox::FocusLeft(QFocusEvent* event) {
    QWidget* next = QApplication::focusWidget();
    // Going between the edit box and the list stays inside the combo: no closing and no Exited.
    if (ContainsFocusWidget(next))
        return;
    SetDroppedDown(false);
    // Only a move to another control of the same form is an exit; the form losing
    // activation or closing leaves the combo as the form's current control.
    const bool otherControl =
        next && next->window() == window() && event->reason() != Qt::ActiveWindowFocusReason;
    // FInsideCombo stays set when the form merely loses activation, so coming back does not fire
    // Entered again.
    if (FInsideCombo && otherControl) {
        FInsideCombo = false;
        emit Exited();
    }
}

bool TKDComboBox::ContainsFocusWidget(QWidget* widget) const {
    // isAncestorOf stops at window borders, so the popup, a window of its own, has to be asked
    // separately.
    return widget && (widget == this || isAncestorOf(widget) || (FPopup && FPopup->isAncestorOf(widget)));
}

bool TKDComboBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FEdit) {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (HandleEditKey(static_cast<QKeyEvent*>(event)))
                return true;
            break;
        case QEvent::FocusIn:
            if (!FInsideCombo) {
                FInsideCombo = true;
                emit Entered();
            }
            // The focus may already have gone on when the selection comes due.
            if (FAutoSelect)
                QTimer::singleShot(0, FEdit, [edit = FEdit] {
                    // Runs from the event loop, after the mouse press that gave the focus has
                    // placed its cursor; selecting at once would be undone by that press.
                    if (edit->hasFocus())
                        edit->selectAll();
                });
            break;
        case QEvent::FocusOut:
            // A combo without the focus shows no selected text, also while another window is
            // active; a context menu of the edit box keeps it for its copy and cut.
            if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
                FEdit->deselect();
            FocusLeft(static_cast<QFocusEvent*>(event));
            break;
        default:
            break;
        }
    } else if (watched == FList) {
        if (event->type() == QEvent::FocusIn && !FInsideCombo) {
            FInsideCombo = true;
            emit Entered();
        } else if (event->type() == QEvent::FocusOut) {
            FocusLeft(static_cast<QFocusEvent*>(event));
        }
    } else if (watched == FList->viewport() && event->type() == QEvent::MouseButtonRelease && DroppedDown()) {
        // The press has already selected and reported the row, so the release only closes. The
        // scroll bar is not part of the viewport, and using it keeps the list open.
        SetDroppedDown(false);
    } else if (watched == FWatchedForm && DroppedDown()) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Hide:
        case QEvent::WindowDeactivate:
            SetDroppedDown(false);
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
