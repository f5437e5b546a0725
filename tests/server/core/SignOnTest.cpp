// Sign-on and context from the server's side: setup, codes, expired verify codes and their
// change rules, lockout, divisions, user details, and the refusal of application procedures
// until sign-on and context exist.
#include "server/TestServer.h"
#include "server/WireClient.h"

#include "server/admin/AdminCommands.h"
#include "server/demo/DemoData.h"
#include "server/signon/Credentials.h"
#include "server/signon/SignOnService.h"

#include "broker/wire/Scramble.h"

#include <gtest/gtest.h>

namespace {

// Plays a client on a connection to a running TTestServer and checks which procedures open at each
// stage: right codes, a changed verify code if the old one has expired, then a context. The
// fixture builds a new server and client for each test, so lockouts, changed codes and edited rows
// end with that test. Most checks split a reply into lines and read them by position, counted from
// 0. Some tests reach behind the connection, through Db() to edit users or through Clock() to move
// time. The last test creates a user with AddUser and then signs on as that user.
class SignOnTest : public ::testing::Test {
protected:
    TTestServer Server;
    // Declared after Server and so destroyed before it: the client goes while its server still
    // exists.
    TWireClient Client;

    // Connects without signing on, so each test starts in the state before sign-on.
    void SetUp() override { Client.Connect(Server.Port()); }

    // Builds the one argument of JVS CVC: old code, new code and confirmation. Each is scrambled
    // separately and the carets stay plain, so the server can split the text before it unscrambles
    // the parts.
    static std::string Cvc(const std::string& oldCode, const std::string& newCode,
                           const std::string& confirm) {
        return ScrambleText(oldCode) + "^" + ScrambleText(newCode) + "^" + ScrambleText(confirm);
    }
};

TEST_F(SignOnTest, SetupReplyHasTheLinesTheSignOnWindowReads) {
    const auto lines = Client.Call("JVS SIGNON SETUP", {"", "1"}).Lines();
    // Index 7 is read below, so a shorter reply has to end the test here.
    ASSERT_GE(lines.size(), 8u);
    EXPECT_FALSE(lines[0].empty()); // server name
    EXPECT_EQ(lines[5], "0");       // not signed on yet: codes are needed
    EXPECT_EQ(lines[7], "0");       // not a production account
    ASSERT_TRUE(Client.SignOn("PROV1234", "PROV1234!!"));
    EXPECT_EQ(Client.Call("JVS SIGNON SETUP", {"", "1"}).Lines().at(5), "1");
}

TEST_F(SignOnTest, DemoIntroductionTellsTheDemoCodes) {
    // Called on a connection that has not signed on, which is when a user needs to read the codes.
    const TWireReply reply = Client.Call("JVS INTRO MSG");
    ASSERT_FALSE(reply.IsError);
    EXPECT_NE(reply.Text.find("PROV1234"), std::string::npos);
    EXPECT_NE(reply.Text.find("PHARM1234!!"), std::string::npos);
}

struct TCodeCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* Name;
    const char* Access;
    const char* Verify;
    bool SignsOn;
    bool Expired;
};

class SignOnCodesTest : public SignOnTest, public ::testing::WithParamInterface<TCodeCase> {};

TEST_P(SignOnCodesTest, AccessVerifyReply) {
    const TCodeCase& c = GetParam();
    const auto lines = Client.SignOnReply(c.Access, c.Verify).Lines();
    ASSERT_GE(lines.size(), 6u);
    if (c.SignsOn) {
        EXPECT_NE(lines[0], "0");
        // Checked only on success: a refusal can have "1" here, as for a disabled user or a
        // lockout.
        EXPECT_EQ(lines[1], "0");
        EXPECT_EQ(lines[2], "0");
    } else {
        EXPECT_EQ(lines[0], "0");
        EXPECT_EQ(lines[2], c.Expired ? "1" : "0");
        EXPECT_FALSE(lines[3].empty()) << "the user is told why";
    }
    // Only a completed sign-on opens the procedures that need one.
    EXPECT_EQ(Client.Call("JVS GET USER INFO").IsError, !c.SignsOn);
}

