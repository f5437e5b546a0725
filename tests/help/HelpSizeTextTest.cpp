// The sizes of the download dialog: the unit changes above 1024 bytes, 1 MB and 1 GB, with at
// most two decimals and no trailing zeros.
#include "help/HelpSizeText.h"

#include <gtest/gtest.h>

namespace {

// Compares HelpSizeText with a table of byte counts around each change of unit, then checks that
// HelpProgressText joins two such sizes, each in its own unit.
struct TSizeCase {
    qint64 Bytes;
    const char* Text;
};

class THelpSizeTextTest : public ::testing::TestWithParam<TSizeCase> {};

TEST_P(THelpSizeTextTest, ShowsTheUnitAndAtMostTwoDecimals) {
    EXPECT_EQ(HelpSizeText(GetParam().Bytes), QString::fromLatin1(GetParam().Text));
}

INSTANTIATE_TEST_SUITE_P(Sizes, THelpSizeTextTest,
                         ::testing::Values(TSizeCase{0, "0 bytes"}, TSizeCase{1, "1 bytes"},
                                           TSizeCase{1024, "1024 bytes"}, TSizeCase{1025, "1 KB"},
                                           TSizeCase{1536, "1.5 KB"}, TSizeCase{1100, "1.07 KB"},
                                           TSizeCase{1048576, "1024 KB"}, TSizeCase{1048577, "1 MB"},
                                           TSizeCase{2621440, "2.5 MB"}, TSizeCase{1073741824, "1024 MB"},
                                           TSizeCase{1073741825, "1 GB"}, TSizeCase{3221225472LL, "3 GB"},
                                           TSizeCase{5000000000LL, "4.66 GB"}));

TEST(HelpProgressTextTest, JoinsCopiedAndTotal) {
    EXPECT_EQ(HelpProgressText(512, 3072), QStringLiteral("512 bytes out of 3 KB"));
}

} // namespace
