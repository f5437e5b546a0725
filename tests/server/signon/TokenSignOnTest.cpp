// Sign-on by token on the reference server: only a signed assertion of the configured token
// service, from its issuer, inside its window and presented once, signs on the user its identity
// is bound to; "JVS IAM BIND USER" binds the identity of a genuine token to the user who then
// signed on with codes on the same connection. Every refused token counts like wrong codes.
#include "TestAssertion.h"
#include "server/TestServer.h"
#include "server/WireClient.h"

#include "server/signon/SamlAssertion.h"
#include "server/signon/TokenValidation.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace std::chrono_literals;

// The bind call passes this as its second argument; the binding test shows that a call with
// another text is refused as "not the agreed one".
constexpr char kBindingText[] = "TAVREL IDENTITY BINDING";

// Holds one server that trusts the test signer, with its clock pinned to FNow, the same instant
// the tokens are built from. Whether a token is inside its window therefore depends only on the
// offsets a test chooses, not on how long the test runs.
class TokenSignOn : public ::testing::Test {
protected:
    // `more` runs after the common token settings, so a test can override them. It is captured by
    // value because the stored Adjust function is called after this function has returned.
    static TTestServerOptions Options(std::function<void(TServerSettings&)> more = {}) {
        TTestServerOptions options;
        options.Adjust = [more](TServerSettings& s) {
            s.TokenCertificateFile = TestCertificate("signer.pem");
            s.TokenIssuer = kTestTokenIssuer;
            s.TokenAudience = kTestTokenAudience;
            // The window cases below are chosen around this value: offsets of 50s fall inside the
            // skew, those of 2min outside it.
            s.TokenClockSkew = 60s;
            if (more)
                more(s);
        };
        return options;
    }

    TokenSignOn() : FServer(Options()) { FServer.Clock().Pin(FNow); }

    // Keeps to the caller's connection, which matters for binding: the server ties a verified
    // token to the connection that presented it.
    TWireReply Validate(TWireClient& client, const std::string& token) {
        return client.Call("JVS ESSO VALIDATE", {TokenArg(token)});
    }
    // Uses a connection of its own, so no sign-on or verified token of an earlier call can
    // influence the answer.
    TWireReply Validate(const std::string& token) {
        TWireClient client;
        client.Connect(FServer.Port());
        return Validate(client, token);
    }
    // The change is made to the fields before the assertion is built and signed, so a changed
    // token still carries a matching signature and is refused for the changed field itself. Damage
    // to a signed token has to be done on the returned string instead.
    std::string Token(const std::function<void(TTestAssertion&)>& change = {}) {
        TTestAssertion a = DefaultTestAssertion(FNow);
        if (change)
            change(a);
        return BuildTestAssertion(a);
    }
    // The demo provider presents an unbound token, signs on with codes and binds it.
    void BindProvider() {
        // All three calls must share this connection and keep this order: present the token, sign
        // on with codes, then bind.
        TWireClient client;
        client.Connect(FServer.Port());
        // "0" is the expected answer here: the token is genuine, but no user is bound to its
        // identity yet.
        ASSERT_EQ(Validate(client, Token()).Line(0), "0");
        ASSERT_TRUE(client.SignOn("PROV1234", "PROV1234!!"));
        const TWireReply bound = client.Call("JVS IAM BIND USER", {kTestSecId, kBindingText, kTestUpn});
        ASSERT_FALSE(bound.IsError) << bound.Text;
        ASSERT_EQ(bound.Text, "1");
    }
    std::int64_t ProviderId() {
        return FServer.Db().QueryInt("SELECT id FROM users WHERE name = 'PROVIDER,PAULA'", 0);
    }

    // Cut to whole seconds so that the cases lying exactly on the edge of a window compare
    // exactly.
    TTimePoint FNow = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    TTestServer FServer;
};

} // namespace

