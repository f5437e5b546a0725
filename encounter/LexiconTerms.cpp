/*
 * Holds the look-up's rules as plain functions. Result lines are cut at '^' into nodes,
 * BuildLexTree nests them by position and sorts them, and ExpansionChildren does the same without
 * nesting for a group opened later. LexiconAnswer turns the chosen node into the caret-separated
 * result, asking its callback for a code only when needed. The other functions choose captions,
 * labels and status texts by application number.
 */
#include "encounter/LexiconTerms.h"

#include <algorithm>

namespace lexicon {

namespace {

// Pieces count from 1. One past the end of the line comes back empty, so short lines are accepted.
QString Piece(const QString& line, int number) {
    return line.section(QLatin1Char('^'), number - 1, number - 1);
}

} // namespace

QString ApplicationText(int app) {
    switch (app) {
    case kDiagnosisApp:
        return QStringLiteral("ICD");
    case kProcedureApp:
        return QStringLiteral("CHP");
    case kClinicalTermApp:
        return QStringLiteral("RZMV");
    default:
        return {};
    }
}

QString DialogCaption(int app) {
    switch (app) {
    case kDiagnosisApp:
        return QStringLiteral("Lookup Diagnosis");
    case kProcedureApp:
        return QStringLiteral("Lookup Procedure");
    default:
        return QStringLiteral("Lookup Other Diagnosis");
    }
}

QString SearchLabel(int app) {
    return app == kProcedureApp ? QStringLiteral("Search for Procedure:")
                                : QStringLiteral("Search for Diagnosis:");
}

QString CodingVersionText(bool icd10Active) {
    return icd10Active ? QStringLiteral("10D^ICD-10-CM") : QStringLiteral("ICD^ICD-9-CM");
}

QString VersionName(const QString& codingVersionText) {
    return Piece(codingVersionText, 2);
}

// Pieces 5 and 7 are not read, and the fields not set here, such as ResultLine, stay empty.
TLexTreeNode NodeFromResultLine(const QString& line) {
    TLexTreeNode node;
    node.VUID = Piece(line, 1);
    node.CodeDescription = Piece(line, 2);
    node.CodeSys = Piece(line, 3);
    node.Code = Piece(line, 4);
    node.TargetCode = Piece(line, 6);
    const QString parent = Piece(line, 8);
    if (!parent.isEmpty()) {
        bool ok = false;
        const int position = parent.toInt(&ok);
        // The server counts from 1 and the tree from 0, so "3" becomes "2". Text that is not a
        // number gives an empty index, which makes the node top-level.
        node.ParentIndex = ok ? QString::number(position - 1) : QString();
    }
    node.CodeIEN = node.CodeSys == u"SNOMED CT" ? node.Code : Piece(line, 9);
    return node;
}

// VUID stays empty, so the placeholder is no group itself and gets no placeholder of its own.
TLexTreeNode PlaceholderNode(int parentIndex) {
    TLexTreeNode node;
    node.CodeDescription = kPlaceholderText;
    node.CodeSys = QStringLiteral("ICD-10-CM");
    node.ParentIndex = QString::number(parentIndex);
    return node;
}

bool IsNoMatch(const QStringList& lines) {
    return lines.isEmpty() || Piece(lines.first(), 1) == u"-1";
}

bool TooManyMatches(int count) {
    // Exactly 5000 matches are still listed; 5001 are not.
    return count > kMostListedMatches;
}

QString SearchKindLabel(int app, bool extended, const QString& versionName) {
    if (app == kDiagnosisApp || app == kClinicalTermApp) {
        // Only an extended diagnosis search names the coding version, for instance "ICD-10-CM
        // Diagnoses". A plain diagnosis search shares the SNOMED CT label with clinical terms.
        if (extended && app == kDiagnosisApp)
            return versionName + QStringLiteral(" Diagnoses");
        return QStringLiteral("SNOMED CT Concepts");
    }
    if (app == kProcedureApp)
        return QStringLiteral("Current Procedural Terminology (CPT)");
    return QStringLiteral("Clinical Lexicon");
}

QString SearchingStatus(const QString& kindLabel) {
    return QStringLiteral("Searching ") + kindLabel + QStringLiteral("...");
}

// For 12 matches and the label "Clinical Lexicon", an extended search gives "12 matches found by
// Clinical Lexicon Search." and a plain one "12 matches found."
QString MatchStatus(int count, bool extended, const QString& kindLabel) {
    return QString::number(count) + QStringLiteral(" matches found") +
           (extended ? QStringLiteral(" by ") + kindLabel + QStringLiteral(" Search.") : QStringLiteral("."));
}

QString EmptySearchText() {
    return QStringLiteral("Enter a term to search for, then click \"SEARCH\"");
}

QString RefineSearchText(const QString& searchText, int count) {
    return QStringLiteral("Your search '") + searchText + QStringLiteral("' matched ") +
           QString::number(count) +
           QStringLiteral(
               " records, too many to display.\r\n\r\nSuggestions:\r\n"
               "    *   Refine your search by adding more words\r\n    *   Try different keywords");
}

QString TermMatchText(const QString& termText) {
    // "Asthma *" becomes "ASTHMA"; a star without a blank before it is kept.
    const qsizetype star = termText.indexOf(QStringLiteral(" *"));
    return (star >= 0 ? termText.left(star) : termText).toUpper();
}

bool IsNumericSearch(const QString& text) {
    bool ok = false;
    // Decimal codes count as numbers too: "250.00" is numeric, "E11.9" is not.
    text.trimmed().toDouble(&ok);
    return ok;
}

namespace {

// The tree's nodes in their order (each node, then its children), as pointers valid until
// the tree changes.
void NodeOrder(std::vector<TLexTreeItem>& level, std::vector<TLexTreeItem*>& order) {
    for (TLexTreeItem& item : level) {
        order.push_back(&item);
        NodeOrder(item.Children, order);
    }
}

TLexTreeItem ItemFor(const TLexTreeNode& node, int index) {
    TLexTreeItem item{node, {}};
    // The placeholder makes the group expandable before its sub-terms are fetched; it keeps the
    // group's index as its parent.
    if (node.IsGroup())
        item.Children.push_back({PlaceholderNode(index), {}});
    return item;
}

} // namespace

void SortLexTree(std::vector<TLexTreeItem>& level) {
    // The stable sort keeps terms whose texts differ only in case in the order they arrived.
    std::stable_sort(level.begin(), level.end(), [](const TLexTreeItem& a, const TLexTreeItem& b) {
        return a.Node.CodeDescription.compare(b.Node.CodeDescription, Qt::CaseInsensitive) < 0;
    });
    for (TLexTreeItem& item : level)
        SortLexTree(item.Children);
}

std::vector<TLexTreeItem> BuildLexTree(const QStringList& lines) {
    std::vector<TLexTreeItem> tree;
    int added = 0;
    for (const QString& line : lines) {
        const TLexTreeNode node = NodeFromResultLine(line);
        bool placed = false;
        if (!node.ParentIndex.isEmpty()) {
            // Collected anew for each line, because adding an item can move others in memory and
            // shift positions. Placeholders take a position too: after a plain term and a group
            // the order is term 0, group 1, placeholder 2, so piece 8 = "2" names the group.
            std::vector<TLexTreeItem*> order;
            NodeOrder(tree, order);
            const int parent = node.ParentIndex.toInt();
            // A position not yet in the tree, or piece 8 = "0", which became -1, leaves the node
            // at the top level.
            if (parent >= 0 && parent < int(order.size())) {
                // The new node's index in the node order: just after its parent's last descendant.
                order[std::size_t(parent)]->Children.push_back(ItemFor(node, added));
                placed = true;
            }
        }
        if (!placed)
            tree.push_back(ItemFor(node, added));
        // A group counts twice, for itself and its placeholder: a plain line, a group and another
        // plain line are added at 0, 1 and 3.
        added += node.IsGroup() ? 2 : 1;
    }
    // Sorting must wait until all lines are placed, since parent positions refer to the unsorted
    // order.
    SortLexTree(tree);
    return tree;
}

std::vector<TLexTreeItem> ExpansionChildren(const QStringList& lines) {
    std::vector<TLexTreeItem> children;
    // Numbering starts at 0 for each expansion, so the placeholders' parent indexes count within
    // this batch only.
    int added = 0;
    for (const QString& line : lines) {
        const TLexTreeNode node = NodeFromResultLine(line);
        children.push_back(ItemFor(node, added));
        added += node.IsGroup() ? 2 : 1;
    }
    SortLexTree(children);
    return children;
}

QString LexiconAnswer(const TLexTreeNode& node, int app, const TTermCodeLookup& termCode) {
    const QString text = node.CodeDescription;
    // Tested first, so a procedure goes through the callback even when its node has a code.
    if (app == kProcedureApp || node.Code.isEmpty())
        return termCode(node.VUID) + QLatin1Char('^') + text;
    if (node.CodeSys.startsWith(QStringLiteral("ICD")))
        return node.Code + QLatin1Char('^') + text + QLatin1Char('^') + node.CodeIEN + QLatin1Char('^') +
               node.CodeSys;
    // With target "J45.909", text "Asthma" and code "123" the answer is "J45.909^Asthma (SNOMED CT
    // 123)^123^SNOMED CT".
    if (node.CodeSys.startsWith(QStringLiteral("SNO")))
        return node.TargetCode + QLatin1Char('^') + text + QStringLiteral(" (SNOMED CT ") + node.Code +
               QStringLiteral(")^") + node.CodeIEN + QLatin1Char('^') + node.CodeSys;
    return QLatin1Char('^') + node.CodeIEN + QLatin1Char('^') + node.CodeSys;
}

} // namespace lexicon
