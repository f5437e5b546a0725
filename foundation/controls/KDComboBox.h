#pragma once

// The coded combo box: an edit box over a TKDListBox, either dropped down from a button
// (orcsDropDown) or always shown under the edit box (orcsSimple).
//
//   TKDComboBox* Site = new TKDComboBox(this);
//   Site->setObjectName(u"cbxSite"_s);
//   Site->SetStyle(TKDComboStyle::orcsDropDown);
//   Site->SetPieces(u"1"_s);
//   Site->SetListItemsOnly(true);
//   Site->SetSorted(true);
//   Site->SetItems(ClinicLines);
//   connect(Site, &TKDComboBox::Changed, this, &TfrmTavrel::cbxSiteChange);
//   ... Site->ItemID() is piece 1 of the chosen clinic line.
//
// Typing in the edit box runs the typing match: the first display text (from the top,
// letter case ignored) that begins with the typed text is selected and completes the
// edit text, the completed part left selected; with ListItemsOnly a text that starts
// no item is refused (the edit text returns to the last match). Backspace first drops
// the completed part. Up/Down/Page Up/Page Down move the list's selection, F4 opens or
// closes the list, Tab/Enter/Escape go to the form. A mouse pick in the list selects,
// puts the display text in the edit box (all selected, focused), fires Clicked and then
// Changed. Nothing done from code (SetItemIndex, SelectByID, SetText, SetItems) fires
// Changed; SetTextAutoComplete behaves as typing does.

#include "foundation/controls/KDListBox.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

class QFrame;
class QLineEdit;
class QToolButton;

enum class TKDComboStyle { orcsDropDown, orcsSimple };

class TKDComboBox : public QWidget {
    Q_OBJECT
public:
    explicit TKDComboBox(QWidget* parent = nullptr);
    ~TKDComboBox() override;

    // Passed through to the list.
    QStringList Items() const { return FList->Items(); }
    void SetItems(const QStringList& records);
    int AddItem(const QString& record) { return FList->AddItem(record); }
    void ClearItems();
    int Count() const { return FList->Count(); }
    QString Record(int index) const { return FList->Record(index); }
    QString DisplayText(int index) const { return FList->DisplayText(index); }
    QChar Delimiter() const { return FList->Delimiter(); }
    void SetDelimiter(QChar delimiter) { FList->SetDelimiter(delimiter); }
    QString Pieces() const { return FList->Pieces(); }
    void SetPieces(const QString& pieces) { FList->SetPieces(pieces); }
    QString TabPositions() const { return FList->TabPositions(); }
    void SetTabPositions(const QString& positions) { FList->SetTabPositions(positions); }
    bool Sorted() const { return FList->Sorted(); }
    void SetSorted(bool sorted) { FList->SetSorted(sorted); }
    bool ItemTipEnable() const { return FList->ItemTipEnable(); }
    void SetItemTipEnable(bool enable) { FList->SetItemTipEnable(enable); }
    QColor ItemTipColor() const { return FList->ItemTipColor(); }
    void SetItemTipColor(const QColor& color) { FList->SetItemTipColor(color); }
    QString Caption() const { return FList->Caption(); }
    void SetCaption(const QString& caption);

    TKDComboStyle Style() const { return FStyle; }
    void SetStyle(TKDComboStyle style);
    int DropDownCount() const { return FDropDownCount; }
    void SetDropDownCount(int count) { FDropDownCount = count < 1 ? 1 : count; }
    bool ListItemsOnly() const { return FListItemsOnly; }
    void SetListItemsOnly(bool only) { FListItemsOnly = only; }
    bool AutoSelect() const { return FAutoSelect; }
    void SetAutoSelect(bool autoSelect) { FAutoSelect = autoSelect; }
    int CharsNeedMatch() const { return FCharsNeedMatch; }
    void SetCharsNeedMatch(int count);
    bool UniqueAutoComplete() const { return FUniqueAutoComplete; }
    void SetUniqueAutoComplete(bool unique) { FUniqueAutoComplete = unique; }
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int length);

    // The edit box text, read or replaced without matching.
    QString Text() const;
    void SetText(const QString& text);
    // Puts text in the edit box with the cursor at its end and matches it as typed text.
    void SetTextAutoComplete(const QString& text);

    int ItemIndex() const { return FList->ItemIndex(); }
    // Selects the item and shows its display text; -1 clears both. Fires no event.
    void SetItemIndex(int index);
    QString ItemID() const { return FList->ItemID(); }
    // Selects (silently) the first item whose piece 1 equals code; -1 and no change when none.
    int SelectByID(const QString& code);

    bool DroppedDown() const;
    void SetDroppedDown(bool dropped);

    void SetColor(const QColor& color);

    // Where text at tab stop `stop` (0 the first) of the list's rows begins, in this combo's
    // coordinates: a heading placed there stands exactly over its column.
    int TabStopX(int stop) const;

    QLineEdit* EditBox() const { return FEdit; }
    TKDListBox* ListBox() const { return FList; }
    // The window holding the list when dropped down (drop-down style), else null.
    QWidget* DropDownWindow() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void Changed();
    void Clicked();
    void Entered();
    void Exited();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void EditTextEdited(const QString& text);
    void RunTypingMatch();
    void ShowItemInEdit(int index);
    void SelectInEdit(int start, int length);
    bool HandleEditKey(QKeyEvent* event);
    void PickFromList(int row);
    void LayoutParts();
    void PlacePopup();
    void ListChanged();
    void SelectSilently(int index);
    void MoveSelection(int delta);
    bool ContainsFocusWidget(QWidget* widget) const;
    void FocusLeft(QFocusEvent* event);

    QLineEdit* FEdit = nullptr;
    QToolButton* FButton = nullptr;
    QFrame* FPopup = nullptr;
    QPointer<QWidget> FWatchedForm;
    TKDListBox* FList = nullptr;
    TKDComboStyle FStyle = TKDComboStyle::orcsSimple;
    int FDropDownCount = 8;
    bool FListItemsOnly = false;
    bool FAutoSelect = true;
    int FCharsNeedMatch = 1;
    bool FUniqueAutoComplete = false;
    int FMaxLength = 0;
    bool FSettingText = false;
    bool FInsideCombo = false;
    QString FLastTyped;
    QString FLastMatch;
};