TEST_F(TokenSignOn, ABoundIdentitySignsOnWithoutCodes) {
    BindProvider();
    TWireClient client;
    client.Connect(FServer.Port());
    const TWireReply reply = Validate(client, Token());
    ASSERT_FALSE(reply.IsError) << reply.Text;
    EXPECT_EQ(reply.Line(0), std::to_string(ProviderId())) << reply.Text;
    // The connection is signed on: the user's details answer.
    const TWireReply user = client.Call("JVS GET USER INFO");
    EXPECT_EQ(user.Line(1), "PROVIDER,PAULA") << user.Text;
    // Bound by the principal name alone, too.
    const TWireReply byUpn = Validate(Token([](TTestAssertion& a) { a.SecId = "S-1-5-21-0-0-0-1"; }));
    // BindProvider passed the principal name as its third argument, so this token signs on
    // although its security id was never bound.
    EXPECT_EQ(byUpn.Line(0), std::to_string(ProviderId())) << byUpn.Text;
}

TEST_F(TokenSignOn, EveryOtherTokenIsRefusedWithItsReason) {
    BindProvider();
    // Kept in a variable because the replay case needs the very same token twice.
    const std::string good = Token();
    std::string tampered = Token();
    // Four characters replace four, so the XML stays well formed and only the signature can give
    // the change away.
    tampered.replace(tampered.find(kTestSecId), 4, "S-9-");
    std::string wrapped = Token();
    // A second assertion smuggled next to the signed one changes nothing the signature covers.
    wrapped.insert(wrapped.find("<saml:Subject>"), "<saml:Issuer>https://elsewhere/</saml:Issuer>");
    // Has to come before the loop: it uses up `good` for the replay case, and it shows that an
    // unchanged token is accepted, so each refusal below comes from its own change.
    ASSERT_EQ(Validate(good).Line(0), std::to_string(ProviderId()));
    const struct {
        const char* Name;
        std::string Token;
        const char* Reason;
    } cases[] = {
        {"replayed", good, "presented before"},
        {"tampered", tampered, "does not verify"},
        {"element added after signing", wrapped, "does not verify"},
        {"unsigned", Token([](TTestAssertion& a) { a.Signed = false; }), "is not signed"},
        {"signed by another service", Token([](TTestAssertion& a) {
             // Key and certificate are swapped together, so the token is refused because its
             // signer is not the one named in the server's settings.
             a.SignerKey = TestCertificate("foreign-signer.key");
             a.SignerCert = TestCertificate("foreign-signer.pem");
         }),
         "does not verify"},
        {"foreign issuer", Token([](TTestAssertion& a) { a.Issuer = "https://sts.elsewhere/Issuer"; }),
         "issuer this server does not accept"},
        {"expired", Token([this](TTestAssertion& a) {
             // The window ended 2min ago, which is more than the 60s skew can cover.
             a.NotBefore = FNow - 10min;
             a.NotOnOrAfter = FNow - 2min;
         }),
         "has expired"},
        {"not valid yet", Token([this](TTestAssertion& a) {
             a.NotBefore = FNow + 2min;
             a.NotOnOrAfter = FNow + 10min;
         }),
         "not valid yet"},
        {"unbound identity", Token([](TTestAssertion& a) {
             // Both names have to change, since either of them alone would find the provider's
             // binding.
             a.SecId = "S-1-5-21-7-7-7-7";
             a.Upn = "someone@tavrel.test";
         }),
         "not linked to a user"},
        {"not XML", "this is not a token", "not a SAML 2 assertion"},
        {"a DTD", "<!DOCTYPE x [<!ENTITY a \"b\">]>" + good.substr(good.find("<saml:Assertion")),
         "not a SAML 2 assertion"},
    };
    // Refused tokens count towards the lockout of the address. Cases added here must keep the
    // total below the default threshold, or the later ones are answered with "Too many failed"
    // instead of their own reason.
    for (const auto& c : cases) {
        const TWireReply reply = Validate(c.Token);
        ASSERT_FALSE(reply.IsError) << c.Name << ": " << reply.Text;
        EXPECT_EQ(reply.Line(0), "0") << c.Name;
        EXPECT_NE(reply.Line(3).find(c.Reason), std::string::npos) << c.Name << ": " << reply.Line(3);
    }
}

