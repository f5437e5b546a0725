// A locked user's flood of signature checks against the server program: refused without an audit
// row or a log line each; the first refusal is reported, the rest later with their count.
#include "server/ServerProcess.h"
#include "server/WireClient.h"
#include "server/store/Database.h"

#include "broker/wire/Scramble.h"

#include <gtest/gtest.h>

#include <algorithm>

#ifndef TAVREL_SERVER_EXE
#error "the signature flood test runs the server program: TAVREL_SERVER_EXE names it"
#endif

namespace signature_flood {

long CountOf(const std::string& text, const std::string& what) {
    long count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

TEST(SignatureFloodProgram, ALockedUsersRefusalsWriteNeitherARowNorALineEach) {
    TServerProcess server(TAVREL_SERVER_EXE, {"--demo", "--hash-ops", "1", "--hash-mem-kib", "8"});
    ASSERT_TRUE(server.Running()) << server.Log();
    TWireClient client;
    client.ReceiveTimeoutSeconds = 60;
    client.Connect(server.Port());
    client.SignOnProvider();
    const TWireReply note =
        client.Call("NTQ CREATE RECORD",
                    {LiteralArg("100"), LiteralArg("3"), LiteralArg(""), LiteralArg(""), LiteralArg(""),
                     ListArg({{"\"TEXT\",1,0", "Seen today."}}), LiteralArg("ANTICOAG LOC;3261220.12;A")});
    ASSERT_FALSE(note.IsError) << note.Text;
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(client.Call("KDTV SIGCHECK", {"WRONG-CODE"}).Text, "0") << server.Log();

    TDatabase db(server.DatabasePath());
    const std::int64_t rowsBefore = db.QueryInt("SELECT COUNT(*) FROM audit", 0);
    const std::string logBefore = server.Log();
    constexpr int kFlood = 400;
    for (int i = 0; i < kFlood; ++i) {
        const TWireReply refused = i % 4 == 3
                                       ? client.Call("NTQ SIGN RECORD", {note.Text, ScrambleText("PAULA123")})
                                       : client.Call("KDTV SIGCHECK", {"PAULA123"});
        ASSERT_NE(refused.Text.find("Too many wrong electronic signature codes"), std::string::npos)
            << i << ": " << refused.Text;
    }
    const std::string log = server.Log().substr(logBefore.size());
    // One report at once; one more should the flood have crossed a minute on a slow machine.
    const std::int64_t rows = db.QueryInt("SELECT COUNT(*) FROM audit", 0) - rowsBefore;
    EXPECT_GE(rows, 1);
    EXPECT_LE(rows, 2) << kFlood << " refusals";
    const long lines = std::count(log.begin(), log.end(), '\n');
    EXPECT_GE(lines, 1) << log;
    EXPECT_LE(lines, 2) << log;
    EXPECT_EQ(CountOf(log, "signature checks refused for PROVIDER,PAULA"), lines) << log;
}

} // namespace signature_flood