// wrong_verify pairs the provider's access code with the pharmacist's valid verify code, so both
// must belong to one user. lower_case_as_typed shows that case is ignored. The lambda puts the
// row's name in the test name, as in Cases/SignOnCodesTest.AccessVerifyReply/provider.
INSTANTIATE_TEST_SUITE_P(
    Cases, SignOnCodesTest,
    ::testing::Values(TCodeCase{"provider", "PROV1234", "PROV1234!!", true, false},
                      TCodeCase{"lower_case_as_typed", "prov1234", "prov1234!!", true, false},
                      TCodeCase{"pharmacist", "PHARM1234", "PHARM1234!!", true, false},
                      TCodeCase{"wrong_verify", "PROV1234", "PHARM1234!!", false, false},
                      TCodeCase{"unknown_access", "NOBODY99", "PROV1234!!", false, false},
                      TCodeCase{"codes_swapped", "PROV1234!!", "PROV1234", false, false},
                      TCodeCase{"empty", "", "", false, false},
                      TCodeCase{"expired_verify", "EXPIRE123", "EXPIRE123!!", false, true}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(SignOnTest, UserWhoMayNotSignOnIsToldWhy) {
    Server.Db().Exec(
        "UPDATE users SET signon_disabled = 1, disabled_reason = 'Account suspended.' WHERE id = 11");
    const auto lines = Client.SignOnReply("PHARM1234", "PHARM1234!!").Lines();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "0");
    EXPECT_EQ(lines[1], "1");
    EXPECT_EQ(lines[3], "Account suspended.");
}

// Takes one connection through four stages with the same calls: no sign-on, no context, an empty
// context and a real one.
TEST_F(SignOnTest, ApplicationProceduresAreRefusedUntilSignOnAndContext) {
    const std::vector<std::string> procedures = {"KDTV PATIENT", "KDTV1 ACDATA", "KDTVSET GETCLINS",
                                                 "KDTV1 LOCK", "KDWU PARAM"};
    // The text must mention the context at each refused stage, even before sign-on, so a general
    // error does not pass. The stage is named in the failure message.
    auto expectRefused = [&](const char* stage) {
        for (const auto& procedure : procedures) {
            const TWireReply reply = Client.Call(procedure, {"100"});
            EXPECT_TRUE(reply.IsError) << stage << ": " << procedure;
            EXPECT_NE(reply.Text.find("context"), std::string::npos) << reply.Text;
        }
    };
    expectRefused("before sign-on");
    ASSERT_TRUE(Client.SignOn("PROV1234", "PROV1234!!"));
    expectRefused("signed on, no context");
    // The empty context the broker creates after sign-on grants nothing either.
    EXPECT_EQ(Client.Call("QKB CREATE CONTEXT", {ScrambleText("")}).Text, "1");
    expectRefused("empty context");
    // The same procedures with the same argument now succeed, so the earlier refusals came from
    // the missing context and not from the argument "100".
    ASSERT_TRUE(Client.CreateContext());
    for (const auto& procedure : procedures)
        EXPECT_FALSE(Client.Call(procedure, {"100"}).IsError) << procedure;
}

// Sign-on still succeeds without a row in user_contexts; creating the context is what fails. The
// failed attempt leaves the connection without one, so KDTV PATIENT stays refused.
TEST_F(SignOnTest, ContextIsRefusedToUserWithoutIt) {
    Server.Db().Exec("DELETE FROM user_contexts WHERE user_id = 11");
    ASSERT_TRUE(Client.SignOn("PHARM1234", "PHARM1234!!"));
    const TWireReply reply =
        Client.Call("QKB CREATE CONTEXT", {ScrambleText("KDTV ANTICOAGULATION CONTEXT")});
    ASSERT_TRUE(reply.IsError);
    EXPECT_NE(reply.Text.find("does not have access to option"), std::string::npos) << reply.Text;
    EXPECT_TRUE(Client.Call("KDTV PATIENT", {"100"}).IsError);
    // A context name that does not exist is refused the same way.
    EXPECT_TRUE(Client.Call("QKB CREATE CONTEXT", {ScrambleText("OTHER CONTEXT")}).IsError);
}

TEST_F(SignOnTest, LockoutAfterFiveFailuresForOneAccessCode) {
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Client.SignOnReply("PROV1234", "WRONG-CODE").Lines().at(0), "0");
    // Even the right codes are refused now, with the reason in line 3.
    const auto lines = Client.SignOnReply("PROV1234", "PROV1234!!").Lines();
    EXPECT_EQ(lines.at(0), "0");
    EXPECT_EQ(lines.at(1), "1");
    EXPECT_NE(lines.at(3).find("Too many failed sign-on attempts"), std::string::npos) << lines.at(3);
}

