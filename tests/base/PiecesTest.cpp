/*
 * Checks the helpers that cut delimited text into pieces, read server dates and typed numbers,
 * clean text for display and pick lines from a reply. Several tests loop over a table and stream
 * the input into the failure message, while the PieceOf cases run as separately named
 * parameterized tests. PieceOf also serves as the reference for FirstPieces, which is compared
 * with it number by number. The tests share no state and can run in any order.
 */
#include "base/Pieces.h"
#include "base/ServerDate.h"
#include "base/TextConvert.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cctype>
#include <string>

using namespace Qt::StringLiterals;

// One call of PieceOf and its result. Piece numbers count from 1, but the table also passes 0 and
// negative numbers.
struct PieceCase {
    const char16_t* Text;
    char16_t Delimiter;
    int Number;
    const char16_t* Expected;
};

class PieceOfTest : public ::testing::TestWithParam<PieceCase> {};

TEST_P(PieceOfTest, TakesThePieceWithThatNumber) {
    const PieceCase& c = GetParam();
    EXPECT_EQ(PieceOf(QString::fromUtf16(c.Text), QChar(c.Delimiter), c.Number),
              QString::fromUtf16(c.Expected))
        << "text " << QString::fromUtf16(c.Text).toStdString() << " piece " << c.Number;
}

// Numbers below 1 give the first piece, and numbers past the last give an empty text. Empty pieces
// count, so "a^^c" has an empty second piece and "c" is its third.
INSTANTIATE_TEST_SUITE_P(
    Pieces, PieceOfTest,
    ::testing::Values(PieceCase{u"a^b^c", u'^', 1, u"a"}, PieceCase{u"a^b^c", u'^', 3, u"c"},
                      PieceCase{u"a^b^c", u'^', 4, u""}, PieceCase{u"a^b^c", u'^', 0, u"a"},
                      PieceCase{u"a^b^c", u'^', -3, u"a"}, PieceCase{u"a^^c", u'^', 2, u""},
                      PieceCase{u"", u'^', 1, u""}, PieceCase{u"", u'^', 5, u""},
                      PieceCase{u"abc", u'^', 1, u"abc"}, PieceCase{u"abc", u'^', 2, u""},
                      PieceCase{u"a^b^", u'^', 3, u""}, PieceCase{u"x=1=2", u'=', 2, u"1"},
                      PieceCase{u"S=srv", u'=', 1, u"S"}, PieceCase{u"1 2 3", u' ', 3, u"3"}),
    [](const ::testing::TestParamInfo<PieceCase>& info) {
        // "a^b^c" piece -3 is named a_b_c_PieceMinus3.
        std::string text = QString::fromUtf16(info.param.Text).toStdString();
        // Test names may hold only letters, digits and underscores, and must be unique. Two texts
        // that differ only in punctuation, such as "a^b" and "a=b", would clash if given the same
        // number. The cast is needed because isalnum is undefined for negative char values.
        for (char& c : text)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        const int n = info.param.Number;
        // A minus sign is not allowed in a name either, so it is spelled out, and an empty text
        // gets a word of its own.
        return (text.empty() ? std::string("Empty") : text) + "_Piece" + (n < 0 ? "Minus" : "") +
               std::to_string(n < 0 ? -n : n);
    });

// The "^c" after the zero character is not seen, so piece 3 is empty. The parameterized cases are
// registered under the Pieces prefix, so the shared suite name does not clash.
TEST(PieceOfTest, TextEndsAtAZeroCharacter) {
    const QString text = u"a^b"_s + QChar(u'\0') + u"^c"_s;
    EXPECT_EQ(PieceOf(text, u'^', 2), u"b"_s);
    EXPECT_EQ(PieceOf(text, u'^', 3), QString());
}

// Asking for 2 to 5 of three pieces gives "b^c^^": pieces 4 and 5 are empty but still bring their
// delimiters. A reversed range gives an empty text.
TEST(PiecesOfTest, JoinsARangeKeepingEmptyTrailingPieces) {
    const struct {
        int First, Last;
        QString Expected;
    } cases[] = {{2, 3, u"b^c"_s}, {3, 2, QString()},  {2, 5, u"b^c^^"_s},
                 {1, 1, u"a"_s},   {1, 3, u"a^b^c"_s}, {4, 4, QString()}};
    for (const auto& c : cases)
        EXPECT_EQ(PiecesOf(u"a^b^c"_s, u'^', c.First, c.Last), c.Expected) << c.First << ".." << c.Last;
}

TEST(CountOccurrencesTest, CountsWithoutOverlaps) {
    EXPECT_EQ(CountOccurrences(u"1^2^^3"_s, u"^"_s), 3);
    EXPECT_EQ(CountOccurrences(u"123"_s, u"^"_s), 0);
    // The search goes on after the end of each match, so "aaaa" holds "aa" twice, not three times.
    // An empty search text counts as 0.
    EXPECT_EQ(CountOccurrences(u"aaaa"_s, u"aa"_s), 2);
    EXPECT_EQ(CountOccurrences(u"aaa"_s, u"aa"_s), 1);
    EXPECT_EQ(CountOccurrences(QString(), u"^"_s), 0);
    EXPECT_EQ(CountOccurrences(u"abc"_s, QString()), 0);
}

// The shape is seven digits, then optionally a point, and a digit if anything follows the point.
TEST(ServerDateTest, ShapeTest) {
    const struct {
        QString Text;
        bool Expected;
    } cases[] = {
        {u"3240115"_s, true},    {u"3240115.1430"_s, true}, {u"3240115."_s, true}, {u"324011"_s, false},
        {u"3240115,1"_s, false}, {u"3240115.a"_s, false},   {u"32401a5"_s, false}, {QString(), false},
        {u"3240115.1x"_s, true}, // only the first nine characters are examined
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsServerDateText(c.Text), c.Expected) << c.Text.toStdString();
}

