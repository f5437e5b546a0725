/*
 * Checks that TMllpDecoder takes messages out of a byte stream and that MllpFrame puts them in.
 * DecodeInPieces cuts a stream into chunks and calls Feed until each chunk is used up, collecting
 * messages and faults as they are reported. The tests vary the chunk size, since the outcome must
 * not depend on where the stream is cut. They also cover broken frames followed by a good one, and
 * the bound on message size.
 */
#include "hl7/Mllp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Both lists keep the order of arrival, but the order between a message and a fault is not
// recorded.
struct TDecoded {
    std::vector<std::string> Messages;
    std::vector<TMllpStatus> Faults;
};

// Feeds the stream in pieces of `piece` bytes, as reads from a socket would hand it over.
TDecoded DecodeInPieces(const std::string& stream, std::size_t piece, TMllpLimits limits = {}) {
    TMllpDecoder decoder(limits);
    TDecoded out;
    // The piece size must be at least 1, or the position would never move.
    for (std::size_t at = 0; at < stream.size(); at += piece) {
        std::string_view chunk = std::string_view(stream).substr(at, piece);
        // One chunk may hold several frames. Feed stops at each message or fault and says how many
        // bytes it used, so the rest is fed again.
        while (!chunk.empty()) {
            const TMllpFeed r = decoder.Feed(chunk);
            // A call may use no bytes if it reports something else than NeedMore. Using none and
            // asking for more would keep this loop running forever.
            EXPECT_TRUE(r.Used > 0 || r.Status != TMllpStatus::NeedMore);
            chunk.remove_prefix(r.Used);
            if (r.Status == TMllpStatus::Message)
                out.Messages.push_back(decoder.TakeMessage());
            else if (r.Status != TMllpStatus::NeedMore)
                out.Faults.push_back(r.Status);
        }
    }
    // The streams passed in end with a complete or refused frame, so nothing may be left open.
    EXPECT_FALSE(decoder.InMessage());
    return out;
}

const std::string kFirst = "MSH|^~\\&|LAB||TAVREL||20270104||ORU^R01|1|P|2.5.1\rPID|1||100\r";
const std::string kSecond = "MSH|^~\\&|LAB||TAVREL||20270104||ORU^R01|2|P|2.5.1\rPID|1||102\r";

TEST(MllpDecoder, MessagesComeOutWholeHoweverTheStreamIsCut) {
    // The third frame has no content and must still come out as a message.
    const std::string stream = MllpFrame(kFirst) + MllpFrame(kSecond) + MllpFrame("");
    // Every size from one byte (a segment per byte) to all frames in one read.
    for (std::size_t piece = 1; piece <= stream.size(); ++piece) {
        const TDecoded decoded = DecodeInPieces(stream, piece);
        ASSERT_EQ(decoded.Messages.size(), 3u) << "pieces of " << piece;
        EXPECT_EQ(decoded.Messages[0], kFirst);
        EXPECT_EQ(decoded.Messages[1], kSecond);
        EXPECT_EQ(decoded.Messages[2], "");
        EXPECT_TRUE(decoded.Faults.empty());
    }
}

TEST(MllpDecoder, AMessageSplitAtItsEndBlockWaitsForTheLastByte) {
    TMllpDecoder decoder;
    const std::string frame = MllpFrame(kFirst);
    // The part fed here ends with the end block byte 0x1C. The decoder uses it, but the message is
    // not finished until the carriage return follows.
    const TMllpFeed first = decoder.Feed(std::string_view(frame).substr(0, frame.size() - 1));
    EXPECT_EQ(first.Status, TMllpStatus::NeedMore);
    EXPECT_EQ(first.Used, frame.size() - 1);
    EXPECT_TRUE(decoder.InMessage());
    const TMllpFeed last = decoder.Feed("\r");
    EXPECT_EQ(last.Status, TMllpStatus::Message);
    EXPECT_EQ(decoder.TakeMessage(), kFirst);
}

struct TFaultCase {
    const char* Name;
    std::string Stream;
    TMllpStatus Fault;
};

class MllpFaultTest : public testing::TestWithParam<TFaultCase> {};