TEST(SignOnLockoutTest, AddressIsLockedAcrossCodesAndFreedAfterThePeriod) {
    TTestServer server;
    TWireClient client;
    client.Connect(server.Port());
    // Each guess uses a new access code (GUESS0, GUESS1 and so on), so no single code collects
    // repeated failures and the count for the address is what reaches the threshold.
    for (int i = 0; i < server.Server().Settings().AddressLockoutThreshold; ++i)
        client.SignOnReply("GUESS" + std::to_string(i), "GUESS-CODE");
    // A different, valid user from the same address is refused as well.
    EXPECT_EQ(client.SignOnReply("PHARM1234", "PHARM1234!!").Lines().at(1), "1");
    // Once the period has passed (the server's clock moved on), sign-on works again.
    server.Clock().Pin(std::chrono::system_clock::now() + server.Server().Settings().LockoutPeriod +
                       std::chrono::seconds(1));
    // The clock stands one second past a full period counted from after the last guess, so the
    // lock has run out whichever way its end is compared, without real waiting.
    EXPECT_TRUE(client.SignOn("PHARM1234", "PHARM1234!!"));
}

TEST_F(SignOnTest, ExpiredVerifyCodeMustBeChangedAndTheChangeCompletesSignOn) {
    ASSERT_EQ(Client.SignOnReply("EXPIRE123", "EXPIRE123!!").Lines().at(2), "1");
    EXPECT_TRUE(Client.Call("JVS GET USER INFO").IsError);
    // The argument has no access code, so the server must remember from the sign-on attempt whose
    // code is changing. The call therefore has to come on the same connection.
    const auto reply = Client.Call("JVS CVC", {Cvc("EXPIRE123!!", "NEWCODE9#", "NEWCODE9#")}).Lines();
    ASSERT_FALSE(reply.empty());
    EXPECT_EQ(reply[0], "0");
    EXPECT_EQ(Client.Call("JVS GET USER INFO").Lines().at(0), std::to_string(kDemoExpiredId));

    // The next sign-on takes the new code and no longer asks for a change.
    TWireClient again;
    again.Connect(Server.Port());
    EXPECT_FALSE(again.SignOn("EXPIRE123", "EXPIRE123!!"));
    // Set in capitals and typed here in lower case: a changed code ignores case as well.
    EXPECT_TRUE(again.SignOn("EXPIRE123", "newcode9#"));
}

struct TCvcCase {
    const char* Name;
    const char* Old;
    const char* New;
    const char* Confirm;
    const char* ReasonPart;
};

class ChangeVerifyRulesTest : public SignOnTest, public ::testing::WithParamInterface<TCvcCase> {};

TEST_P(ChangeVerifyRulesTest, RefusesWithTheReasonInLineOne) {
    // Needed first, because JVS CVC on a connection without a sign-on attempt is refused before
    // its rules are reached.
    ASSERT_TRUE(Client.SignOn("PROV1234", "PROV1234!!"));
    const TCvcCase& c = GetParam();
    const auto lines = Client.Call("JVS CVC", {Cvc(c.Old, c.New, c.Confirm)}).Lines();
    ASSERT_GE(lines.size(), 2u);
    // The sense is the reverse of the sign-on reply: here "0" means the code was changed and
    // anything else is a refusal.
    EXPECT_NE(lines[0], "0");
    EXPECT_NE(lines[1].find(c.ReasonPart), std::string::npos) << lines[1];
    // The old code still works.
    TWireClient again;
    again.Connect(Server.Port());
    EXPECT_TRUE(again.SignOn("PROV1234", "PROV1234!!"));
}

