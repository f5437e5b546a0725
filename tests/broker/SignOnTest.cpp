// The sign-on without a window: codes, handle, divisions, the reasons of a failure, and the
// seam through which the sign-on windows and the token service take part.
#include "BrokerTestSupport.h"
#include "FakeServer.h"

#include "broker/SignOn.h"
#include "broker/Telvar.h"
#include "broker/wire/ErrorTable.h"
#include "broker/wire/Scramble.h"

namespace {

// Pieces are split at "^": the second is the name, the third the station, and a 1 in the fourth
// marks the default. Here that is ALPHA CLINIC, listed second so that neither the first line nor
// the default can be taken by accident.
const std::vector<std::string> kTwoDivisions = {"1^BETA CLINIC^640^0", "2^ALPHA CLINIC^612^1"};

// Gives each test its own fake server and, through BrokerTest, its own settings store, which is
// set up before the server. The usual course is MakeBroker, then codes, handle or prompts, then
// ConnectReason or SetConnected, and last a look at the requests the server recorded. Brokers made
// in a loop within one test talk to the same server.
class SignOnTest : public BrokerTest {
protected:
    void SetUp() override {
        // Each row holds access code, verify code, user number, whether the verify code has
        // expired, and the divisions. NODEF1234 has two divisions without a default, which makes a
        // silent sign-on fail.
        FServer.Users = {
            {"PROV1234", "PROV1234!!", "101", false, {}},
            {"PHARM1234", "PHARM1234!!", "202", false, kTwoDivisions},
            {"NODEF1234", "NODEF1234!!", "303", false, {"1^BETA CLINIC^640^0", "2^GAMMA^650^0"}},
            {"EXPIRE123", "EXPIRE123!!", "404", true, {}},
        };
    }

    // Returns a broker that is not yet connected and belongs to the caller. Server and port are
    // set explicitly, so the defaults from the settings play no part.
    std::unique_ptr<TTelvar> MakeBroker() {
        auto broker = std::make_unique<TTelvar>();
        broker->SetServer(QStringLiteral("127.0.0.1"));
        broker->SetListenerPort(FServer.Port());
        return broker;
    }

    // Connects; returns the reason of a failed sign-on, or "" when connected.
    QString ConnectReason(TTelvar& broker) {
        // SetConnected reports failure by throwing. The short reason is taken from
        // LogIn().ErrorText, as the exception's own text is only used for the failure message.
        // Exceptions of other types pass through and fail the test.
        try {
            broker.SetConnected(true);
            return {};
        } catch (const EBrokerError& error) {
            // EXPECT, not ASSERT: GoogleTest's ASSERT macros need a function returning void, and
            // the reason is still wanted when the code differs.
            EXPECT_EQ(error.Code, kCodeSignOnNotCompleted) << error.what();
            return broker.LogIn().ErrorText;
        }
    }

    TFakeServer FServer;
};

// Prompts a test scripts: what the windows and the token service would answer.
struct TScriptedPrompts : ISignOnPrompts {
    // Empty means that no token is on offer, and the sign-on goes on to the window.
    QString Token;
    bool WindowSignsOn = false;
    std::optional<int> DivisionPick; // index into the entries; nullopt = Cancel
    int Notices = 0;
    int Windows = 0;
    QStringList DivisionEntriesSeen;

    QString TryTokenSignOn(TTelvar&) override { return Token; }
    void ShowSignOnNotice(TTelvar&) override { ++Notices; }
    bool ShowSignOnWindow(TTelvar& broker) override {
        ++Windows;
        // Written only when a test set a reason, so that otherwise the text left by the silent
        // attempt survives, as "Invalid Division" does in the division test.
        if (!CancelReason.isEmpty()) {
            broker.LogIn().ErrorText = CancelReason;
        }
        return WindowSignsOn;
    }
    QString CancelReason;
    std::optional<QString> ChooseDivision(TTelvar&, const QStringList& entries, int) override {
        DivisionEntriesSeen = entries;
        // Handled before the index is used: no pick stands for Cancel, and a pick must lie within
        // the entries the broker passed.
        if (!DivisionPick) {
            return std::nullopt;
        }
        return entries.at(*DivisionPick);
    }
};

} // namespace

// Codes holds both codes joined by a semicolon. Duz is read only for rows that sign on.
struct CodesCase {
    const char* Name;
    const char* Codes;
    const char* Reason; // "" = signed on
    const char* Duz;
};

