// Reading requests as their bytes arrive: any split of the stream gives the same requests, every
// byte is taken once, and a request cannot cost more than its limits allow.
#include "broker/wire/RequestParser.h"
#include "broker/wire/Request.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Takes the text by value and moves it on, which spares a second copy of the multi-megabyte values
// used below.
TWireArgument Literal(std::string v) {
    return {TParamType::literal, std::move(v), {}};
}

// Feeds `stream` in pieces of the given sizes (cycled) and collects what comes out.
struct TCollected {
    std::vector<TParsedRequest> Requests;
    std::vector<std::string> Faults;
    // Sum of what each Feed reported; when it equals the stream's length, no byte was skipped or
    // counted twice.
    std::size_t Used = 0;
};

// Cuts the stream into pieces and offers each piece again and again until it is used up, because
// Feed stops at the end of a request and one piece may hold several. `sizes` must have at least
// one element and a nonzero size among them: an empty list would divide by zero, and zeros alone
// would never shorten the stream.
TCollected FeedInPieces(TRequestParser& parser, std::string_view stream,
                        const std::vector<std::size_t>& sizes) {
    TCollected out;
    std::size_t next = 0;
    while (!stream.empty()) {
        std::string_view piece = stream.substr(0, sizes[next++ % sizes.size()]);
        stream.remove_prefix(piece.size());
        while (!piece.empty()) {
            const TFeedResult r = parser.Feed(piece);
            out.Used += r.Used;
            piece.remove_prefix(r.Used);
            // The finished request is fetched before the next Feed moves on to the one behind it.
            if (r.Status == TFeedStatus::Complete)
                out.Requests.push_back(parser.TakeRequest());
            if (r.Status == TFeedStatus::Malformed || r.Status == TFeedStatus::TooLarge)
                out.Faults.push_back(r.Fault);
            // A request over the size limit ends the collection with the rest unfed, whereas after
            // a malformed one the loop goes on, since the parser finds the next request by itself.
            if (r.Status == TFeedStatus::TooLarge)
                return out;
        }
    }
    return out;
}

TEST(RequestParser, AnySplitOfTheStreamGivesTheSameRequests) {
    // Two values contain byte 4, so a parser that looked for the end by searching for that byte,
    // not by following the counts, would cut the call short.
    std::vector<TWireArgument> args{Literal("a\x04z"),
                                    {TParamType::list, "", {{"1", "x\x04"}, {"", "y"}, {"3", ""}}},
                                    {TParamType::list, "", {}},
                                    {TParamType::empty, "", {}},
                                    {TParamType::global, "", {{"", ""}}},
                                    {TParamType::stream, "s", {}}};
    // A named vector is needed even for no arguments, because BuildPar may write into the list it
    // is given.
    std::vector<TWireArgument> none;
    const std::string stream = BuildConnectRequest(3, "127.0.0.1", "host") + BuildPar(4, "0", "X Y", args) +
                               "garbage\x04" + BuildPar(3, "1.106", "QKB IM HERE", none) +
                               BuildGoodbyeRequest(3);
    // The fixed seed gives the same splits on every run, so a failure can be repeated.
    std::mt19937 random(7);
    // Runs from single bytes, where every field is cut apart, to the whole stream in one piece;
    // the random lists add mixed sizes of 1 to 40.
    std::vector<std::vector<std::size_t>> splits = {{1}, {2}, {3}, {7}, {stream.size()}};
    for (int i = 0; i < 20; ++i) {
        std::vector<std::size_t> sizes;
        for (int j = 0; j < 8; ++j)
            sizes.push_back(1 + random() % 40);
        splits.push_back(sizes);
    }
    for (const auto& sizes : splits) {
        TRequestParser parser;
        const TCollected got = FeedInPieces(parser, stream, sizes);
        EXPECT_EQ(got.Used, stream.size());
        // Five messages went in: connect, call, garbage, a call without arguments and goodbye. The
        // garbage becomes the one fault and must not disturb its neighbours.
        ASSERT_EQ(got.Requests.size(), 4u);
        ASSERT_EQ(got.Faults.size(), 1u);
        EXPECT_EQ(got.Faults[0], "message does not begin with [QKB]");
        EXPECT_EQ(got.Requests[0].Kind, TRequestKind::Connect);
        const TParsedRequest& call = got.Requests[1];
        EXPECT_EQ(call.CountWidth, 4);
        EXPECT_EQ(call.Procedure, "X Y");
        ASSERT_EQ(call.Arguments.size(), 6u);
        EXPECT_EQ(call.Arguments[0].Value, "a\x04z");
        ASSERT_EQ(call.Arguments[1].Entries.size(), 3u);
        EXPECT_EQ(call.Arguments[1].Entries[0].Value, "x\x04");
        EXPECT_EQ(call.Arguments[1].Entries[1].Subscript, "");
        // The empty list value was sent as byte 1, and the parser hands that byte on without
        // turning it back into an empty text.
        EXPECT_EQ(call.Arguments[1].Entries[2].Value, "\x01");
        EXPECT_TRUE(call.Arguments[2].Entries.empty());
        EXPECT_EQ(call.Arguments[3].PType, TParamType::empty);
        ASSERT_EQ(call.Arguments[4].Entries.size(), 1u);
        EXPECT_EQ(call.Arguments[4].Entries[0].Value, "\x01");
        EXPECT_EQ(call.Arguments[5].Value, "s");
        EXPECT_EQ(got.Requests[2].RpcVersion, "1.106");
        EXPECT_TRUE(got.Requests[2].Arguments.empty());
        EXPECT_EQ(got.Requests[3].Kind, TRequestKind::Goodbye);
    }
}

