/*
 * Checks that HL7 escape sequences are read and written correctly under two sets of delimiters. A
 * table of cases is read once with the standard characters and once translated to another set,
 * which shows that sequences name a delimiter's role and not its character. Malformed sequences
 * must come back with a fault, and text full of delimiters and control characters must survive
 * writing and reading.
 */
#include "hl7/Hl7Escape.h"

#include <gtest/gtest.h>

namespace {

// Name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct TUnescapeCase {
    const char* Name;
    std::string Raw; // written with the standard delimiters
    std::string Text;
};

class Hl7UnescapeTest : public testing::TestWithParam<TUnescapeCase> {};

TEST_P(Hl7UnescapeTest, ReadsTheSequenceInTheMessagesOwnDelimiters) {
    const THl7Text standard = Hl7Unescape(GetParam().Raw, THl7Delimiters{});
    ASSERT_TRUE(standard.Ok()) << standard.Fault;
    EXPECT_EQ(standard.Text, GetParam().Text);

    // The same in a message whose escape character is '?' and whose delimiters are others: the
    // sequences name the delimiters by their role, so they read as that message's characters.
    const THl7Delimiters other{'!', '@', '%', '?', ':'};
    std::string raw = GetParam().Raw;
    std::string expected = GetParam().Text;
    // Only the escape character needs translating, because no raw text in the table holds another
    // delimiter. The letters F, S, T, R and E stay as they are.
    for (char& c : raw)
        c = c == '\\' ? '?' : c;
    for (char& c : expected) {
        const std::string standardSet = "|^~\\&";
        const std::string otherSet = "!@%?:";
        const auto at = standardSet.find(c);
        // Both sets list the roles in the same order, so a position carries over: the bar at 0
        // becomes '!', the backslash at 3 becomes '?'. Other characters stay.
        c = at == std::string::npos ? c : otherSet[at];
    }
    const THl7Text mine = Hl7Unescape(raw, other);
    ASSERT_TRUE(mine.Ok()) << mine.Fault;
    EXPECT_EQ(mine.Text, expected);
}

INSTANTIATE_TEST_SUITE_P(Sequences, Hl7UnescapeTest,
                         testing::Values(TUnescapeCase{"plain", "MAIN LAB", "MAIN LAB"},
                                         TUnescapeCase{"field", "A\\F\\B", "A|B"},
                                         TUnescapeCase{"component", "A\\S\\B", "A^B"},
                                         TUnescapeCase{"subcomponent", "SMITH \\T\\ JONES", "SMITH & JONES"},
                                         TUnescapeCase{"repetition", "\\R\\", "~"},
                                         TUnescapeCase{"escape", "C:\\E\\LAB", "C:\\LAB"},
                                         TUnescapeCase{"hexadecimal", "\\X0D0A\\x\\X41\\", "\r\nxA"},
                                         TUnescapeCase{"lower_case_hexadecimal", "\\Xc3a9\\", "\xc3\xa9"},
                                         TUnescapeCase{"several_in_a_row", "\\F\\\\S\\\\E\\", "|^\\"},
                                         // Formatting and character-set sequences are kept as sent.
                                         TUnescapeCase{"highlight_kept", "\\H\\HIGH\\N\\", "\\H\\HIGH\\N\\"},
                                         TUnescapeCase{"line_break_kept", "a\\.br\\b", "a\\.br\\b"},
                                         TUnescapeCase{"empty_sequence_kept", "a\\\\b", "a\\\\b"}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Hl7UnescapeRefused, UnclosedSequencesAndBadHexadecimalAreRefused) {
    // In order: an escape character at the very end, a sequence never closed, a single digit,
    // characters that are not hexadecimal, no digits at all, and an odd count of three.
    for (const std::string raw : {"2.5\\", "A\\F", "\\X4\\", "\\XZZ\\", "\\X\\", "\\X41F\\"}) {
        const THl7Text text = Hl7Unescape(raw, THl7Delimiters{});
        EXPECT_FALSE(text.Ok()) << raw << " read as " << text.Text;
    }
    EXPECT_NE(Hl7Unescape("A\\F", THl7Delimiters{}).Fault.find("not closed"), std::string::npos);
}

TEST(Hl7EscapeWrite, EveryDelimiterAndControlCharacterIsEscapedAndReadsBack) {
    // The null is appended on its own, because building a string from a literal would stop at it
    // and lose the "j".
    const std::string text = std::string("a|b^c~d\\e&f\rg\nh\x7Fi") + '\0' + "j";
    for (const THl7Delimiters d : {THl7Delimiters{}, THl7Delimiters{'!', '@', '%', '?', ':'}}) {
        const std::string written = Hl7Escape(text, d);
        // The escape character is left out of the list since the written text must contain it.
        // 0x7F is not in the list either; for it only the reading back is checked.
        for (const char c : {d.Field, d.Component, d.Repetition, d.Subcomponent, '\r', '\n', '\0'})
            EXPECT_EQ(written.find(c), std::string::npos) << written;
        const THl7Text back = Hl7Unescape(written, d);
        ASSERT_TRUE(back.Ok()) << back.Fault;
        EXPECT_EQ(back.Text, text);
    }
    // A round trip alone would also pass if reading and writing shared the same mistake, so one
    // result is spelled out.
    EXPECT_EQ(Hl7Escape("A|B&C", THl7Delimiters{}), "A\\F\\B\\T\\C");
}

} // namespace