// Fed byte by byte, the 13 bytes of text before a start block must still give one fault, not 13.
TEST_P(MllpFaultTest, IsReportedOnceAndTheNextFrameStillArrives) {
    TMllpLimits limits;
    limits.MaxMessageBytes = 64;
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, GetParam().Stream.size()}) {
        const TDecoded decoded = DecodeInPieces(GetParam().Stream, piece, limits);
        ASSERT_EQ(decoded.Faults.size(), 1u) << "pieces of " << piece;
        EXPECT_EQ(decoded.Faults[0], GetParam().Fault);
        ASSERT_EQ(decoded.Messages.size(), 1u) << "pieces of " << piece;
        EXPECT_EQ(decoded.Messages[0], "MSH|next");
    }
}

// A hex escape takes in as many hex digits as follow it. 'M' is none, but text starting with a
// digit or A to F would have to be a separate literal.
const std::string kNext = "\x0BMSH|next\x1C\r";

// With the bound at 64, 65 bytes are one too many. Where a frame is never closed, the start block
// of the next one ends it and also opens the next message, so "MSH|next" still arrives.
INSTANTIATE_TEST_SUITE_P(
    Streams, MllpFaultTest,
    testing::Values(
        TFaultCase{"text_before_the_start_block", "MSH|^~\\&|LAB\r" + kNext, TMllpStatus::Garbage},
        TFaultCase{"line_feed_between_frames", std::string("\n") + kNext, TMllpStatus::Garbage},
        TFaultCase{"oversize", "\x0B" + std::string(65, 'A') + "\x1C\r" + kNext, TMllpStatus::TooLarge},
        TFaultCase{"oversize_then_restart", "\x0B" + std::string(200, 'A') + kNext, TMllpStatus::TooLarge},
        TFaultCase{"end_block_without_carriage_return",
                   "\x0B"
                   "MSH|cut\x1CX" +
                       kNext,
                   TMllpStatus::Malformed},
        TFaultCase{"start_block_inside_a_message", "\x0BMSH|cut" + kNext, TMllpStatus::Malformed}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(MllpDecoder, TheSizeBoundIsTheLastByteAllowed) {
    TMllpLimits limits;
    // The bound counts the message without its framing: 16 bytes pass although their frame is 19
    // bytes long.
    limits.MaxMessageBytes = 16;
    const TDecoded fits = DecodeInPieces(MllpFrame(std::string(16, 'A')), 5, limits);
    ASSERT_EQ(fits.Messages.size(), 1u);
    EXPECT_TRUE(fits.Faults.empty());
    const TDecoded over = DecodeInPieces(MllpFrame(std::string(17, 'A')), 5, limits);
    EXPECT_TRUE(over.Messages.empty());
    ASSERT_EQ(over.Faults.size(), 1u);
    EXPECT_EQ(over.Faults[0], TMllpStatus::TooLarge);
}

TEST(MllpDecoder, ANeverEndingMessageHoldsNoMoreThanTheBound) {
    TMllpLimits limits;
    limits.MaxMessageBytes = 1000;
    TMllpDecoder decoder(limits);
    decoder.Feed("\x0B");
    const std::string block(300, 'A');
    std::size_t faults = 0;
    // This sends 30000 bytes with no end block. The bound of 1000 is crossed in the fourth block,
    // and the remaining ones must add neither stored bytes nor further faults.
    for (int i = 0; i < 100; ++i) {
        std::string_view chunk = block;
        while (!chunk.empty()) {
            const TMllpFeed r = decoder.Feed(chunk);
            chunk.remove_prefix(r.Used);
            faults += r.Status == TMllpStatus::TooLarge;
            EXPECT_LE(decoder.MessageBytes(), limits.MaxMessageBytes);
        }
    }
    EXPECT_EQ(faults, 1u);
}

// The message's own last carriage return stays, and the frame adds three bytes around it.
TEST(MllpFrame, WrapsTheMessageInTheStartAndEndBlocks) {
    EXPECT_EQ(MllpFrame("MSH|x\r"), std::string("\x0BMSH|x\r\x1C\r"));
}

} // namespace