TEST_F(SignOnTest, CodesGiveTheUserOrTheReason) {
    const CodesCase cases[] = {
        {"one division", "PROV1234;PROV1234!!", "", "101"},
        {"default division taken", "PHARM1234;PHARM1234!!", "", "202"},
        {"wrong verify code", "PROV1234;NOPE", "Invalid Access/Verify Codes", ""},
        {"no verify code", "PROV1234", "Invalid Access/Verify Codes", ""},
        {"expired verify code", "EXPIRE123;EXPIRE123!!", "Expired Verify Code", ""},
        {"several divisions, none the default", "NODEF1234;NODEF1234!!", "Invalid Division", ""},
    };
    for (const CodesCase& c : cases) {
        // A new broker per row keeps the error text or the user of one row from reaching the next.
        auto broker = MakeBroker();
        broker->SetAccessVerifyCodes(QString::fromLatin1(c.Codes));
        EXPECT_EQ(ConnectReason(*broker), QString::fromLatin1(c.Reason)) << c.Name;
        EXPECT_EQ(broker->Connected(), std::string(c.Reason).empty()) << c.Name;
        if (broker->Connected()) {
            EXPECT_EQ(broker->User().DUZ, QString::fromLatin1(c.Duz)) << c.Name;
        } else {
            // A refused sign-on must also close the connection, not merely report the reason.
            EXPECT_EQ(broker->Socket(), 0) << c.Name;
        }
        // The codes travel scrambled and never show in what the broker reports.
        EXPECT_FALSE(broker->TelvarError().contains(u"!!")) << c.Name;
    }
}

TEST_F(SignOnTest, TheDefaultDivisionIsSetOnTheServer) {
    auto broker = MakeBroker();
    broker->SetAccessVerifyCodes(QStringLiteral("PHARM1234;PHARM1234!!"));
    broker->SetConnected(true);
    // No prompts are installed here, so the broker takes the division flagged as default by itself
    // and must tell the server.
    const auto set = FServer.Peer().RequestsOf("JVS DIVISION SET");
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set[0].Request.Arguments.at(0).Value, "612");
    EXPECT_EQ(broker->User().Division, u"612");
    // The list keeps the reply as it came: the count line plus two divisions.
    EXPECT_EQ(broker->LogIn().DivList.size(), 3);
    EXPECT_TRUE(broker->LogIn().MultiDivision);
    // The sign-on's own settings are put back; the codes are not left in LogIn.
    EXPECT_TRUE(broker->LogIn().AccessCode.isEmpty());
    EXPECT_TRUE(broker->LogIn().VerifyCode.isEmpty());
}

TEST_F(SignOnTest, DivisionPromptGetsSortedEntriesAndCancelFails) {
    auto prompts = std::make_shared<TScriptedPrompts>();
    auto broker = MakeBroker();
    broker->SetSignOnPrompts(prompts);
    broker->SetAccessVerifyCodes(QStringLiteral("PHARM1234;PHARM1234!!"));
    // The index counts in the sorted entries, not in the server's order, where BETA CLINIC comes
    // first. The default, 612, is not taken silently once prompts are installed.
    prompts->DivisionPick = 1; // "(640) BETA CLINIC"
    broker->SetConnected(true);
    EXPECT_EQ(prompts->DivisionEntriesSeen,
              (QStringList{QStringLiteral("(612) ALPHA CLINIC"), QStringLiteral("(640) BETA CLINIC")}));
    EXPECT_EQ(broker->User().Division, u"640");
    // Disconnecting lets the same broker go through a second sign-on with the same codes.
    broker->SetConnected(false);

    // Without a choice the silent sign-on fails and the sign-on window is offered.
    prompts->DivisionPick.reset();
    EXPECT_EQ(ConnectReason(*broker), u"Invalid Division");
    EXPECT_EQ(prompts->Windows, 1);
}

TEST_F(SignOnTest, HandleModeSignsOnWithTheHandleAndANamedDivision) {
    FServer.Handle = "HANDLE-42";
    FServer.HandleDuz = "555";
    auto broker = MakeBroker();
    // With this switched off, the sign-on works from the mode and handle in LogIn instead of
    // access and verify codes.
    broker->SetKernelLogIn(false);
    broker->LogIn().Mode = TLoginMode::lmAppHandle;
    broker->LogIn().LogInHandle = QStringLiteral("HANDLE-42");
    broker->SetConnected(true);
    EXPECT_EQ(broker->LogIn().DUZ, u"555");
    // The handle goes as it is, not scrambled.
    EXPECT_EQ(FServer.Peer().RequestsOf("JVS AV CODE").at(0).Request.Arguments.at(0).Value, "HANDLE-42");
    EXPECT_FALSE(broker->KernelLogIn()); // put back after the sign-on
}