// A row breaks one rule and keeps the others, so the reason is certain. too_long has 10 letters,
// 10 digits and a mark, 21 characters against a limit of 20. same_as_current differs from its
// confirmation only in case and must still get the "same as" reason, so neither comparison looks
// at case.
INSTANTIATE_TEST_SUITE_P(
    Rules, ChangeVerifyRulesTest,
    ::testing::Values(
        TCvcCase{"wrong_old", "NOT-IT-1!", "GOODCODE1!", "GOODCODE1!", "current verify code"},
        TCvcCase{"mismatch", "PROV1234!!", "GOODCODE1!", "GOODCODE2!", "confirmation"},
        TCvcCase{"same_as_current", "PROV1234!!", "prov1234!!", "PROV1234!!", "same as the current"},
        TCvcCase{"too_short", "PROV1234!!", "AB1!", "AB1!", "8 to 20"},
        TCvcCase{"too_long", "PROV1234!!", "ABCDEFGHIJ1234567890!", "ABCDEFGHIJ1234567890!", "8 to 20"},
        TCvcCase{"no_punctuation", "PROV1234!!", "ABCDEFGH12", "ABCDEFGH12", "punctuation"},
        TCvcCase{"no_digit", "PROV1234!!", "ABCDEFGH!!", "ABCDEFGH!!", "numbers"},
        TCvcCase{"blank_inside", "PROV1234!!", "ABCD 1234!", "ABCD 1234!", "blanks"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(SignOnTest, VerifyCodeMayNotEqualTheAccessCode) {
    // ACCESS12# would pass as a verify code (9 characters with letters, digits and punctuation),
    // so only its equality with the access code can be at fault. The verify code stays PROV1234!!,
    // as the next sign-on shows.
    SetUserCodes(Server.Db(), kDemoProviderId, "ACCESS12#", "", "", THashCost{1, 8192});
    ASSERT_TRUE(Client.SignOn("ACCESS12#", "PROV1234!!"));
    const auto lines = Client.Call("JVS CVC", {Cvc("PROV1234!!", "access12#", "ACCESS12#")}).Lines();
    EXPECT_NE(lines.at(0), "0");
    EXPECT_NE(lines.at(1).find("access code"), std::string::npos) << lines.at(1);
}

TEST_F(SignOnTest, EarlierVerifyCodeCannotBeUsedAgain) {
    ASSERT_TRUE(Client.SignOn("PROV1234", "PROV1234!!"));
    // Must succeed, or PROV1234!! would still be the current code and the second change would be
    // refused for a different reason.
    ASSERT_EQ(Client.Call("JVS CVC", {Cvc("PROV1234!!", "SECOND22#", "SECOND22#")}).Lines().at(0), "0");
    const auto lines = Client.Call("JVS CVC", {Cvc("SECOND22#", "PROV1234!!", "PROV1234!!")}).Lines();
    EXPECT_NE(lines.at(0), "0");
    EXPECT_NE(lines.at(1).find("used before"), std::string::npos) << lines.at(1);
}

TEST_F(SignOnTest, ChangeVerifyBeforeSignOnIsRefused) {
    EXPECT_TRUE(Client.Call("JVS CVC", {Cvc("PROV1234!!", "GOODCODE1!", "GOODCODE1!")}).IsError);
    EXPECT_FALSE(Client.Call("JVS AV HELP").Text.empty());
}

TEST_F(SignOnTest, DivisionsOfAUserWithOneAndWithTwo) {
    ASSERT_TRUE(Client.SignOn("PROV1234", "PROV1234!!"));
    // With a single division there is nothing to choose, so the reply is just "0" and no list.
    EXPECT_EQ(Client.Call("JVS DIVISION GET").Text, "0");

    TWireClient pete;
    pete.Connect(Server.Port());
    ASSERT_TRUE(pete.SignOn("PHARM1234", "PHARM1234!!"));
    const auto lines = pete.Call("JVS DIVISION GET").Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "2");
    int defaults = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        // Three carets part four pieces, and the last piece is "1" for the default division.
        const auto pieces = std::count(lines[i].begin(), lines[i].end(), '^');
        EXPECT_EQ(pieces, 3) << lines[i];
        defaults += lines[i].back() == '1';
    }
    EXPECT_EQ(defaults, 1);
    EXPECT_EQ(pete.Call("JVS DIVISION SET", {"612GB"}).Text, "1");
    EXPECT_NE(pete.Call("JVS GET USER INFO").Lines().at(3).find("612GB"), std::string::npos);
    EXPECT_EQ(pete.Call("JVS DIVISION SET", {"999"}).Text, "0");
}

TEST_F(SignOnTest, UserInfoAndBrokerInfo) {
    ASSERT_TRUE(Client.SignOn("PROV1234", "PROV1234!!"));
    const auto info = Client.Call("JVS GET USER INFO").Lines();
    ASSERT_EQ(info.size(), 9u);
    EXPECT_EQ(info[0], std::to_string(kDemoProviderId));
    EXPECT_EQ(info[1], "PROVIDER,PAULA");
    EXPECT_NE(info[3].find("612"), std::string::npos); // the one division, chosen at sign-on
    EXPECT_EQ(info[7], "900");
    // stoi throws on text that is not a number, which also fails the test.
    const int timeout = std::stoi(Client.Call("QKB GET BROKER INFO").Text);
    EXPECT_GT(timeout, 14);
    EXPECT_EQ(Client.Call("QKB IM HERE").Text, "1");
}

TEST(VerifyCodeRuleTest, Table) {
    // Pairs at the length limits: A1!A1!A1 has 8 characters and passes, one fewer fails;
    // ABCDEFGHIJ123456789! has 10 + 9 + 1 = 20 and passes, and an added X fails. The codes with a
    // caret, a semicolon or a tab are otherwise valid, so that character alone is refused. The
    // caret also parts the fields of JVS CVC.
    const std::vector<std::pair<std::string, bool>> cases = {{"GOODCODE1!", true},
                                                             {"A1!A1!A1", true},
                                                             {"A1!A1!A", false},
                                                             {"ABCDEFGH", false},
                                                             {"12345678!", false},
                                                             {"ABC^1234!", false},
                                                             {"ABC;1234!", false},
                                                             {"ABCDEFGHIJ123456789!", true},
                                                             {"", false},
                                                             {"ABCD\t123!", false},
                                                             {"ABCDEFGHIJ123456789!X", false}};
    // An empty result means no problem. Only that is checked here; the wording is covered by
    // ChangeVerifyRulesTest.
    for (const auto& [code, ok] : cases)
        EXPECT_EQ(VerifyCodeRuleProblem(code).empty(), ok) << code;
}

} // namespace

