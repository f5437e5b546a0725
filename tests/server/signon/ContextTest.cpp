// "QKB CREATE CONTEXT" with a name that is not a scrambled text: refused with the context error,
// never answered "1" as if the empty context had been asked for.
#include "server/TestServer.h"
#include "server/WireClient.h"

#include "broker/wire/Scramble.h"

#include <gtest/gtest.h>

namespace {

TEST(ContextNameTest, UnreadableScrambledNamesAreRefusedWithTheContextError) {
    TTestServer server;
    TWireClient client;
    client.Connect(server.Port());
    ASSERT_TRUE(client.SignOn("PROV1234", "PROV1234!!"));
    const std::string name = ScrambleText("KDTV ANTICOAGULATION CONTEXT");
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"nothing", ""},
        {"one marker", " "},
        {"the same row twice", ScrambleWithRows("", 3, 3)},
        {"the same row twice around a name", ScrambleWithRows("KDTV ANTICOAGULATION CONTEXT", 5, 5)},
        {"first marker beyond the rows", "z" + name.substr(1)},
        {"last marker beyond the rows", name.substr(0, name.size() - 1) + "\x7f"},
        {"control character as marker", "\x01" + name.substr(1)},
    };
    for (const auto& [what, scrambled] : cases) {
        ASSERT_TRUE(client.CreateContext()) << what;
        const TWireReply reply = client.Call("QKB CREATE CONTEXT", {scrambled});
        EXPECT_TRUE(reply.IsError) << what << ": " << reply.Text;
        EXPECT_NE(reply.Text.find("does not have access to option"), std::string::npos) << what;
        // Whatever was in force before is gone, as with any refused context.
        EXPECT_TRUE(client.Call("KDTV PATIENT", {"100"}).IsError) << what;
    }
    // The empty context the broker creates after sign-on is still a scrambled text, and granted.
    EXPECT_EQ(client.Call("QKB CREATE CONTEXT", {ScrambleText("")}).Text, "1");
}

} // namespace
