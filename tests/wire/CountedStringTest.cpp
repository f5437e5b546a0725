/*
 * Pins the two counted-string encodings on both sides of the longest text each can carry: LPack
 * writes a zero-padded decimal count of the given width, SPack a single count byte.
 */
#include "broker/wire/CountedString.h"

#include <gtest/gtest.h>

TEST(CountedString, PacksWithTheGivenWidth) {
    EXPECT_EQ(LPack("abc", 3), "003abc");
    EXPECT_EQ(LPack("abc", 4), "0003abc");
    EXPECT_EQ(LPack("", 3), "000");
    EXPECT_EQ(SPack("abc"), std::string("\x03") + "abc");
    EXPECT_EQ(SPack(""), std::string(1, '\0'));
    EXPECT_EQ(LPack(std::string(999, 'x'), 3).substr(0, 3), "999");
}

TEST(CountedString, RefusesTextsLongerThanTheirCount) {
    try {
        // 1000 needs four digits, so width 3 must throw, while 999 above still fits and width 4
        // below takes it.
        LPack(std::string(1000, 'x'), 3);
        FAIL() << "expected EPackError";
    } catch (const EPackError& e) {
        EXPECT_STREQ(e.what(),
                     "In generation of message to server, call to LPack where Length of string of 4 "
                     "chars exceeds number of chars for output length (3)");
    }
    EXPECT_EQ(LPack(std::string(1000, 'x'), 4).substr(0, 4), "1000");
    try {
        SPack(std::string(256, 'x'));
        FAIL() << "expected EPackError";
    } catch (const EPackError& e) {
        EXPECT_STREQ(e.what(),
                     "In generation of message to server, call to SPack with Length of string of 256 "
                     "chars which exceeds max of 255 chars");
    }
    // 255 is the largest count one byte holds; the count byte itself makes the result 256 long.
    EXPECT_EQ(SPack(std::string(255, 'x')).size(), 256u);
}
