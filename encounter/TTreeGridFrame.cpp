/*
 * Shows the terms in a tree widget and the selected term's details in three rows below it. Each
 * tree item carries its node's fields as a string list, so the node can be rebuilt from the item
 * alone. A selection change runs ShowSelected, which fills the rows and calls LayoutDetail; the
 * settings and a resize also end in LayoutDetail, which computes all widths and heights afresh.
 */
#include "encounter/TTreeGridFrame.h"

#include "base/TextMetrics.h"
#include "encounter/TreeGridLayout.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace lexicon;

namespace {

// The node's fields travel with its tree item, in this order.
constexpr int kNodeRole = Qt::UserRole + 1;

// The order must match NodeFromFields index by index; a new field has to be added to both, and to
// the size test there.
QStringList FieldsOf(const TLexTreeNode& n) {
    return {n.VUID,          n.CodeDescription,       n.CodeSys,   n.Code,
            n.TargetCode,    n.ParentIndex,           n.CodeIEN,   n.TargetCodeSys,
            n.TargetCodeIEN, n.TargetCodeDescription, n.ResultLine};
}

TLexTreeNode NodeFromFields(const QStringList& f) {
    TLexTreeNode n;
    // An item without stored fields yields an empty node instead of an index out of range.
    if (f.size() < 11)
        return n;
    n.VUID = f[0];
    n.CodeDescription = f[1];
    n.CodeSys = f[2];
    n.Code = f[3];
    n.TargetCode = f[4];
    n.ParentIndex = f[5];
    n.CodeIEN = f[6];
    n.TargetCodeSys = f[7];
    n.TargetCodeIEN = f[8];
    n.TargetCodeDescription = f[9];
    n.ResultLine = f[10];
    return n;
}

QLabel* DetailLabel(QWidget* parent, const QString& name, const QString& text, bool title) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    // Titles are right-aligned beside their values. Values wrap and can be selected, so a code can
    // be copied.
    if (title) {
        label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    } else {
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        label->setAccessibleName(name);
    }
    return label;
}

} // namespace

TTreeGridFrame::TTreeGridFrame(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("TTreeGridFrame"));
    setFrameShape(QFrame::StyledPanel);
    FTree = new QTreeWidget(this);
    FTree->setObjectName(QStringLiteral("tv"));
    FTree->setHeaderLabel(QStringLiteral("Term"));
    FTree->setColumnCount(1);
    FTree->setIndentation(19);
    FTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTree->setSelectionMode(QAbstractItemView::SingleSelection);
    FTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTree->setMouseTracking(true); // hot tracking
    FTree->setAllColumnsShowFocus(true);
    FTree->header()->setStretchLastSection(true);
    FTree->setAccessibleName(QStringLiteral("Term"));

    FDetail = new QWidget(this);
    FDetail->setObjectName(QStringLiteral("pnlDetail"));
    FDescription = {
        DetailLabel(FDetail, QStringLiteral("lblDescription"), QStringLiteral("Description:  "), true),
        DetailLabel(FDetail, QStringLiteral("txtDescription"), {}, false), true};
    FCode = {DetailLabel(FDetail, QStringLiteral("lblCode"), QStringLiteral("SNOMED CT:  "), true),
             DetailLabel(FDetail, QStringLiteral("txtCode"), {}, false), true};
    FTarget = {DetailLabel(FDetail, QStringLiteral("lblTargetCode"), QStringLiteral("ICD-10-CM:  "), true),
               DetailLabel(FDetail, QStringLiteral("txtTargetCode"), {}, false), true};

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The stretch factor gives the tree all the height that the fixed-height detail panel leaves.
    layout->addWidget(FTree, 1);
    layout->addWidget(FDetail);

    connect(FTree, &QTreeWidget::itemSelectionChanged, this, [this] {
        // The detail rows are filled before the signal goes out, so a listener already finds the
        // new DetailHeight.
        ShowSelected();
        emit SelectionChanged();
    });
    ShowSelected();
}

void TTreeGridFrame::AddItems(QTreeWidgetItem* parent, const std::vector<TLexTreeItem>& items) {
    for (const TLexTreeItem& source : items) {
        // Constructing an item with a parent or the tree appends it there and hands over
        // ownership. A null parent means the top level.
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(FTree);
        item->setText(0, source.Node.CodeDescription);
        item->setData(0, kNodeRole, FieldsOf(source.Node));
        AddItems(item, source.Children);
    }
}

void TTreeGridFrame::SetTerms(const std::vector<TLexTreeItem>& items) {
    FTree->clear();
    AddItems(nullptr, items);
    // Called directly so that the rows do not depend on clear() reporting a selection change.
    ShowSelected();
}

void TTreeGridFrame::ReplaceChildren(QTreeWidgetItem* item, const std::vector<TLexTreeItem>& children) {
    // takeChildren passes ownership to the caller, so the old items must be deleted here. Pointers
    // to them, the placeholder's included, are invalid afterwards.
    const QList<QTreeWidgetItem*> old = item->takeChildren();
    qDeleteAll(old);
    AddItems(item, children);
    FTree->sortItems(0, Qt::AscendingOrder);
}

