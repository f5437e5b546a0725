#pragma once

// The coded list box: holds server lines whole, shows chosen pieces of them, and gives
// back the code (piece 1) of the line the user picked.
//
//   TKDListBox* List = new TKDListBox(this);
//   List->setObjectName(u"lbCoSign"_s);
//   List->SetPieces(u"2,3"_s);
//   List->SetItems(Reply);                 // "code^name^title" lines
//   connect(List, &TKDListBox::Changed, this, [...] { Use(List->ItemID()); });
//
// Keys: Up/Left and Down/Right move the focus mark, Page Up/Down by the visible rows
// minus one, Home/End to the ends; Enter or Space selects the focus mark and reports
// Clicked then Changed. A mouse press selects at once (Clicked, then Changed).
// Changed fires only when the selected index differs from the last one reported; a
// selection made from code (SetItemIndex, SelectByID, SetItems) reports nothing.

#include "foundation/controls/KDStrings.h"

#include <QColor>
#include <QListWidget>
#include <QPointer>

class QLabel;

class TKDListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TKDListBox(QWidget* parent = nullptr);
    ~TKDListBox() override;

    // Records (the whole lines). Assigning replaces every line and clears the selection.
    QStringList Items() const { return FStrings.Records(); }
    void SetItems(const QStringList& records);
    int AddItem(const QString& record);
    int InsertItem(int index, const QString& record);
    void DeleteItem(int index);
    void ClearItems();
    int Count() const { return FStrings.Count(); }
    QString Record(int index) const;
    QString DisplayText(int index) const;
    // First display text equal to text (letter case ignored); a whole record matches
    // nothing when only some of its pieces are shown.
    int IndexOf(const QString& text) const { return FStrings.IndexOf(text); }
    // First display text beginning with prefix (letter case ignored); -1 when none.
    int IndexOfPrefix(const QString& prefix) const { return FStrings.IndexOfPrefix(prefix); }

    QChar Delimiter() const { return FDelimiter; }
    void SetDelimiter(QChar delimiter);
    QString Pieces() const { return FPiecesText; }
    void SetPieces(const QString& pieces);
    QString TabPositions() const { return FTabText; }
    // Throws EKDControlError("Tab positions must be in ascending order") and keeps the
    // previous stops when the list does not ascend strictly.
    void SetTabPositions(const QString& positions);
    bool TabPosInPixels() const { return FTabPosInPixels; }
    void SetTabPosInPixels(bool inPixels);
    // The tab stops in pixels from the text's left edge.
    QList<int> TabStopPixels() const;
    // Pixel width of one character unit: int(width of A-Z a-z / 52) + 1.
    int CharacterUnit() const;
    bool Sorted() const { return FSorted; }
    void SetSorted(bool sorted);

    bool ItemTipEnable() const { return FItemTipEnable; }
    void SetItemTipEnable(bool enable) { FItemTipEnable = enable; }
    QColor ItemTipColor() const { return FItemTipColor; }
    void SetItemTipColor(const QColor& color) { FItemTipColor = color; }

    // The accessible name, also held by a hidden zero-size label in front of the list.
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& caption);

    int ItemIndex() const;
    void SetItemIndex(int index);
    // Piece 1 of the selected record; empty text when nothing is selected.
    QString ItemID() const;
    // Selects the first record whose piece 1 equals code exactly; -1 (selection kept) when none.
    int SelectByID(const QString& code);

    // Number of rows fully visible in the viewport (at least 1).
    int VisibleRows() const;

signals:
    void Clicked();
    void Changed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class TKDComboBox;
    void Rebuild();
    void SelectRow(int row);
    void ReportSelection();
    void MoveFocusMark(int row);
    void UpdateItemTip(const QPoint& viewportPos);
    void HideItemTip();
    bool PointerOverRows() const;
    void ItemTipPointerLeft();
    void PlaceCaptionLabel();

    TKDStrings FStrings;
    QChar FDelimiter = QLatin1Char('^');
    QString FPiecesText;
    QList<int> FPieces;
    QString FTabText;
    QList<int> FTabs;
    bool FTabPosInPixels = false;
    bool FSorted = false;
    bool FItemTipEnable = true;
    QColor FItemTipColor;
    QString FCaption;
    QPointer<QLabel> FCaptionLabel;
    int FLastReported = -1;
};
