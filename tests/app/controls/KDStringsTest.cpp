// The item store and the text rules of the coded controls, without any window.
#include "foundation/controls/KDStrings.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

using namespace Qt::Literals::StringLiterals;

namespace {

// One row of the display table: a caret-separated record, a comma-separated piece list, whether a
// tab or a space joins the pieces, and the expected text. The strings are read as Latin-1, so new
// rows must keep to that character set.
struct TDisplayCase {
    const char* Record;
    const char* Pieces;
    bool Tabs;
    const char* Expected;
};

class KDDisplayTextTest : public ::testing::TestWithParam<TDisplayCase> {};

TEST_P(KDDisplayTextTest, ShowsTheChosenPieces) {
    const TDisplayCase& c = GetParam();
    // The piece list passes through the parser first, so a row checks parsing and display
    // together: "x,0,-1,2" leaves just piece 2, which shows ALPHA.
    const QString display = KDDisplayText(QString::fromLatin1(c.Record), QLatin1Char('^'),
                                          ParsePieceNumbers(QString::fromLatin1(c.Pieces)), c.Tabs);
    EXPECT_EQ(display, QString::fromLatin1(c.Expected));
}

INSTANTIATE_TEST_SUITE_P(
    Records, KDDisplayTextTest,
    ::testing::Values(TDisplayCase{"7^ALPHA^0042", "2,3", true, "ALPHA\t0042"},
                      TDisplayCase{"7^ALPHA^0042", "2,3", false, "ALPHA 0042"},
                      TDisplayCase{"7^ALPHA^0042", "", false, "7^ALPHA^0042"},
                      // Empty displayed pieces give an empty row; trailing separators never show.
                      TDisplayCase{"7^^", "2,3", true, ""}, TDisplayCase{"7^ALPHA^", "2,3", true, "ALPHA"},
                      TDisplayCase{"7^ALPHA^0042", "3,2", false, "0042 ALPHA"},
                      // Non-numbers and numbers below 1 are skipped.
                      TDisplayCase{"7^ALPHA^0042", "x,0,-1,2", false, "ALPHA"},
                      TDisplayCase{"A Fib", "1", false, "A Fib"}),
    [](const ::testing::TestParamInfo<TDisplayCase>& info) {
        // Pieces 2,3 of 7^ALPHA^0042 with tabs are named Record7_ALPHA_0042_Pieces2_3_Tabs.
        std::string name = std::string("Record") + info.param.Record + "_Pieces" +
                           (*info.param.Pieces ? info.param.Pieces : "None") +
                           (info.param.Tabs ? "_Tabs" : "");
        // GoogleTest accepts only letters, digits and underscores here, and names must be unique.
        // Rows that differ only in punctuation, such as pieces "2,3" and "2;3", would collide.
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST(KDPieceSettings, KeepAtMostFortyNumbers) {
    QStringList many;
    // The numbers rise, so the same list also meets the order rule for tab positions. The five
    // beyond forty are dropped without an error.
    for (int i = 1; i <= 45; ++i)
        many.append(QString::number(i));
    EXPECT_EQ(ParsePieceNumbers(many.join(QLatin1Char(','))).size(), 40);
    EXPECT_EQ(ParseTabPositions(many.join(QLatin1Char(','))).size(), 40);
}

TEST(KDPieceSettings, TabPositionsMustAscendStrictly) {
    EXPECT_EQ(ParseTabPositions(QStringLiteral("5,45")), (QList<int>{5, 45}));
    // Compared by absolute value.
    EXPECT_EQ(ParseTabPositions(QStringLiteral("-5,10")), (QList<int>{-5, 10}));
    // Equal neighbours fail as well as falling ones; "10,-3" falls from 10 to 3.
    for (const char* bad : {"5,5", "45,5", "10,-3"}) {
        try {
            ParseTabPositions(QString::fromLatin1(bad));
            // Reached when nothing was thrown. It records the failure without leaving the loop, so
            // the remaining lists are still tried.
            ADD_FAILURE() << "accepted " << bad;
        } catch (const EKDControlError& error) {
            EXPECT_STREQ(error.what(), "Tab positions must be in ascending order") << bad;
        }
    }
}

TEST(KDStrings, RecordsAndDisplaysStayTogether) {
    TKDStrings store;
    const QList<int> pieces{2};
    // Sorted insertion places Cedar, then alder before it, Birch between them, and Alder after its
    // equal alder, giving codes 1, 4, 2, 3.
    for (const char* record : {"3^Cedar^x", "1^alder^y", "2^Birch^z", "4^Alder^w"}) {
        const QString line = QString::fromLatin1(record);
        store.Add(line, KDDisplayText(line, QLatin1Char('^'), pieces, false), true);
    }
    // Sorted by display text, letter case ignored, equal texts in the order added.
    EXPECT_EQ(store.Displays(), (QStringList{u"alder"_s, u"Alder"_s, u"Birch"_s, u"Cedar"_s}));
    EXPECT_EQ(store.Records().at(1), u"4^Alder^w"_s);
    // IndexOf compares display texts: the whole record finds nothing.
    EXPECT_EQ(store.IndexOf(u"BIRCH"_s), 2);
    EXPECT_EQ(store.IndexOf(u"2^Birch^z"_s), -1);
    EXPECT_EQ(store.IndexOfCode(u"2"_s, QLatin1Char('^')), 2);
    // Both lists must lose the row, or every later record would be paired with its neighbour's
    // text.
    store.Delete(0);
    EXPECT_EQ(store.Count(), 3);
    EXPECT_EQ(store.Record(0), u"4^Alder^w"_s);
    EXPECT_EQ(store.Display(0), u"Alder"_s);
}

} // namespace
