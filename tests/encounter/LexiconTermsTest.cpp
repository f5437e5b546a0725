// The lexicon look-up's rules: result lines into nodes and a tree, the status and message
// texts, and every answer format.
#include "encounter/LexiconTerms.h"
#include "encounter/TreeGridLayout.h"

#include <gtest/gtest.h>

using namespace lexicon;

namespace {

// These tests check the look-up's rules without a dialog or a server. A caret-separated result
// line becomes a node, nodes become a sorted tree through their parent positions, and a chosen
// node becomes the answer string, whose shape depends on its coding system and the application.
// The texts and limits shown around a search are checked beside them, as is the row height of the
// tree grid.
TEST(LexiconNode, PiecesOfAResultLine) {
    const TLexTreeNode icd =
        NodeFromResultLine(QStringLiteral("42^Atrial fibrillation^ICD-10-CM^I48.91^x^I48.91^y^3^777"));
    EXPECT_EQ(icd.VUID, QStringLiteral("42"));
    EXPECT_EQ(icd.CodeDescription, QStringLiteral("Atrial fibrillation"));
    EXPECT_EQ(icd.Code, QStringLiteral("I48.91"));
    // Piece 8 counts from one and the stored index from zero, so 3 becomes 2.
    EXPECT_EQ(icd.ParentIndex, QStringLiteral("2"));
    EXPECT_EQ(icd.CodeIEN, QStringLiteral("777"));
    // A SNOMED CT concept's code is its own number.
    const TLexTreeNode sno = NodeFromResultLine(QStringLiteral("7^Afib^SNOMED CT^49436004^^I48.91^^^999"));
    // For this system the number is taken from piece 4, and the 999 in piece 9 is ignored. The ICD
    // line above takes its number from piece 9.
    EXPECT_EQ(sno.CodeIEN, QStringLiteral("49436004"));
    EXPECT_EQ(sno.TargetCode, QStringLiteral("I48.91"));
    EXPECT_TRUE(sno.ParentIndex.isEmpty());
    // A plus sign in piece 1, where other lines have their number, marks a group.
    EXPECT_TRUE(NodeFromResultLine(QStringLiteral("+^Group^ICD-10-CM^I48")).IsGroup());
    // A first piece of -1 and an entirely empty list both count as no match.
    EXPECT_TRUE(IsNoMatch({QStringLiteral("-1^No matches found.")}));
    EXPECT_TRUE(IsNoMatch({}));
    EXPECT_FALSE(IsNoMatch({QStringLiteral("1^a")}));
}

TEST(LexiconAnswer, EveryFormat) {
    // Takes the place of the term look-up. The T prefix makes it visible in an answer that the
    // callback supplied the code.
    const auto termCode = [](const QString& id) { return QString(QStringLiteral("T") + id); };
    // ICD lines give code, text, number and system. A SNOMED CT line answers with its target code
    // and puts its own number in the text. The LOINC line leaves the first piece empty and gives
    // only number and system. The CPT line and the ICD line without a code go through the callback
    // and end after the text, so number 9 becomes T9^Repair.
    struct TCase {
        const char* Line;
        int App;
        const char* Answer;
    } cases[] = {
        {"42^Afib^ICD-10-CM^I48.91^^^^^777", 12, "I48.91^Afib^777^ICD-10-CM"},
        {"42^Afib^ICD-9-CM^427.31^^^^^55", 14, "427.31^Afib^55^ICD-9-CM"},
        {"7^Afib^SNOMED CT^49436004^^I48.91^^^999", 12,
         "I48.91^Afib (SNOMED CT 49436004)^49436004^SNOMED CT"},
        {"8^Thing^LOINC^123-4^^^^^66", 12, "^66^LOINC"},
        {"9^Repair^CPT^27130^^^^^5", 13, "T9^Repair"},
        {"10^No code^ICD-10-CM^^^^^^", 12, "T10^No code"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(LexiconAnswer(NodeFromResultLine(QString::fromLatin1(c.Line)), c.App, termCode),
                  QString::fromLatin1(c.Answer))
            << c.Line;
}

TEST(LexiconTexts, StatusLabelsAndMessages) {
    // The limit itself is still displayed; refusal starts one above it.
    EXPECT_FALSE(TooManyMatches(5000));
    EXPECT_TRUE(TooManyMatches(5001));
    EXPECT_EQ(SearchKindLabel(12, true, QStringLiteral("ICD-10-CM")), QStringLiteral("ICD-10-CM Diagnoses"));
    EXPECT_EQ(SearchKindLabel(12, false, QStringLiteral("ICD-10-CM")), QStringLiteral("SNOMED CT Concepts"));
    // The extended flag changes the label for application 12 only among these two: 14 keeps the
    // concept label even with the flag on.
    EXPECT_EQ(SearchKindLabel(14, true, QStringLiteral("ICD-10-CM")), QStringLiteral("SNOMED CT Concepts"));
    EXPECT_EQ(SearchKindLabel(13, false, {}), QStringLiteral("Current Procedural Terminology (CPT)"));
    // An application without a label of its own falls back to the general one.
    EXPECT_EQ(SearchKindLabel(99, false, {}), QStringLiteral("Clinical Lexicon"));
    EXPECT_EQ(MatchStatus(3, true, QStringLiteral("ICD-10-CM Diagnoses")),
              QStringLiteral("3 matches found by ICD-10-CM Diagnoses Search."));
    // Without the flag the kind of search is left out, even though a label is passed in.
    EXPECT_EQ(MatchStatus(0, false, QStringLiteral("x")), QStringLiteral("0 matches found."));
    EXPECT_EQ(
        RefineSearchText(QStringLiteral("PAIN"), 5001),
        QStringLiteral("Your search 'PAIN' matched 5001 records, too many to display.\r\n\r\nSuggestions:\r\n"
                       "    *   Refine your search by adding more words\r\n    *   Try different keywords"));
    EXPECT_EQ(EmptySearchText(), QStringLiteral("Enter a term to search for, then click \"SEARCH\""));
    // The text is upper-cased and the trailing space and asterisk are dropped, so that a marked
    // term can equal the typed one.
    EXPECT_EQ(TermMatchText(QStringLiteral("Atrial fibrillation *")), QStringLiteral("ATRIAL FIBRILLATION"));
    // A decimal point does not stop a search from being numeric, but a letter does.
    EXPECT_TRUE(IsNumericSearch(QStringLiteral("427.31")));
    EXPECT_FALSE(IsNumericSearch(QStringLiteral("I48")));
    // The three texts are compared joined together: ICD for 12, CHP for 13 and RZMV for 14.
    EXPECT_EQ(ApplicationText(12) + ApplicationText(13) + ApplicationText(14), QStringLiteral("ICDCHPRZMV"));
    EXPECT_EQ(VersionName(CodingVersionText(true)), QStringLiteral("ICD-10-CM"));
    EXPECT_EQ(CodingVersionText(false), QStringLiteral("ICD^ICD-9-CM"));
}

TEST(LexiconTree, ChildrenByParentPositionPlaceholdersAndSortedLevels) {
    const QStringList lines{
        QStringLiteral("1^Zeta^ICD-10-CM^Z1"),
        QStringLiteral("+^Beta group^ICD-10-CM^B0"),
        QStringLiteral("3^Alpha^ICD-10-CM^A1"),
        // position 1 is "Zeta", the first node added
        QStringLiteral("4^Zeta child b^ICD-10-CM^Z1.2^^^^1"),
        QStringLiteral("5^Zeta child a^ICD-10-CM^Z1.1^^^^1"),
    };
    // Parent positions refer to the order of the lines, so they must be resolved before sorting.
    // After sorting, the first node is Alpha, and position 1 would attach the children to the
    // wrong parent.
    const std::vector<TLexTreeItem> tree = BuildLexTree(lines);
    ASSERT_EQ(tree.size(), 3u);
    EXPECT_EQ(tree[0].Node.CodeDescription, QStringLiteral("Alpha"));
    EXPECT_EQ(tree[1].Node.CodeDescription, QStringLiteral("Beta group"));
    // The group has no children among the lines, so it receives the placeholder.
    ASSERT_EQ(tree[1].Children.size(), 1u);
    EXPECT_EQ(tree[1].Children[0].Node.CodeDescription, kPlaceholderText);
    EXPECT_EQ(tree[2].Node.CodeDescription, QStringLiteral("Zeta"));
    ASSERT_EQ(tree[2].Children.size(), 2u);
    // Child b arrives first in the lines; children are sorted within their own level too.
    EXPECT_EQ(tree[2].Children[0].Node.CodeDescription, QStringLiteral("Zeta child a"));

    // An expansion keeps every line under the expanded node, whatever its piece 8.
    const std::vector<TLexTreeItem> children =
        ExpansionChildren({QStringLiteral("6^b^ICD-10-CM^B1^^^^1"), QStringLiteral("+^a^ICD-10-CM^B2")});
    // Position 1 in the first line would point at a parent in a full tree. Here both lines stay at
    // the top, because the expanded node is already their parent.
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0].Node.CodeDescription, QStringLiteral("a"));
    // A group inside an expansion gets its own placeholder and can be expanded in turn.
    EXPECT_EQ(children[0].Children.size(), 1u);
    EXPECT_TRUE(children[1].Children.empty());
}

// Three lines of 13 with a gap of 4 between them give 3 * 13 + 2 * 4 = 47. One line has no gap,
// and zero lines give 0, not a negative height. With the first argument false the height is 1,
// whatever the count.
TEST(TreeGridLayout, RowHeights) {
    EXPECT_EQ(DetailRowHeight(true, 3, 13, 4), 47);
    EXPECT_EQ(DetailRowHeight(true, 1, 13, 4), 13);
    EXPECT_EQ(DetailRowHeight(true, 0, 13, 4), 0);
    EXPECT_EQ(DetailRowHeight(false, 3, 13, 4), 1);
}

} // namespace
