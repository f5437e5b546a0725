/*
 * Fixes the request format byte by byte and then reads it back. A request is a header holding the
 * count width, a version and a procedure name with one count byte each, the arguments, and byte 4.
 * The first tests compare the builders with handwritten bytes. The later ones pass built requests
 * to ParseRequest whole, followed by other data, cut short or damaged, and check how many bytes it
 * claims, since a caller finds the next request by that number.
 */
#include "broker/wire/Request.h"
#include "broker/wire/CountedString.h"

#include <gtest/gtest.h>

namespace {

TWireArgument Literal(std::string v) {
    return {TParamType::literal, std::move(v), {}};
}

// Joins pieces so that a hex escape ends where its piece ends; "\x03ABC" in one literal would be
// read as one long escape. A piece written as a plain literal stops at its first zero byte.
std::string Bytes(std::initializer_list<std::string> parts) {
    std::string s;
    for (const auto& p : parts) {
        s += p;
    }
    return s;
}

} // namespace

TEST(BuildPar, WorkedExampleWithOneLiteral) {
    // In the expected bytes the 3 in the header is the count width, "5" opens the arguments, "0"
    // is the literal kind, "002" the length of "12", and "f" closes the argument.
    std::vector<TWireArgument> args{Literal("12")};
    EXPECT_EQ(BuildPar(3, "0", "ABC", args),
              Bytes({"[QKB]11302", "\x01", "0", "\x03", "ABC", "5", "0", "002", "12", "f", "\x04"}));
}

TEST(BuildPar, WithoutArgumentsEndsWith4f) {
    std::vector<TWireArgument> none;
    EXPECT_EQ(BuildPar(3, "0", "ABC", none),
              Bytes({"[QKB]11302", "\x01", "0", "\x03", "ABC", "54f", "\x04"}));
    // Undefined arguments are left out altogether, so a list of nothing else gives the same bytes
    // as no arguments.
    std::vector<TWireArgument> onlyUndefined{{TParamType::undefined, "x", {}}};
    EXPECT_EQ(BuildPar(3, "0", "ABC", onlyUndefined), BuildPar(3, "0", "ABC", none));
}

TEST(BuildPar, EncodesEveryArgumentKind) {
    // One argument of each kind, with an undefined one in the middle that must leave no trace
    // between its neighbours.
    std::vector<TWireArgument> args{
        Literal("a"),
        {TParamType::undefined, "ignored", {}},
        {TParamType::reference, "X", {}},
        {TParamType::list, "", {{"1", "one"}, {"\"TEXT\",1,0", ""}}},
        {TParamType::list, "", {}},
        {TParamType::global, "", {{"A", "b"}}},
        {TParamType::empty, "", {}},
        {TParamType::stream, "st", {}},
    };
    const std::string request = BuildPar(4, "1.106", "P", args);
    // Reads as kind digit, four-digit count, text and "f": "00001af" is kind 0, count 0001, "a".
    // List entries are subscript and value pairs separated by "t"; the subscript with its quotes
    // is 10 characters, hence 0010. An empty list still sends the count 0000, while the empty kind
    // is "4f" with no count.
    const std::string expectedArgs = "00001af"
                                     "10001Xf"
                                     "2"
                                     "00011"
                                     "0003one"
                                     "t"
                                     "0010\"TEXT\",1,0"
                                     "0001\x01"
                                     "f"
                                     "2"
                                     "0000"
                                     "f"
                                     "3"
                                     "0001A"
                                     "0001b"
                                     "f"
                                     "4f"
                                     "50002stf";
    EXPECT_EQ(request, Bytes({"[QKB]11402", SPack("1.106"), SPack("P"), "5", expectedArgs, "\x04"}));
    // The empty list value went out as byte 1 and the list now holds it.
    EXPECT_EQ(args[3].Entries[1].Value, "\x01");
}

TEST(ControlMessages, HandshakeAndGoodbye) {
    // The connect request carries three literals, the address, "0" and the host name;
    // "0009127.0.0.1f" is kind 0, count 009 and the nine characters of the address.
    EXPECT_EQ(BuildConnectRequest(3, "127.0.0.1", "ws1"),
              Bytes({"[QKB]10304", SPack("TCPConnect"), "5", "0009127.0.0.1f",
                     "0001"
                     "0f",
                     "0003ws1f", "\x04"}));
    // The goodbye ends right after the name, without the "54f" that a call without arguments has.
    EXPECT_EQ(BuildGoodbyeRequest(3), Bytes({"[QKB]10304", SPack("#BYE#"), "\x04"}));
}