TEST_F(SignOnTest, HandleModeWithSeveralDivisionsNeedsOneNamed) {
    FServer.Handle = "HANDLE-42";
    // An entry in Procedures replaces the fake server's own answer. The reply starts with the
    // number of divisions, followed by one line for each.
    FServer.Procedures["JVS DIVISION GET"] = [](const TParsedRequest&) {
        return ReplyLines({"2", kTwoDivisions[0], kTwoDivisions[1]});
    };
    // The empty division fails because handle mode has nobody to ask, while "640" is one of the
    // offered stations and is taken without a question.
    for (const char* division : {"", "640"}) {
        auto broker = MakeBroker();
        broker->SetKernelLogIn(false);
        broker->LogIn().Mode = TLoginMode::lmAppHandle;
        broker->LogIn().LogInHandle = QStringLiteral("HANDLE-42");
        broker->LogIn().Division = QString::fromLatin1(division);
        const QString reason = ConnectReason(*broker);
        if (std::string(division).empty()) {
            EXPECT_EQ(reason, u"No Division Selected");
        } else {
            EXPECT_EQ(reason, u"");
            EXPECT_EQ(broker->User().Division, u"640");
        }
    }
}

TEST_F(SignOnTest, SetupSayingAlreadySignedOnNeedsNoCodes) {
    FServer.SetupLines = {"TESTSERVER", "VOL", "UCI", "", "", "1", "zelvo.example", "1"};
    auto broker = MakeBroker();
    broker->SetKernelLogIn(false);
    broker->SetConnected(true);
    // The setup reply alone settles the sign-on, so the procedure that checks codes is never
    // called.
    EXPECT_EQ(FServer.Peer().CountOf("JVS AV CODE"), 0);
    EXPECT_TRUE(broker->LogIn().IsProductionAccount);
    // Comes from the seventh line of the setup reply.
    EXPECT_EQ(broker->LogIn().DomainName, u"zelvo.example");
}

TEST_F(SignOnTest, ServerMessageBecomesTheReason) {
    FServer.Procedures["JVS AV CODE"] = [](const TParsedRequest&) {
        // The first line would be the user number and is empty, so nobody is signed on. The fourth
        // carries the message, which takes precedence over the broker's own wording although the
        // codes are valid ones.
        return ReplyLines({"", "1", "0", "Your account is locked.", "0", "0"});
    };
    auto broker = MakeBroker();
    broker->SetAccessVerifyCodes(QStringLiteral("PROV1234;PROV1234!!"));
    EXPECT_EQ(ConnectReason(*broker), u"Your account is locked.");
}

TEST_F(SignOnTest, WithoutCodesTheWindowSeamDecides) {
    auto prompts = std::make_shared<TScriptedPrompts>();
    prompts->CancelReason = QStringLiteral("User Cancelled Login Process");
    auto broker = MakeBroker();
    broker->SetSignOnPrompts(prompts);
    EXPECT_EQ(ConnectReason(*broker), u"User Cancelled Login Process");
    EXPECT_EQ(prompts->Windows, 1);
    // The farewell reaches the fake server only while events are processed, so its arrival has to
    // be waited for.
    EXPECT_TRUE(WaitUntil([&] { return FServer.Peer().CountOf("#BYE#") == 1; }));

    // CancelReason is still set, but the window's return value decides: true signs on, whatever
    // text was left in ErrorText.
    prompts->WindowSignsOn = true;
    EXPECT_EQ(ConnectReason(*broker), u"");
    EXPECT_EQ(prompts->Windows, 2);
    EXPECT_EQ(FServer.Peer().CountOf("QKB GET BROKER INFO"), 1);
    EXPECT_GE(FServer.Peer().CountOf("JVS DIVISION GET"), 1);

    // Without any prompts installed there is no window: the sign-on fails at once.
    auto bare = MakeBroker();
    EXPECT_THROW(bare->SetConnected(true), EBrokerError);
}

TEST_F(SignOnTest, TokenFromTheSeamIsValidatedInPiecesOfTwoHundred) {
    // 450 characters make three pieces: 200, 200 and a rest of 50, under the subscripts 0, 1 and
    // 2.
    const std::string token(450, 'T');
    FServer.Procedures["JVS ESSO VALIDATE"] = [](const TParsedRequest&) {
        return ReplyLines({"909", "0", "0", "", "0", "0"});
    };
    auto prompts = std::make_shared<TScriptedPrompts>();
    prompts->Token = QString::fromStdString(token);
    auto broker = MakeBroker();
    broker->SetSignOnPrompts(prompts);
    broker->SetConnected(true);
    EXPECT_EQ(broker->LogIn().DUZ, u"909");
    EXPECT_EQ(prompts->Notices, 1);
    // An accepted token shows the notice but leaves the window unused.
    EXPECT_EQ(prompts->Windows, 0);
    const auto validate = FServer.Peer().RequestsOf("JVS ESSO VALIDATE");
    ASSERT_EQ(validate.size(), 1u);
    const TWireArgument& arg = validate[0].Request.Arguments.at(0);
    EXPECT_EQ(arg.PType, TParamType::global);
    ASSERT_EQ(arg.Entries.size(), 3u);
    EXPECT_EQ(arg.Entries[0].Subscript, "0");
    EXPECT_EQ(arg.Entries[2].Subscript, "2");
    EXPECT_EQ(arg.Entries[2].Value.size(), 50u);
}