// A value full of byte 4 arriving in 32 KiB reads: each read is taken whole and once, so the
// work per request grows with its size, not with its size times the number of reads.
TEST(RequestParser, EveryReadIsTakenWholeAndOnce) {
    for (const std::size_t size : {std::size_t(1) << 20, std::size_t(16) << 20}) {
        // The frame around the value takes 27 bytes here, so subtracting 100 keeps the request
        // just under the round size. The count is 9 digits wide because the larger value needs 8.
        std::vector<TWireArgument> args{Literal(std::string(size - 100, '\x04'))};
        const std::string request = BuildPar(9, "0", "X", args);
        TRequestParser parser;
        std::size_t feeds = 0;
        std::string_view rest = request;
        TFeedStatus last = TFeedStatus::NeedMore;
        while (!rest.empty()) {
            const std::string_view read = rest.substr(0, 32768);
            const TFeedResult r = parser.Feed(read);
            ++feeds;
            // Byte 4 fills the value, yet no read may stop at one of them; the counted length
            // decides where the value ends.
            ASSERT_EQ(r.Used, read.size());
            rest.remove_prefix(r.Used);
            last = r.Status;
            if (last == TFeedStatus::NeedMore) {
                EXPECT_TRUE(parser.InRequest());
            }
        }
        EXPECT_EQ(last, TFeedStatus::Complete);
        // Division rounded up: a request of 1048503 bytes takes 32 reads, the last one slightly
        // short.
        EXPECT_EQ(feeds, (request.size() + 32767) / 32768);
        EXPECT_EQ(parser.TakeRequest().Arguments.at(0).Value.size(), size - 100);
    }
}

// The size limit holds as bytes arrive, also for a request whose byte 4 comes in the same read.
TEST(RequestParser, SizeIsCheckedAsBytesArrive) {
    TRequestLimits limits;
    limits.MaxBytes = 4096;
    for (const std::size_t over : {std::size_t(0), std::size_t(1), std::size_t(138), std::size_t(3000)}) {
        std::vector<TWireArgument> empty{Literal("")};
        // Size of the request around an empty value, 22 bytes at this width, so that the filler
        // can bring the total to exactly the limit plus `over`. With `over` at 1 the value has
        // 4096 + 1 - 22 = 4075 characters.
        const std::size_t frame = BuildPar(4, "0", "X", empty).size();
        std::vector<TWireArgument> args{Literal(std::string(limits.MaxBytes + over - frame, 'v'))};
        const std::string sized = BuildPar(4, "0", "X", args);
        ASSERT_EQ(sized.size(), limits.MaxBytes + over);
        TRequestParser parser(limits);
        const TFeedResult r = parser.Feed(sized);
        // The limit is inclusive: exactly 4096 bytes pass and 4097 are refused.
        if (over == 0) {
            EXPECT_EQ(r.Status, TFeedStatus::Complete);
        } else {
            EXPECT_EQ(r.Status, TFeedStatus::TooLarge) << over;
            // The whole request was offered in one call, but the parser stops taking bytes at the
            // limit and lets go of what it had stored.
            EXPECT_EQ(r.Used, limits.MaxBytes);
            EXPECT_EQ(r.Fault, "the request is larger than 4096 bytes");
            EXPECT_EQ(parser.MemoryInUse(), 0u);
        }
    }
}