void TTreeGridFrame::ClearTerms() {
    // Done before clear() so that listeners hear of the lost selection while the items still
    // exist.
    FTree->clearSelection();
    FTree->clear();
    ShowSelected();
}

int TTreeGridFrame::TermCount() const {
    // Counts top-level terms only; children are left out.
    return FTree->topLevelItemCount();
}

TLexTreeNode TTreeGridFrame::NodeOf(const QTreeWidgetItem* item) {
    return item ? NodeFromFields(item->data(0, kNodeRole).toStringList()) : TLexTreeNode();
}

std::optional<TLexTreeNode> TTreeGridFrame::SelectedNode() const {
    const QList<QTreeWidgetItem*> selected = FTree->selectedItems();
    if (selected.isEmpty())
        return std::nullopt;
    // The tree allows a single selection, so the first item is the only one.
    return NodeOf(selected.first());
}

bool TTreeGridFrame::SelectMatchingTerm(const QString& upperText) {
    // Visits parents before their children, in collapsed branches too. The caller passes
    // upper-case text: "ASTHMA" finds the item "Asthma *".
    for (QTreeWidgetItemIterator it(FTree); *it; ++it) {
        if (TermMatchText((*it)->text(0)) == upperText) {
            FTree->setCurrentItem(*it);
            (*it)->setSelected(true);
            FTree->scrollToItem(*it);
            return true;
        }
    }
    FTree->clearSelection();
    return false;
}

int TTreeGridFrame::WidestTermWidth(const QFont& font) const {
    int widest = 0;
    // Measures the text alone, including terms in collapsed branches; the indentation of deeper
    // levels is not added.
    for (QTreeWidgetItemIterator it(FTree); *it; ++it)
        widest = std::max(widest, TextPixelWidth(font, (*it)->text(0)));
    return widest;
}

// Hiding a row can also widen the value column, because LayoutDetail measures only the titles of
// shown rows.
void TTreeGridFrame::SetShowDescription(bool shown) {
    FDescription.Shown = shown;
    LayoutDetail();
}
void TTreeGridFrame::SetShowCode(bool shown) {
    FCode.Shown = shown;
    LayoutDetail();
}
void TTreeGridFrame::SetShowTargetCode(bool shown) {
    FTarget.Shown = shown;
    LayoutDetail();
}
void TTreeGridFrame::SetHorizPanelSpace(int pixels) {
    FHorizSpace = pixels;
    LayoutDetail();
}
void TTreeGridFrame::SetVertPanelSpace(int pixels) {
    FVertSpace = pixels;
    LayoutDetail();
}
void TTreeGridFrame::SetTargetTitle(const QString& versionName) {
    // A longer version name can widen the title column for all rows, so the layout is redone.
    FTarget.Title->setText(versionName + QStringLiteral(":  "));
    LayoutDetail();
}

void TTreeGridFrame::ShowSelected() {
    const std::optional<TLexTreeNode> node = SelectedNode();
    FDescription.Text->setText(node ? node->CodeDescription : QString());
    // With nothing selected the title keeps the last code system's name, while the values below
    // are emptied.
    if (node)
        FCode.Title->setText(node->CodeSys + QStringLiteral(":  "));
    FCode.Text->setText(node ? node->Code : QString());
    FTarget.Text->setText(node ? node->TargetCode : QString());
    LayoutDetail();
}

void TTreeGridFrame::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    // A new width changes where the values wrap, and with that the height of the rows.
    LayoutDetail();
}

void TTreeGridFrame::LayoutDetail() {
    // Until the constructor has made the panel there is nothing to place.
    if (!FDetail)
        return;
    TRow* rows[] = {&FDescription, &FCode, &FTarget};
    // All rows share the widest shown title plus the space, so their values line up. Titles of 60
    // and 80 pixels with a space of 8 give 88, leaving 212 for text in a frame 300 wide.
    int titleWidth = 0;
    for (const TRow* row : rows)
        if (row->Shown)
            titleWidth = std::max(titleWidth, TextPixelWidth(font(), row->Title->text()) + FHorizSpace);
    // A frame narrower than the titles would give zero or less; the wrapping gets at least one
    // pixel.
    const int textWidth = std::max(1, width() - titleWidth);
    const QFontMetrics metrics(font());
    int y = 0;
    for (TRow* row : rows) {
        const QString text = row->Text->text();
        // Empty text counts as no lines, which DetailRowHeight receives as 0.
        const int lines =
            text.isEmpty()
                ? 0
                : int(WrapTextToWidth(text, textWidth, metrics, WrapOpeningSet(), WrapClosingSet()).size());
        const int height = DetailRowHeight(row->Shown, lines, TextPixelHeight(font(), text), FVertSpace);
        // A row of height 0 is hidden and takes no room, so the next one moves up.
        row->Title->setVisible(row->Shown && height > 0);
        row->Text->setVisible(row->Shown && height > 0);
        row->Title->setGeometry(0, y, titleWidth, height);
        row->Text->setGeometry(titleWidth, y, textWidth, height);
        y += height;
    }
    // Rows of 20, 0 and 34 pixels give 55. With no visible row the panel is still 1 pixel high.
    FDetailHeight = 1 + y;
    FDetail->setFixedHeight(FDetailHeight);
}
