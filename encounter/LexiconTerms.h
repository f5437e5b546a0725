#pragma once
// The lexicon look-up's rules without a window: the applications it serves, how a search
// result line becomes a tree node, the texts of the status line and the messages, the tree's
// build order and the answer a chosen term gives.
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace lexicon {

inline constexpr int kDiagnosisApp = 12;
inline constexpr int kProcedureApp = 13;
inline constexpr int kClinicalTermApp = 14;

// "ICD", "CHP", "RZMV"; empty for any other number.
QString ApplicationText(int app);
// "Lookup Diagnosis", "Lookup Procedure", else the form's own "Lookup Other Diagnosis".
QString DialogCaption(int app);
// "Search for Diagnosis:" or "Search for Procedure:".
QString SearchLabel(int app);

// "10D^ICD-10-CM" with ICD-10 active, else "ICD^ICD-9-CM"; and its display name (piece 2).
QString CodingVersionText(bool icd10Active);
QString VersionName(const QString& codingVersionText);

// One term of the tree.
struct TLexTreeNode {
    QString VUID; // term identifier, or "+" for a term whose sub-terms are fetched on demand
    QString CodeDescription;
    QString CodeSys;
    QString Code;
    QString TargetCode;
    QString ParentIndex; // piece 8 - 1 as text; empty when the line has no piece 8
    QString CodeIEN;     // piece 9, or the code itself for SNOMED CT
    QString TargetCodeSys;
    QString TargetCodeIEN;
    QString TargetCodeDescription;
    QString ResultLine;

    bool IsGroup() const { return VUID == u"+"; }
};

TLexTreeNode NodeFromResultLine(const QString& line);
// The child a "+" node holds until it is expanded.
TLexTreeNode PlaceholderNode(int parentIndex);
inline const QString kPlaceholderText = QStringLiteral("Searching...");

// The first line's piece 1 is "-1" (or there is no line).
bool IsNoMatch(const QStringList& lines);

// More than this many matches are not listed.
inline constexpr int kMostListedMatches = 5000;
bool TooManyMatches(int count);

// What the search looks in, for the status line: the version's diagnoses (extended diagnosis
// search), "SNOMED CT Concepts", "Current Procedural Terminology (CPT)" or "Clinical Lexicon".
QString SearchKindLabel(int app, bool extended, const QString& versionName);
QString SearchingStatus(const QString& kindLabel);
// "<n> matches found" + " by <label> Search." when extended, else ".".
QString MatchStatus(int count, bool extended, const QString& kindLabel);

QString EmptySearchText();
inline const QString kEmptySearchCaption = QStringLiteral("Information");
QString RefineSearchText(const QString& searchText, int count);
inline const QString kRefineSearchCaption = QStringLiteral("Refine Search");

// The text a term is matched against the search text by: cut before " *", upper case.
QString TermMatchText(const QString& termText);
// A numeric search text (a code number) never offers the extended search.
bool IsNumericSearch(const QString& text);

// The tree the result lines make. A line with piece 8 becomes a child of the node at that
// position (counting from 1) in the tree's node order at the time it is added; the others are
// top-level. Every "+" node gets its placeholder child; every level is sorted by text.
struct TLexTreeItem {
    TLexTreeNode Node;
    std::vector<TLexTreeItem> Children;
};
std::vector<TLexTreeItem> BuildLexTree(const QStringList& lines);
// The children an expanded "+" node gets: one per line (piece 8 is kept but places nothing),
// "+" children with their placeholder, sorted.
std::vector<TLexTreeItem> ExpansionChildren(const QStringList& lines);
void SortLexTree(std::vector<TLexTreeItem>& level);

// The answer a chosen term gives (the dialog's result):
//   procedures, or a term without a code:  LexiconTermCode + "^" + text
//   diagnoses / clinical terms, ICD...:     code "^" text "^" code number "^" code system
//   ... SNOMED CT:                          target "^" text " (SNOMED CT " code ")" "^" number "^" system
//   ... any other code system:              "^" code number "^" code system
using TTermCodeLookup = std::function<QString(const QString& termId)>;
QString LexiconAnswer(const TLexTreeNode& node, int app, const TTermCodeLookup& termCode);

} // namespace lexicon