// Many tiny arguments or list entries: refused at the item limit with the memory held bounded,
// and the stream goes on with the next request.
TEST(RequestParser, ArgumentsAndEntriesAreBoundedInNumber) {
    TRequestLimits limits;
    limits.MaxItems = 1000;
    // With count width 1 an empty argument is just "4f", so two bytes of input cost a whole
    // TWireArgument in memory. That is why the number of items needs a limit besides the size.
    std::string manyArguments = "[QKB]11102\x01"
                                "0\x01X5";
    for (int i = 0; i < 100000; ++i)
        manyArguments += "4f";
    manyArguments += '\x04';
    // The "2" opens a list. Each entry is "00", an empty subscript and an empty value, with "t"
    // between entries and "f" after the last.
    std::string manyEntries = "[QKB]11102\x01"
                              "0\x01X52";
    for (int i = 0; i < 100000; ++i)
        manyEntries += i == 0 ? "00" : "t00";
    manyEntries += "f\x04";
    std::vector<TWireArgument> none;
    const std::string next = BuildPar(1, "0", "NEXT", none);
    for (const std::string& bad : {manyArguments, manyEntries}) {
        TRequestParser parser(limits);
        std::size_t peak = 0;
        std::string_view rest = bad;
        TFeedResult r;
        while (!rest.empty()) {
            r = parser.Feed(rest.substr(0, 512));
            rest.remove_prefix(r.Used);
            peak = std::max(peak, parser.MemoryInUse());
            // Leaves the loop at the refusal, with `rest` still holding the unread tail of the bad
            // request.
            if (r.Status != TFeedStatus::NeedMore)
                break;
        }
        ASSERT_EQ(r.Status, TFeedStatus::Malformed);
        EXPECT_EQ(r.Fault, "the request has more than 1000 arguments and list entries");
        // Room for 1000 items, doubled because a growing vector may reserve more than it holds,
        // plus one read of 512 bytes.
        EXPECT_LE(peak, 1000 * 2 * sizeof(TWireArgument) + 512);
        // The tail of the refused request must yield no request of its own, so NEXT is the one
        // that comes out.
        const TCollected after = FeedInPieces(parser, std::string(rest) + next, {4096});
        ASSERT_EQ(after.Requests.size(), 1u);
        EXPECT_EQ(after.Requests[0].Procedure, "NEXT");
    }
}

TEST(RequestParser, AbandonDropsTheRequestUnderWay) {
    std::vector<TWireArgument> args{Literal(std::string(5000, 'x'))};
    const std::string request = BuildPar(4, "0", "X", args);
    TRequestParser parser;
    parser.Feed(std::string_view(request).substr(0, 3000));
    EXPECT_TRUE(parser.InRequest());
    // A loose lower bound: 3000 bytes were fed and nearly all of them belong to the unfinished
    // value.
    EXPECT_GT(parser.MemoryInUse(), 2000u);
    parser.Abandon();
    EXPECT_FALSE(parser.InRequest());
    EXPECT_EQ(parser.MemoryInUse(), 0u);
    // The same request from its first byte parses whole, which shows that nothing of the abandoned
    // one was left in front of it.
    EXPECT_EQ(parser.Feed(request).Status, TFeedStatus::Complete);
}

} // namespace