// Here the whole text has to be a number, which is stricter than the shape test. The time is read
// as a plain fraction, so .1430 becomes .143, and an exponent is refused although it is ordinary
// number syntax.
TEST(ServerDateTest, ValueOrMinusOne) {
    EXPECT_DOUBLE_EQ(ServerDateValue(QString()), -1);
    EXPECT_DOUBLE_EQ(ServerDateValue(u"324011"_s), -1);
    EXPECT_DOUBLE_EQ(ServerDateValue(u"3240115"_s), 3240115);
    EXPECT_DOUBLE_EQ(ServerDateValue(u"3240115.1430"_s), 3240115.143);
    EXPECT_DOUBLE_EQ(ServerDateValue(u"3240115."_s), 3240115);
    // Passes the shape test but is not a number as a whole: refused, not half read.
    EXPECT_DOUBLE_EQ(ServerDateValue(u"3240115.1x"_s), -1);
    EXPECT_DOUBLE_EQ(ServerDateValue(u"3240115.1e5"_s), -1);
}

TEST(TextToNumberDefTest, NumbersInTheWorkstationFormatElseTheDefault) {
    // The workstation format is the system locale; under the test runner that is C or English.
    if (QLocale::system().decimalPoint() != u"."_s)
        GTEST_SKIP() << "system locale does not use a decimal point";
    const struct {
        QString Text;
        double Expected;
    } cases[] = {{u"2.5"_s, 2.5}, {u" 7 "_s, 7},    {u"-1.25"_s, -1.25}, {u"0"_s, 0},   {QString(), -9},
                 {u"abc"_s, -9},  {u"2.5mg"_s, -9}, {u"inf"_s, -9},      {u"nan"_s, -9}};
    // The default -9 is not the value of any valid row, so a refused text cannot be mistaken for a
    // number, not even for 0. Blanks around a number are accepted, but a unit after it is not.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(TextToNumberDef(c.Text, -9), c.Expected) << c.Text.toStdString();
}

TEST(TextToNumberDefTest, GroupSeparatorIsNotANumber) {
    if (QLocale::system().decimalPoint() != u"."_s)
        GTEST_SKIP() << "system locale does not use a decimal point";
    // "2,5" must never be read as 25 milligrams.
    EXPECT_DOUBLE_EQ(TextToNumberDef(u"2,5"_s, -1), -1);
    // Even correct grouping is refused, so "1,000" gives the default rather than 1000.
    EXPECT_DOUBLE_EQ(TextToNumberDef(u"1,000"_s, -1), -1);
}

// The 8 is the number of blanks for each tab. CR and LF become one blank each, so "\r\n" leaves
// two inside a text, while any run of blanks at the end shrinks to one. Character 7 is dropped,
// 150 becomes "?" and 160 a plain blank.
TEST(CleanDisplayTextTest, Table) {
    const struct {
        QString Text;
        QString Expected;
    } cases[] = {
        {u"ab\tc"_s, u"ab      c"_s},
        {u"\tx"_s, u"        x"_s},
        {u"12345678\tx"_s, u"12345678        x"_s}, // at a tab stop the tab still gives 8 blanks
        {u"end   "_s, u"end "_s},
        {u"end \t\r\n"_s, u"end "_s},
        {u"line1\r\nline2"_s, u"line1  line2"_s},
        {u"a"_s + QChar(7) + u"b"_s, u"ab"_s},
        {u"a"_s + QChar(150) + u"b"_s, u"a?b"_s},
        {u"a"_s + QChar(160) + u"b"_s, u"a b"_s},
        {u"caf"_s + QChar(233), u"caf"_s + QChar(233)},
        {u"x"_s + QChar(0x2014) + u"y"_s, u"x"_s + QChar(0x2014) + u"y"_s}, // above 255: copied
        {QString(), QString()},
        {u"   "_s, u" "_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CleanDisplayText(c.Text, 8), c.Expected) << c.Text.toStdString();
}

// Index 2 is a line that is really empty and index 3 is past the end; both give the same empty
// text.
TEST(LineAtTest, LinesFromZeroAndEmptyBeyondEitherEnd) {
    const QStringList reply{u"1"_s, u"a^b"_s, QString()};
    const struct {
        int Index;
        QString Expected;
    } cases[] = {{0, u"1"_s}, {1, u"a^b"_s}, {2, QString()}, {3, QString()}, {-1, QString()}};
    for (const auto& c : cases)
        EXPECT_EQ(LineAt(reply, c.Index), c.Expected) << c.Index;
    EXPECT_EQ(LineAt({}, 0), QString());
}

TEST(FirstPiecesTest, GivesWhatPieceOfGivesForEachNumber) {
    const QString texts[] = {u"a^b^c"_s, QString(),          u"^^"_s,
                             u"abc"_s,   u"a^b^c^d^e^f^g"_s, u"a^b"_s + QChar(0) + u"^c"_s};
    for (const QString& text : texts) {
        // The array's size sets how many pieces are filled. The views own no text, so the source
        // must outlive them. In the seven-piece text the fifth must be "e" alone, without the rest
        // attached.
        QStringView pieces[5];
        FirstPieces(text, u'^', pieces);
        for (int n = 1; n <= 5; ++n)
            EXPECT_EQ(pieces[n - 1].toString(), PieceOf(text, u'^', n)) << text.toStdString() << " " << n;
    }
}