TEST_F(SignOnTest, RejectedTokenFallsBackToTheWindow) {
    FServer.Procedures["JVS ESSO VALIDATE"] = [](const TParsedRequest&) {
        // A user number of 0 means that the token was rejected. That is not final: the window is
        // offered next and can still sign on.
        return ReplyLines({"0", "0", "0", "", "0", "0"});
    };
    auto prompts = std::make_shared<TScriptedPrompts>();
    prompts->Token = QStringLiteral("bad token");
    prompts->WindowSignsOn = true;
    auto broker = MakeBroker();
    broker->SetSignOnPrompts(prompts);
    broker->SetConnected(true);
    EXPECT_EQ(prompts->Windows, 1);
    EXPECT_TRUE(broker->Connected());
}

// The user is already accepted when the division is asked for, by token in one case and by window
// in the other. Cancelling there must undo the whole sign-on, down to the socket.
TEST_F(SignOnTest, ACancelledDivisionAfterTokenOrWindowFailsTheSignOn) {
    FServer.Procedures["JVS DIVISION GET"] = [](const TParsedRequest&) {
        return ReplyLines({"2", kTwoDivisions[0], kTwoDivisions[1]});
    };
    FServer.Procedures["JVS ESSO VALIDATE"] = [](const TParsedRequest&) {
        return ReplyLines({"909", "0", "0", "", "0", "0"});
    };
    const struct {
        const char* Name;
        const char* Token;
        int Windows; // after a token the window is not offered again
        int Notices;
    } cases[] = {{"token", "good token", 0, 1}, {"window", "", 1, 0}};
    for (const auto& c : cases) {
        auto prompts = std::make_shared<TScriptedPrompts>();
        prompts->Token = QString::fromLatin1(c.Token);
        prompts->WindowSignsOn = true; // nullopt DivisionPick: the division window is cancelled
        auto broker = MakeBroker();
        broker->SetSignOnPrompts(prompts);
        EXPECT_EQ(ConnectReason(*broker), u"Failed to select Division") << c.Name;
        EXPECT_EQ(prompts->DivisionEntriesSeen.size(), 2) << c.Name;
        EXPECT_EQ(prompts->Windows, c.Windows) << c.Name;
        EXPECT_EQ(prompts->Notices, c.Notices) << c.Name;
        EXPECT_FALSE(broker->Connected()) << c.Name;
        EXPECT_EQ(broker->Socket(), 0) << c.Name;
        // The reason closes the longer report as a line of its own.
        EXPECT_TRUE(broker->TelvarError().endsWith(u"\nFailed to select Division")) << c.Name;
    }
    // Both cases ran against the same server, so this covers the two together: a cancelled choice
    // sends no division.
    EXPECT_EQ(FServer.Peer().CountOf("JVS DIVISION SET"), 0);
}

TEST(SignOnRules, DivisionEntriesAndStations) {
    // Starts at a value that is no index, so the 0 checked below must have been set by the call.
    int preselected = -2;
    const QStringList entries =
        DivisionEntries({QStringLiteral("3"), QStringLiteral("1^BETA^640^0"),
                         QStringLiteral("2^ALPHA CLINIC^612^1"), QStringLiteral("3^AARDVARK^700")},
                        preselected);
    // The count line is left out and the order follows the station, not the name: AARDVARK comes
    // last with 700. Its line lacks the fourth piece and simply counts as not the default.
    EXPECT_EQ(entries, (QStringList{QStringLiteral("(612) ALPHA CLINIC"), QStringLiteral("(640) BETA"),
                                    QStringLiteral("(700) AARDVARK")}));
    // The position after sorting: ALPHA CLINIC is the second division in the reply but the first
    // entry.
    EXPECT_EQ(preselected, 0);
    // The station runs from the first opening parenthesis to the next closing one, or to the end
    // if none follows: "(12" gives "12" and "x (5) (6)" gives "5". Without an opening parenthesis
    // it is empty.
    const std::pair<const char*, const char*> stations[] = {
        {"(612) ALPHA CLINIC", "612"},
        {"(640)", "640"},
        {"no parenthesis", ""},
        {"(12", "12"},
        {"x (5) (6)", "5"},
    };
    for (const auto& [entry, station] : stations) {
        EXPECT_EQ(StationOfDivisionEntry(QString::fromLatin1(entry)), QString::fromLatin1(station)) << entry;
    }
    // Only the prefix is compared, since the rest depends on the account running the tests. Samba
    // uses this prefix for Unix users.
    EXPECT_TRUE(UserSidText().startsWith(u"S-1-22-1-"));
}