namespace {

TEST(AdminTest, AddedUserMustChangeTheVerifyCodeAndHoldsTheContext) {
    TTestServer server;
    TNewUser user{"NURSE,NORA", "NORA5678", "NORA5678!!", "", {"KDELSE"}};
    // The user is added while the server is running and can sign on without a restart. The
    // returned id must match the one in the user details below.
    const std::int64_t id = AddUser(server.Db(), user, THashCost{1, 8192});
    EXPECT_THROW(AddUser(server.Db(), user, THashCost{1, 8192}), EAdminRefused); // access code in use
    EXPECT_THROW(
        AddUser(server.Db(), TNewUser{"NONAME", "ABCDEF12", "ABCDEF12!", "", {}}, THashCost{1, 8192}),
        EAdminRefused);
    TWireClient client;
    client.Connect(server.Port());
    ASSERT_EQ(client.SignOnReply("nora5678", "NORA5678!!").Lines().at(2), "1");
    ASSERT_EQ(client
                  .Call("JVS CVC", {ScrambleText("NORA5678!!") + "^" + ScrambleText("NORA-NEW-1") + "^" +
                                    ScrambleText("NORA-NEW-1")})
                  .Lines()
                  .at(0),
              "0");
    EXPECT_EQ(client.Call("JVS GET USER INFO").Lines().at(0), std::to_string(id));
    EXPECT_TRUE(client.CreateContext());
    // The key listed in TNewUser is held after the first sign-on.
    EXPECT_EQ(client.Call("KDWU HASKEY", {"KDELSE"}).Text, "1");
}

} // namespace
