// Token sign-on against the server program itself: a token is taken only when it is meant for this
// server (its audience, and the recipient and time of its subject confirmation where it names
// them), and a server started without an audience refuses every token and says so at start.
#include "TestAssertion.h"
#include "server/ServerProcess.h"
#include "server/WireClient.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <sstream>
#include <thread>

#ifndef TAVREL_SERVER_EXE
#error "the token program tests run the server program: TAVREL_SERVER_EXE names it"
#endif

// Named, so that its helpers do not meet their namesakes of the other token tests in a batch.
namespace token_program {

using namespace std::chrono_literals;

constexpr char kBindingText[] = "TAVREL IDENTITY BINDING";

std::vector<std::string> TokenOptions(bool withAudience) {
    std::vector<std::string> options = {"--demo",
                                        "--hash-ops",
                                        "1",
                                        "--hash-mem-kib",
                                        "8",
                                        "--token-certificate",
                                        TestCertificate("signer.pem"),
                                        "--token-issuer",
                                        kTestTokenIssuer};
    if (withAudience)
        options.insert(options.end(), {"--token-audience", kTestTokenAudience});
    return options;
}

std::string Token(const std::function<void(TTestAssertion&)>& change = {}) {
    TTestAssertion a = DefaultTestAssertion(std::chrono::system_clock::now());
    if (change)
        change(a);
    return BuildTestAssertion(a);
}

TWireReply Validate(TServerProcess& server, const std::string& token) {
    TWireClient client;
    client.Connect(server.Port());
    return client.Call("JVS ESSO VALIDATE", {TokenArg(token)});
}

// The demo provider presents a genuine token that no one is bound to yet, signs on with codes on
// the same connection and binds its identity: false when the token was not taken as genuine.
bool BindProvider(TServerProcess& server, const std::string& token) {
    TWireClient client;
    client.Connect(server.Port());
    const TWireReply first = client.Call("JVS ESSO VALIDATE", {TokenArg(token)});
    if (first.Line(3).find("not linked to a user") == std::string::npos)
        return false;
    return client.SignOn("PROV1234", "PROV1234!!") &&
           client.Call("JVS IAM BIND USER", {kTestSecId, kBindingText, kTestUpn}).Text == "1";
}

TEST(TokenProgram, OnlyATokenMeantForThisServerSignsOn) {
    TServerProcess server(TAVREL_SERVER_EXE, TokenOptions(true));
    ASSERT_TRUE(server.Running()) << server.Log();
    ASSERT_TRUE(BindProvider(server, Token())) << server.Log();

    const auto now = std::chrono::system_clock::now();
    const struct {
        const char* Name;
        std::string Token;
        const char* Reason; // empty: accepted
    } cases[] = {
        {"another service's audience",
         Token([](TTestAssertion& a) { a.Audience = "https://tavrel.test/other-service"; }),
         "meant for another service"},
        {"no audience", Token([](TTestAssertion& a) { a.Audience.clear(); }), "names no audience"},
        {"another recipient",
         Token([](TTestAssertion& a) { a.Recipient = "https://tavrel.test/other-service"; }),
         "another recipient"},
        {"confirmation run out", Token([now](TTestAssertion& a) {
             a.Recipient = kTestTokenAudience;
             a.ConfirmationNotOnOrAfter = now - 10min;
         }),
         "subject confirmation has run out"},
        {"meant for this server", Token([now](TTestAssertion& a) {
             a.Recipient = kTestTokenAudience;
             a.ConfirmationNotOnOrAfter = now + 5min;
         }),
         ""},
    };
    for (const auto& c : cases) {
        const TWireReply reply = Validate(server, c.Token);
        ASSERT_TRUE(reply.Received && !reply.IsError) << c.Name << ": " << reply.Text;
        if (*c.Reason == '\0') {
            EXPECT_NE(reply.Line(0), "0") << c.Name << ": " << reply.Text;
            continue;
        }
        EXPECT_EQ(reply.Line(0), "0") << c.Name;
        EXPECT_NE(reply.Line(3).find(c.Reason), std::string::npos) << c.Name << ": " << reply.Line(3);
    }
}

TEST(TokenProgram, WithoutAnAudienceEveryTokenIsRefusedAndTheStartSaysSo) {
    TServerProcess server(TAVREL_SERVER_EXE, TokenOptions(false));
    ASSERT_TRUE(server.Running()) << server.Log();
    EXPECT_NE(server.Log().find("without --token-audience"), std::string::npos) << server.Log();
    // Not even the first step of binding: the token is not taken as genuine.
    EXPECT_FALSE(BindProvider(server, Token()));
    const TWireReply reply = Validate(server, Token());
    EXPECT_EQ(reply.Line(0), "0");
    EXPECT_NE(reply.Line(3).find("no token audience"), std::string::npos) << reply.Text;
}

// The log as the program wrote it: every line a time stamp and escaped text.
std::vector<std::string> ProgramLogLines(const TServerProcess& server) {
    std::vector<std::string> lines;
    std::istringstream in(server.Log());
    std::string line;
    std::getline(in, line); // the first line of standard output, not the log
    while (std::getline(in, line))
        if (!line.empty()) // the first line's own end
            lines.push_back(line);
    return lines;
}

TEST(TokenProgram, TheXmlLibraryWritesNothingOfItsOwnIntoTheLog) {
    TServerProcess server(TAVREL_SERVER_EXE, TokenOptions(true));
    ASSERT_TRUE(server.Running()) << server.Log();
    const std::string assertion = "<saml:Assertion xmlns:saml=\"urn:oasis:names:tc:SAML:2.0:assertion\" "
                                  "ID=\"_x\" Version=\"2.0\"><saml:Issuer>";
    const std::string hostile[] = {
        "<?xml version=\"1.0\" encoding=\"SHIFT_JIS\"?>" + assertion +
            "\x81\x20\xff\xfe\x85\x7f</saml:Issuer>",
        "<?xml version=\"1.0\" encoding=\"EUC-JP\"?>" + assertion + "\x8e\xff\xa1</saml:Issuer>",
        "<?xml version=\"1.0\" encoding=\"X-NO-SUCH-ENCODING\"?>" + assertion + "x</saml:Issuer>",
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + assertion + "\xd8\x00</saml:Issuer>",
        assertion + "&undefined;\x01</saml:Issuer>",
        assertion + "\xc3\x28 not closed",
    };
    // From several connections at once, so the parses run on more than one of the server's threads.
    std::vector<std::thread> senders;
    for (int connection = 0; connection < 6; ++connection)
        senders.emplace_back([&server, &hostile] {
            for (const std::string& token : hostile) {
                const TWireReply reply = Validate(server, token);
                EXPECT_EQ(reply.Line(0), "0") << reply.Text;
            }
        });
    for (std::thread& sender : senders)
        sender.join();
    const std::vector<std::string> lines = ProgramLogLines(server);
    ASSERT_FALSE(lines.empty());
    const std::regex stamped(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}(:\d{2})? [ -~]*$)");
    for (const std::string& line : lines)
        EXPECT_TRUE(std::regex_match(line, stamped)) << "a line the server did not write: " << line;
    EXPECT_EQ(server.Log().find("parser error"), std::string::npos) << server.Log();
    EXPECT_NE(server.Log().find("not a SAML 2 assertion"), std::string::npos) << server.Log();
}

} // namespace token_program
