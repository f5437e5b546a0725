// The server's log under hostile input: one line stays one line whatever a client sends, long
// values are cut, and a connection's repeated protocol faults are logged once with a count.
#include "LogCapture.h"

#include "server/TestServer.h"
#include "server/WireClient.h"

#include "server/Log.h"

#include "broker/wire/Request.h"

#include <gtest/gtest.h>

namespace {

TEST(LogTextTest, ControlCharactersBackslashesAndHighBytesAreEscaped) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain text", "plain text"},      {"a\nb", "a\\x0Ab"},
        {"a\r\nb", "a\\x0D\\x0Ab"},        {"esc\x1b[2Jx", "esc\\x1B[2Jx"},
        {"back\\slash", "back\\x5Cslash"}, {std::string("nul\0x", 5), "nul\\x00x"},
        {"del\x7f", "del\\x7F"},           {"\xc3\xa9\x9b", "\\xC3\\xA9\\x9B"},
    };
    for (const auto& [raw, logged] : cases)
        EXPECT_EQ(EscapedLogText(raw), logged) << raw;
}

TEST(LogTextTest, LongLinesAndValuesAreCut) {
    const std::string line = EscapedLogText(std::string(5000, 'a'));
    EXPECT_LE(line.size(), kLogLineLimit + 8);
    EXPECT_EQ(line.substr(line.size() - 6), " [cut]");
    // An escape is never cut in half.
    const std::string escaped = EscapedLogText(std::string(5000, '\n'), 10);
    EXPECT_EQ(escaped, "\\x0A\\x0A [cut]");

    EXPECT_EQ(LogValue("short"), "short");
    EXPECT_EQ(LogValue(std::string(100, 'n'), 10), "nnnnnnnnnn... (100 bytes)");
}

class ServerLogTest : public ::testing::Test {
protected:
    TLogCapture Log;
    TTestServer Server{LoggingOptions()};

    static TTestServerOptions LoggingOptions() {
        TTestServerOptions options;
        options.Log = true;
        return options;
    }
    TWireClient Client;

    void SetUp() override { Client.Connect(Server.Port()); }
};

TEST_F(ServerLogTest, AProcedureNameWithALineBreakCannotForgeALine) {
    // A call, written byte for byte: "[QKB]", "1", "1" (a call), count width "3", "0", "2", the
    // RPC version "0" as a counted string, then the procedure name as a counted string of 54
    // bytes (0x36) whose second byte is a line feed, the argument area "5" "4f" and byte 4.
    const char frame[] = "[QKB]11302"
                         "\x01"
                         "0"
                         "\x36"
                         "X\n2099-01-01 00:00 sign-on of ADMIN,FAKE from 10.9.9.9"
                         "54f"
                         "\x04";
    static_assert(sizeof frame - 1 == 10 + 2 + 1 + 54 + 3 + 1);
    Client.SendRaw(std::string_view(frame, sizeof frame - 1));
    const TWireReply reply = Client.ReadReply();
    ASSERT_TRUE(reply.Received);
    EXPECT_TRUE(reply.IsError);
    Server.Server().Stop();
    Server.Server().Wait();
    Log.Restore();

    bool sawEscaped = false;
    for (const std::string& line : Log.Lines()) {
        EXPECT_NE(line.rfind("2099-", 0), 0u) << "forged line: " << line;
        if (line.find("sign-on of ADMIN,FAKE") != std::string::npos) {
            EXPECT_NE(line.find("X\\x0A2099-01-01 00:00 sign-on of ADMIN,FAKE"), std::string::npos) << line;
            sawEscaped = true;
        }
    }
    EXPECT_TRUE(sawEscaped) << Log.Text();
}

TEST_F(ServerLogTest, RepeatedProtocolFaultsOfOneConnectionAreLoggedOnceWithTheirCount) {
    constexpr int kBatches = 20;
    constexpr int kPerBatch = 50;
    // Two requests that do not parse (a third would close the connection), then many calls of
    // procedures that do not exist, sent in batches.
    const std::string garbage = std::string(200, 'G') + "\x04";
    Client.SendRaw(garbage + garbage);
    std::size_t sent = 2 * garbage.size();
    ASSERT_TRUE(Client.ReadReply().IsError);
    ASSERT_TRUE(Client.ReadReply().IsError);
    std::vector<TWireArgument> none;
    for (int b = 0; b < kBatches; ++b) {
        std::string batch;
        for (int i = 0; i < kPerBatch; ++i)
            batch += BuildPar(3, "0", "NO SUCH PROCEDURE " + std::string(150, 'P') + std::to_string(i), none);
        Client.SendRaw(batch);
        sent += batch.size();
        for (int i = 0; i < kPerBatch; ++i)
            ASSERT_TRUE(Client.ReadReply().IsError);
    }
    Client.Close();
    Server.Server().Stop();
    Server.Server().Wait();
    Log.Restore();

    const std::string text = Log.Text();
    int sessionLines = 0;
    for (const std::string& line : Log.Lines())
        sessionLines += line.find("session 1 ") != std::string::npos;
    EXPECT_LE(sessionLines, 3) << text; // opened, the first fault, closed with the count
    EXPECT_NE(text.find(std::to_string(kBatches * kPerBatch + 2) + " protocol faults"), std::string::npos)
        << text;
    EXPECT_LT(text.size() * 20, sent) << "the log grew by more than 5 % of what the client sent";
}

} // namespace
