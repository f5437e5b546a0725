/*
 * Covers both ends of the reply format: two segments led by a count byte (security, then
 * application), the data, and byte 4 as the end. The builders are checked against exact bytes. The
 * reader is then fed built and handwritten replies, whole, in chunks and cut short.
 */
#include "broker/wire/Reply.h"

#include <gtest/gtest.h>

TEST(Reply, BuildsSegmentsDataAndEnd) {
    // The length is given because the literal starts with zero bytes: 2 counts + 6 characters +
    // byte 4 = 9.
    EXPECT_EQ(BuildReply("accept"), std::string("\0\0accept\x04", 9));
    EXPECT_EQ(BuildReply("x", "sec", "U411"), std::string("\x03sec\x04U411x\x04"));
    EXPECT_EQ(BuildErrorReply("bad"), std::string("\0\0\x18"
                                                  "bad\x04",
                                                  7));
    // Bytes that would end the reply early are blanked.
    EXPECT_EQ(BuildReply(std::string("a\0b\x04"
                                     "c",
                                     5)),
              std::string("\0\0a b c\x04", 8));
}

TEST(ReplyReader, AssemblesAReplyFromAnyChunking) {
    // "next" stands for bytes of a following reply, which the reader has to leave untaken; hence
    // the size minus 4 below.
    const std::string reply = BuildReply("line1\r\nline2", "", "U411") + "next";
    for (std::size_t chunk = 1; chunk <= reply.size(); ++chunk) {
        TReplyReader reader;
        std::size_t used = 0;
        for (std::size_t pos = 0; pos < reply.size() && !reader.Complete(); pos += chunk) {
            const std::size_t n = std::min(chunk, reply.size() - pos);
            used += reader.Feed(std::string_view(reply).substr(pos, n));
        }
        ASSERT_TRUE(reader.Complete()) << "chunk " << chunk;
        EXPECT_EQ(used, reply.size() - 4);
        EXPECT_EQ(reader.Application(), "U411");
        EXPECT_EQ(reader.Security(), "");
        EXPECT_EQ(reader.Text(), "line1\r\nline2");
    }
}

TEST(ReplyReader, EmptyDataErrorsAndZeroBytes) {
    TReplyReader empty;
    empty.Feed(std::string("\0\0\x04", 3));
    ASSERT_TRUE(empty.Complete());
    EXPECT_EQ(empty.Text(), "");
    EXPECT_FALSE(empty.IsServerError());

    TReplyReader error;
    error.Feed(BuildErrorReply("M error"));
    EXPECT_TRUE(error.IsServerError());
    // Text() keeps the leading byte 0x18 that marks an error, so it is skipped here.
    EXPECT_EQ(error.Text().substr(1), "M error");

    TReplyReader zero;
    zero.Feed(std::string("\0\0ab\0cd\x04", 8));
    // A zero byte ends the text, although the reply itself runs on to byte 4.
    EXPECT_EQ(zero.Text(), "ab");

    TReplyReader partial;
    // The count promises five characters and two arrive, so the first segment stays open until
    // Reset drops it.
    partial.Feed(std::string("\x05"
                             "ab",
                             3));
    EXPECT_FALSE(partial.SegmentsRead());
    partial.Reset();
    partial.Feed(std::string("\0\0", 2));
    EXPECT_TRUE(partial.SegmentsRead());
    EXPECT_FALSE(partial.Complete());
}