// With 60s of skew, an end at FNow - 50s still reaches to FNow + 10s and is accepted. An end at
// FNow - 60s reaches exactly to FNow and is refused, because the end itself no longer belongs to
// the window.
TEST_F(TokenSignOn, TheClockSkewIsAllowedAtBothEndsOfTheWindow) {
    BindProvider();
    const struct {
        const char* Name;
        std::chrono::seconds NotBefore, NotOnOrAfter;
        bool Accepted;
    } cases[] = {{"starts within the skew", 50s, 10min, true},
                 {"ended within the skew", -10min, -50s, true},
                 {"ended just beyond it", -10min, -60s, false}};
    for (const auto& c : cases) {
        const TWireReply reply = Validate(Token([&](TTestAssertion& a) {
            a.NotBefore = FNow + c.NotBefore;
            a.NotOnOrAfter = FNow + c.NotOnOrAfter;
        }));
        EXPECT_EQ(reply.Line(0) != "0", c.Accepted) << c.Name << ": " << reply.Text;
    }
}

TEST_F(TokenSignOn, RefusedTokensAndWrongCodesShareOneLockout) {
    // A server of its own with a low threshold: junk token, wrong codes and junk token make three
    // failures, so the fourth attempt meets the lockout.
    TTestServer server(Options([](TServerSettings& s) { s.AddressLockoutThreshold = 3; }));
    TWireClient client;
    client.Connect(server.Port());
    EXPECT_EQ(client.Call("JVS ESSO VALIDATE", {TokenArg("junk")}).Line(0), "0");
    EXPECT_FALSE(client.SignOn("PROV1234", "WRONG-CODE1"));
    EXPECT_EQ(client.Call("JVS ESSO VALIDATE", {TokenArg("junk")}).Line(0), "0");
    // The place has used up its attempts: a further token is refused before it is looked at.
    const TWireReply refused = client.Call("JVS ESSO VALIDATE", {TokenArg("junk")});
    EXPECT_EQ(refused.Line(1), "1") << refused.Text;
    EXPECT_NE(refused.Line(3).find("Too many failed"), std::string::npos) << refused.Text;
    // Even the right codes are refused now, which shows that the lockout covers both ways of
    // signing on.
    EXPECT_NE(client.SignOnReply("PROV1234", "PROV1234!!").Lines().at(3).find("Too many failed"),
              std::string::npos);
}

TEST_F(TokenSignOn, WithoutACertificateEveryTokenIsRefused) {
    TTestServer plain; // no token service configured
    TWireClient client;
    client.Connect(plain.Port());
    // The token is one the fixture's server would verify, so the refusal comes from the missing
    // configuration.
    const TWireReply reply = client.Call("JVS ESSO VALIDATE", {TokenArg(Token())});
    EXPECT_EQ(reply.Line(0), "0");
    EXPECT_NE(reply.Line(3).find("not set up"), std::string::npos) << reply.Text;
}

TEST_F(TokenSignOn, BindingNeedsASignOnTheAgreedTextAndTheConnectionsOwnVerifiedToken) {
    {
        TWireClient client;
        client.Connect(FServer.Port());
        const TWireReply before = client.Call("JVS IAM BIND USER", {kTestSecId, kBindingText});
        EXPECT_TRUE(before.IsError) << "binding before sign-on: " << before.Text;
        // This connection never presents a token, so the next refusal shows that signing on with
        // codes is not enough to bind.
        ASSERT_TRUE(client.SignOn("PROV1234", "PROV1234!!"));
        const TWireReply noToken = client.Call("JVS IAM BIND USER", {kTestSecId, kBindingText});
        EXPECT_TRUE(noToken.IsError) << "no token presented on this connection";
        EXPECT_NE(noToken.Text.find("no verified token"), std::string::npos) << noToken.Text;
    }
    TWireClient client;
    client.Connect(FServer.Port());
    // The token comes before the sign-on, so each refusal in the table is due to its arguments
    // alone.
    ASSERT_EQ(Validate(client, Token()).Line(0), "0");
    ASSERT_TRUE(client.SignOn("PROV1234", "PROV1234!!"));
    const struct {
        const char* Name;
        std::vector<std::string> Args;
        const char* Refusal;
    } refused[] = {
        {"wrong text", {kTestSecId, "SOMETHING ELSE"}, "not the agreed one"},
        {"another identity", {"S-1-5-21-1-1-1-1", kBindingText}, "no verified token"},
        {"another principal name", {kTestSecId, kBindingText, "boss@tavrel.test"}, "no verified token"},
    };
    for (const auto& c : refused) {
        // The arguments are built by hand because the principal name is optional: a third one is
        // added only where the case has it.
        TWireArgument a0{TParamType::literal, c.Args[0], {}}, a1{TParamType::literal, c.Args[1], {}};
        std::vector<TWireArgument> args{a0, a1};
        if (c.Args.size() > 2)
            args.push_back({TParamType::literal, c.Args[2], {}});
        const TWireReply reply = client.Call("JVS IAM BIND USER", args);
        EXPECT_TRUE(reply.IsError) << c.Name;
        EXPECT_NE(reply.Text.find(c.Refusal), std::string::npos) << c.Name << ": " << reply.Text;
    }
    // None of the refused calls may leave a binding behind.
    EXPECT_EQ(FServer.Db().QueryInt("SELECT count(*) FROM token_bindings", 0), 0);
    // The refusals have not used up the connection's verified token, and the security id is enough
    // without a principal name.
    const TWireReply bound = client.Call("JVS IAM BIND USER", {kTestSecId, kBindingText});
    EXPECT_EQ(bound.Text, "1");
    EXPECT_EQ(FServer.Db().QueryInt("SELECT user_id FROM token_bindings WHERE kind = 'secid'", 0),
              ProviderId());

    // The next token of that identity signs the provider on.
    EXPECT_EQ(Validate(Token()).Line(0), std::to_string(ProviderId()));
}