TEST(ParseRequest, ReadsBackWhatTheClientBuilds) {
    std::vector<TWireArgument> args{Literal("12"),
                                    {TParamType::reference, "DUZ", {}},
                                    {TParamType::list, "", {{"1", "x"}, {"2", ""}}},
                                    {TParamType::list, "", {}},
                                    {TParamType::stream, "s", {}}};
    for (int width : {3, 4, 5}) {
        // The first pass already replaces the empty list value in `args` with byte 1, so the later
        // widths send that byte as an ordinary one-character value. All three passes read back the
        // same.
        const std::string request = BuildPar(width, "0", "KDTV1 FLOWTT", args);
        const TParseOutcome out = ParseRequest(request + "trailing");
        ASSERT_EQ(out.Status, TParseStatus::Complete) << out.Fault;
        // The text behind the request must stay unclaimed.
        EXPECT_EQ(out.Consumed, request.size());
        EXPECT_EQ(out.Request.Kind, TRequestKind::Call);
        EXPECT_EQ(out.Request.CountWidth, width);
        EXPECT_EQ(out.Request.Procedure, "KDTV1 FLOWTT");
        EXPECT_EQ(out.Request.RpcVersion, "0");
        ASSERT_EQ(out.Request.Arguments.size(), 5u);
        EXPECT_EQ(out.Request.Arguments[0].Value, "12");
        EXPECT_EQ(out.Request.Arguments[1].PType, TParamType::reference);
        ASSERT_EQ(out.Request.Arguments[2].Entries.size(), 2u);
        EXPECT_EQ(out.Request.Arguments[2].Entries[1].Subscript, "2");
        EXPECT_EQ(out.Request.Arguments[2].Entries[1].Value, "\x01");
        EXPECT_TRUE(out.Request.Arguments[3].Entries.empty());
        EXPECT_EQ(out.Request.Arguments[4].PType, TParamType::stream);
    }
}

TEST(ParseRequest, ControlMessagesAndEmptyCalls) {
    TParseOutcome hello = ParseRequest(BuildConnectRequest(3, "::1", "host"));
    ASSERT_EQ(hello.Status, TParseStatus::Complete);
    EXPECT_EQ(hello.Request.Kind, TRequestKind::Connect);
    ASSERT_EQ(hello.Request.Arguments.size(), 3u);
    EXPECT_EQ(hello.Request.Arguments[2].Value, "host");

    TParseOutcome bye = ParseRequest(BuildGoodbyeRequest(4));
    ASSERT_EQ(bye.Status, TParseStatus::Complete);
    EXPECT_EQ(bye.Request.Kind, TRequestKind::Goodbye);

    std::vector<TWireArgument> none;
    TParseOutcome empty = ParseRequest(BuildPar(3, "0", "QKB IM HERE", none));
    ASSERT_EQ(empty.Status, TParseStatus::Complete);
    // The "4f" written for a call without arguments must not come back as one argument of the
    // empty kind.
    EXPECT_TRUE(empty.Request.Arguments.empty());
}

// Stops one short of the full length, so even a request that lacks just its byte 4 is incomplete.
// Nothing is consumed, and the caller can keep the bytes and try again when more arrive.
TEST(ParseRequest, EveryPrefixOfARequestIsIncomplete) {
    std::vector<TWireArgument> args{Literal("hello"), {TParamType::list, "", {{"a", "b"}}}};
    const std::string request = BuildPar(3, "0", "X", args);
    for (std::size_t n = 0; n < request.size(); ++n) {
        const TParseOutcome out = ParseRequest(std::string_view(request).substr(0, n));
        EXPECT_EQ(out.Status, TParseStatus::Incomplete) << "prefix of " << n;
        EXPECT_EQ(out.Consumed, 0u);
    }
}

TEST(ParseRequest, MalformedInputResynchronisesAtTheNextEnd) {
    std::vector<TWireArgument> none;
    const std::string good = BuildPar(3, "0", "OK", none);
    struct Case {
        std::string Bytes;
    };
    // Each bad request ends in byte 4; all of it is passed over.
    const std::vector<Case> cases = {
        {"garbage\x04"},
        {"[QKB]19302\x01"
         "0\x02OK5\x04"}, // message kind 9
        {"[QKB]11302\x01"
         "0\x02OK5"
         "0x12f\x04"}, // count with a letter in it
        {"[QKB]11302\x01"
         "0\x02OK5"
         "9\x04"}, // unknown argument kind
        {"[QKB]11302\x01"
         "0\x02OK5"
         "0001ax\x04"}, // no 'f' after the value
    };
    for (const Case& c : cases) {
        const TParseOutcome out = ParseRequest(c.Bytes + good);
        EXPECT_EQ(out.Status, TParseStatus::Malformed) << c.Bytes;
        EXPECT_FALSE(out.Fault.empty());
        // Exactly the bad request including its byte 4: one byte less would leave a stray end in
        // front of the good request, one more would damage it.
        EXPECT_EQ(out.Consumed, c.Bytes.size()) << c.Bytes;
        // The view points into a temporary string that lives until the end of this statement, so
        // it must not be kept.
        const TParseOutcome next = ParseRequest(std::string_view(c.Bytes + good).substr(out.Consumed));
        EXPECT_EQ(next.Status, TParseStatus::Complete) << c.Bytes;
    }
    // The wrong beginning is enough to call it malformed, but without a byte 4 there is no place
    // to resume. Consumed stays 0, and a loop that advances by it makes no progress here.
    const TParseOutcome noEnd = ParseRequest("nonsense without an end");
    EXPECT_EQ(noEnd.Status, TParseStatus::Malformed);
    EXPECT_EQ(noEnd.Consumed, 0u);
}
