#pragma once
// The lexicon's tree grid: a read-only tree of terms under the title "Term", and below it the
// highlighted term's description, code and target code, each row as high as its wrapped text.
#include "encounter/LexiconTerms.h"

#include <QFrame>

#include <optional>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

class TTreeGridFrame : public QFrame {
    Q_OBJECT
public:
    explicit TTreeGridFrame(QWidget* parent = nullptr);

    QTreeWidget* Tree() const { return FTree; }

    // Replaces the whole tree.
    void SetTerms(const std::vector<lexicon::TLexTreeItem>& items);
    // Replaces the children of `item` and sorts every level again.
    void ReplaceChildren(QTreeWidgetItem* item, const std::vector<lexicon::TLexTreeItem>& children);
    void ClearTerms();
    int TermCount() const;

    static lexicon::TLexTreeNode NodeOf(const QTreeWidgetItem* item);
    std::optional<lexicon::TLexTreeNode> SelectedNode() const;
    // Selects the first term, in tree order, whose text (cut before " *") equals the text in
    // upper case; false when there is none (nothing is selected then).
    bool SelectMatchingTerm(const QString& upperText);
    // The widest term text in pixels in the given font.
    int WidestTermWidth(const QFont& font) const;

    // Settings of the detail area.
    void SetShowDescription(bool shown);
    void SetShowCode(bool shown);
    void SetShowTargetCode(bool shown);
    void SetHorizPanelSpace(int pixels);
    void SetVertPanelSpace(int pixels);
    // The target row's title: the coding version's name + ":  ".
    void SetTargetTitle(const QString& versionName);
    int DetailHeight() const { return FDetailHeight; }

signals:
    void SelectionChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct TRow {
        QLabel* Title = nullptr;
        QLabel* Text = nullptr;
        bool Shown = true;
    };
    void ShowSelected();
    void LayoutDetail();
    void AddItems(QTreeWidgetItem* parent, const std::vector<lexicon::TLexTreeItem>& items);

    QTreeWidget* FTree = nullptr;
    QWidget* FDetail = nullptr;
    TRow FDescription;
    TRow FCode;
    TRow FTarget;
    int FHorizSpace = 8;
    int FVertSpace = 4;
    int FDetailHeight = 1;
};