// Stands outside the fixture because the server's constructor itself is expected to throw, with
// the unreadable file named in the message.
TEST(TokenServiceCertificate, ThatCannotBeReadStopsTheServerFromStarting) {
    TTestServerOptions options;
    options.Adjust = [](TServerSettings& s) {
        s.TokenCertificateFile = TestCertificate("no-such-file.pem");
        s.TokenIssuer = kTestTokenIssuer;
        s.TokenAudience = kTestTokenAudience;
    };
    try {
        TTestServer server(options);
        ADD_FAILURE() << "the server started without its token service certificate";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("no-such-file.pem"), std::string::npos) << e.what();
    }
}

TEST(TokenPieces, AreJoinedByTheirNumberAndRefusedWhenNotNumbered) {
    TWireArgument arg;
    arg.PType = TParamType::global;
    // Listed out of order on purpose: joining must go by the number, giving "hello " and then
    // "world".
    arg.Entries = {{"1", "world"}, {"0", "hello "}};
    std::string token;
    ASSERT_TRUE(JoinTokenPieces(TRpcArgs({arg}), 100, token));
    EXPECT_EQ(token, "hello world");
    arg.Entries.push_back({"x", "?"});
    EXPECT_FALSE(JoinTokenPieces(TRpcArgs({arg}), 100, token));
    // Removes the unnumbered piece again, so that only the size can cause the next refusal: 11
    // characters against a limit of 5.
    arg.Entries.pop_back();
    EXPECT_FALSE(JoinTokenPieces(TRpcArgs({arg}), 5, token)) << "larger than the limit";
}

TEST(XsDateTime, ReadsUtcAndOffsetsAndRefusesTheRest) {
    const auto utc = ParseXsDateTime("2026-12-21T17:00:00Z");
    ASSERT_TRUE(utc);
    EXPECT_EQ(XsDateTime(*utc), "2026-12-21T17:00:00Z");
    // An offset is subtracted to reach UTC: 18:30 at +01:30 is 17:00Z.
    EXPECT_EQ(ParseXsDateTime("2026-12-21T18:30:00+01:30"), utc);
    // A fraction of a second is accepted but dropped, so the result equals the whole second.
    EXPECT_EQ(ParseXsDateTime("2026-12-21T17:00:00.125Z"), utc);
    // Refused are a time without a zone, a month 13, a 30 February, plain words, a point without
    // digits after it, and empty text.
    for (const char* bad : {"2026-12-21T17:00:00", "2026-13-01T00:00:00Z", "2026-02-30T00:00:00Z",
                            "yesterday", "2026-12-21T17:00:00.Z", ""})
        EXPECT_FALSE(ParseXsDateTime(bad)) << bad;
}
