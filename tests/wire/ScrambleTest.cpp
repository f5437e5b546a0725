/*
 * Tests a substitution cipher that replaces a character by the one in the same column of another
 * table row. The scrambled text carries the two chosen rows as its first and last character, which
 * is how UnscrambleText can reverse it without a key.
 */
#include "broker/wire/Scramble.h"

#include <gtest/gtest.h>

#include <set>

TEST(Scramble, TableIsTwentyPermutations) {
    const auto& table = ScrambleTable();
    for (const std::string& row : table) {
        EXPECT_EQ(row.size(), 94u);
        // 94 distinct characters in a row of 94 means none repeats, so each substitution can be
        // reversed.
        EXPECT_EQ(std::set<char>(row.begin(), row.end()).size(), 94u);
        EXPECT_EQ(row.find('^'), std::string::npos);
    }
    EXPECT_EQ(table[0].substr(0, 5), "#}Zi9");
}

TEST(Scramble, RoundTripsAndKeepsShape) {
    const std::vector<std::string> texts = {"",
                                            "PROV1234;PROV1234!!",
                                            "^^^",
                                            "a^b^c",
                                            "KDTV ANTICOAGULATION CONTEXT",
                                            std::string("tab\there\x7f"),
                                            " ~!\"#$%&'()*+,-./"};
    for (const std::string& text : texts) {
        // The rows vary from call to call, so one round trip would prove little.
        for (int i = 0; i < 20; ++i) {
            const std::string s = ScrambleText(text);
            ASSERT_EQ(s.size(), text.size() + 2);
            // With the same row twice every character would be replaced by itself.
            EXPECT_NE(s.front(), s.back());
            EXPECT_GE(s.front(), ' ');
            // Space plus row 0 to 19 gives the range from ' ' to '3'.
            EXPECT_LE(s.front(), '3');
            EXPECT_EQ(UnscrambleText(s), text);
            for (std::size_t k = 0; k < text.size(); ++k) {
                // Characters outside the alphabet (the caret, control characters) keep their place.
                if (text[k] == '^' || text[k] < ' ' || text[k] > '~') {
                    EXPECT_EQ(s[k + 1], text[k]);
                }
            }
        }
    }
}

TEST(Scramble, ChosenRowsSubstituteByPosition) {
    const auto& table = ScrambleTable();
    const std::string s = ScrambleWithRows(std::string(1, table[3][10]), 3, 7);
    // Row 3 is written as 32 + 3 = 35 and row 7 as 32 + 7 = 39; column 10 stays the same between
    // them.
    const std::string expected{char(35), table[7][10], char(39)};
    EXPECT_EQ(s, expected);
    EXPECT_EQ(ScrambleWithRows("", 0, 1), std::string(" !"));
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        seen.insert(ScrambleText("same text"));
    }
    EXPECT_GT(seen.size(), 1u);
}

TEST(Scramble, RejectsABrokenTableFile) {
    EXPECT_THROW(ParseScrambleTable("00 |abc|\n"), std::runtime_error);
    EXPECT_THROW(ParseScrambleTable("# only a header\n"), std::runtime_error);
    // One character cannot hold both row marks, so the result is empty and nothing is thrown.
    EXPECT_EQ(UnscrambleText("x"), "");
}
