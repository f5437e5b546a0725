// The broker's connection life cycle against a scripted server: connect with sign-on, calls,
// results, contexts through a temporary broker, the connection registry, the keep-alive.
#include "BrokerTestSupport.h"
#include "FakeServer.h"

#include "broker/ConnectionRegistry.h"
#include "broker/SignOn.h"
#include "broker/Telvar.h"
#include "broker/Transport.h"
#include "broker/wire/CountedString.h"
#include "broker/wire/ErrorTable.h"
#include "broker/wire/Scramble.h"

#include <memory>

namespace {

// The two halves must match the user that SetUp registers, access code first and verify code after
// the semicolon. The failed-connect test passes its own string instead.
const QString kCodes = QStringLiteral("PROV1234;PROV1234!!");

// Each test talks to a server of its own, a member of the fixture. Brokers are locals of the test
// body, so they are destroyed before FServer and can still send their goodbye to a listening
// server.
class TelvarTest : public BrokerTest {
protected:
    // "101" comes back as the DUZ after a sign-on, so the first test compares it with what the
    // broker stored. Without this user the default codes would be refused and nearly every test
    // would fail at the connect.
    void SetUp() override { FServer.Users.push_back({"PROV1234", "PROV1234!!", "101", false, {}}); }

    // The broker comes back configured but not connected, so a test can still set parameters,
    // handlers or server replies that must be in place before the sign-on. Ownership goes to the
    // caller, and resetting the pointer is how a test ends a broker at a chosen moment.
    std::unique_ptr<TTelvar> MakeBroker(const QString& codes = kCodes) {
        auto broker = std::make_unique<TTelvar>();
        broker->SetServer(QStringLiteral("127.0.0.1"));
        broker->SetListenerPort(FServer.Port());
        broker->SetAccessVerifyCodes(codes);
        return broker;
    }

    TFakeServer FServer;
};

// Reduces a recorded request to its name, so that a whole exchange can be compared as one list of
// strings.
std::string ProcedureOf(const PeerRequest& r) {
    return r.Request.Procedure;
}

} // namespace

// The sign-on makes calls of its own through the broker, so a call the caller has already prepared
// could be overwritten. The test prepares one first, connects, and then looks at both sides: the
// broker's state and the exact requests the server received.
TEST_F(TelvarTest, ConnectSignsOnCreatesTheEmptyContextAndKeepsTheCallerCallState) {
    auto broker = MakeBroker();
    broker->SetRemoteProcedure(QStringLiteral("PENDING CALL"));
    broker->Param()[0].PType = TParamType::literal;
    broker->Param()[0].Value = QStringLiteral("kept");
    // Connecting is synchronous: when this returns, the handshake, the sign-on and the empty
    // context are done, so the checks below need no waiting.
    broker->SetConnected(true);

    EXPECT_TRUE(broker->Connected());
    EXPECT_GT(broker->Socket(), 0);
    EXPECT_TRUE(broker->KeepAliveActive());
    EXPECT_EQ(broker->User().DUZ, u"101");
    EXPECT_EQ(broker->User().Name, u"PROVIDER,TEST");
    EXPECT_EQ(broker->User().Vpid, u"V123");
    EXPECT_EQ(broker->IPprotocol(), 4);
    EXPECT_EQ(FServer.LastCodes(), "PROV1234;PROV1234!!");
    EXPECT_TRUE(broker->TelvarError().isEmpty());
    // The sign-on put the caller's pending call back.
    EXPECT_EQ(broker->RemoteProcedure(), u"PENDING CALL");
    // An ASSERT rather than an EXPECT, because Param()[0] on the next line needs the argument to
    // exist.
    ASSERT_EQ(broker->Param().Count(), 1);
    EXPECT_EQ(broker->Param()[0].Value, u"kept");

    std::vector<std::string> order;
    for (const auto& r : FServer.Peer().Requests()) {
        order.push_back(ProcedureOf(r));
    }
    // The lists are compared whole, so an added, missing, repeated or reordered request fails the
    // test. A change to the sign-on sequence has to be made here too.
    const std::vector<std::string> expected = {
        "TCPConnect",        "JVS SIGNON SETUP",    "JVS AV CODE",       "JVS DIVISION GET",
        "JVS GET USER INFO", "QKB GET BROKER INFO", "QKB CREATE CONTEXT"};
    EXPECT_EQ(order, expected);
    const auto context = FServer.Peer().RequestsOf("QKB CREATE CONTEXT");
    ASSERT_EQ(context.size(), 1u);
    // The context name travels scrambled, so even the empty name has to be unscrambled before it
    // can be compared.
    EXPECT_EQ(UnscrambleText(context[0].Request.Arguments.at(0).Value), "");
}

// Nothing here connects explicitly. Call has to run the handshake and sign-on first and then send
// the prepared call with its argument intact, which the echoed "hello" proves.
TEST_F(TelvarTest, ACallOnADisconnectedBrokerConnectsFirst) {
    FServer.Procedures["ECHO"] = [](const TParsedRequest& r) {
        // The check for no arguments avoids indexing an empty vector. An argument lost on the way
        // shows up as an empty second line and fails the comparison of Results.
        return ReplyLines({"echo", r.Arguments.empty() ? "" : r.Arguments[0].Value});
    };
    auto broker = MakeBroker();
    broker->SetRemoteProcedure(QStringLiteral("ECHO"));
    broker->Param()[0].PType = TParamType::literal;
    broker->Param()[0].Value = QStringLiteral("hello");
    broker->Call();
    EXPECT_TRUE(broker->Connected());
    EXPECT_EQ(broker->Results(), (QStringList{QStringLiteral("echo"), QStringLiteral("hello")}));
    // One access code request shows that the implicit connect ran the full sign-on, and ran it
    // once.
    EXPECT_EQ(FServer.Peer().CountOf("JVS AV CODE"), 1);
    EXPECT_EQ(broker->Param().Count(), 0); // ClearParameters empties the arguments after the call
}

// With ClearResults off, a second reply is appended to the first. The other call variants hand the
// reply to the caller in different forms: strCall as one text, lstCall in a list the caller
// supplies.
TEST_F(TelvarTest, ResultsAccumulateWithoutClearResultsAndEachCallVariantReadsTheReply) {
    FServer.Procedures["TWO"] = [](const TParsedRequest&) { return ReplyLines({"x", "y"}); };
    auto broker = MakeBroker();
    broker->SetClearResults(false);
    broker->SetRemoteProcedure(QStringLiteral("TWO"));
    broker->Call();
    broker->SetRemoteProcedure(QStringLiteral("TWO"));
    broker->Call();
    // Two calls of two lines each, x and y, leave four lines.
    EXPECT_EQ(broker->Results().size(), 4);

    broker->SetClearResults(true);
    EXPECT_TRUE(broker->Results().isEmpty()); // setting it empties at once
    broker->SetRemoteProcedure(QStringLiteral("TWO"));
    // The lines come back joined by CR LF, with no line end after the last one.
    EXPECT_EQ(broker->strCall(), u"x\r\ny");
    // The list starts with an entry of its own, to show that lstCall replaces the contents and
    // does not append to them.
    QStringList own{QStringLiteral("old")};
    broker->SetRemoteProcedure(QStringLiteral("TWO"));
    broker->lstCall(own);
    EXPECT_EQ(own, (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
    EXPECT_TRUE(broker->Results().isEmpty()); // lstCall leaves Results alone
}

TEST_F(TelvarTest, TimeLimitIsNeverBelowThirty) {
    auto broker = MakeBroker();
    // Pairs of the value set and the value read back. 10, 0 and -5 are raised to 30, while 30
    // itself and 31 pass unchanged, which pins the boundary from both sides.
    const std::pair<int, int> cases[] = {{10, 30}, {300, 300}, {0, 30}, {-5, 30}, {31, 31}, {30, 30}};
    for (const auto& [set, stored] : cases) {
        broker->SetRPCTimeLimit(set);
        EXPECT_EQ(broker->RPCTimeLimit(), stored) << set;
    }
}

// Setting the server compares names, not machines: "localhost" reaches the same computer, yet it
// counts as another server and drops the connection.
TEST_F(TelvarTest, ChangingTheServerDisconnectsButTheSameNameDoesNothing) {
    auto broker = MakeBroker();
    broker->SetConnected(true);
    broker->SetServer(QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(broker->Connected());
    broker->SetServer(QStringLiteral("localhost"));
    EXPECT_FALSE(broker->Connected());
    EXPECT_EQ(broker->Socket(), 0);
    // The goodbye is polled for, because the server may take it in some time after SetServer has
    // returned.
    EXPECT_TRUE(WaitUntil([&] { return FServer.Peer().CountOf("#BYE#") == 1; }));
}

// CreateContext does its call through a second broker on the same socket. The test checks that
// this broker uses its own count width, that it does not close the shared socket when it goes, and
// that the host's settings survive.
TEST_F(TelvarTest, CreateContextGoesThroughATemporaryBrokerWithCountWidthThree) {
    auto broker = MakeBroker();
    broker->SetConnected(true);
    // A width other than 3 on the host makes the difference visible: the context request must
    // still go out with 3, and the host's next call with 4.
    broker->Transport().CountWidth = 4;
    EXPECT_TRUE(broker->CreateContext(QStringLiteral("KDTV ANTICOAGULATION CONTEXT")));
    EXPECT_EQ(broker->CurrentContext(), u"KDTV ANTICOAGULATION CONTEXT");

    const auto contexts = FServer.Peer().RequestsOf("QKB CREATE CONTEXT");
    // The first request is the empty context from the sign-on, so the one made here is at index 1.
    ASSERT_EQ(contexts.size(), 2u);
    const TParsedRequest& made = contexts[1].Request;
    EXPECT_EQ(made.CountWidth, 3);
    const std::string sent = made.Arguments.at(0).Value;
    EXPECT_NE(sent, "KDTV ANTICOAGULATION CONTEXT");
    // Scrambling adds two characters to the text: the 28 characters of this name become 30 on the
    // wire.
    EXPECT_EQ(sent.size(), std::string("KDTV ANTICOAGULATION CONTEXT").size() + 2);
    EXPECT_EQ(UnscrambleText(sent), "KDTV ANTICOAGULATION CONTEXT");
    EXPECT_EQ(contexts[1].Connection, 1); // the same connection, no second handshake

    // The temporary broker left the socket open for this one.
    EXPECT_TRUE(broker->Connected());
    // The temporary broker has left the registry again, so the host is counted alone on its
    // socket.
    EXPECT_EQ(ConnectionRegistry::BrokersOnSocket(broker->Socket()), 1);
    EXPECT_EQ(FServer.Peer().CountOf("#BYE#"), 0);
    broker->SetRemoteProcedure(QStringLiteral("AFTER"));
    broker->Call();
    // The host's own width of 4 is still in force after the context call.
    EXPECT_EQ(FServer.Peer().RequestsOf("AFTER").at(0).Request.CountWidth, 4);
}

// A refused context is an ordinary answer, false, and keeps the connection. Any other server error
// is raised as EBrokerError. In both cases the current context ends up empty, even though a valid
// one was in place before.
TEST_F(TelvarTest, CreateContextWithoutAccessAnswersFalseOtherErrorsRaise) {
    auto broker = MakeBroker();
    broker->SetConnected(true);
    ASSERT_TRUE(broker->CreateContext(QStringLiteral("KDTV ANTICOAGULATION CONTEXT")));
    EXPECT_FALSE(broker->CreateContext(QStringLiteral("SOME OTHER CONTEXT")));
    EXPECT_TRUE(broker->CurrentContext().isEmpty());
    EXPECT_TRUE(broker->Connected());

    // From here on this handler answers every context request, so a name that was accepted above
    // now fails with an error that has nothing to do with access.
    FServer.Procedures["QKB CREATE CONTEXT"] = [](const TParsedRequest&) {
        return ReplyError("database offline");
    };
    EXPECT_THROW(broker->CreateContext(QStringLiteral("KDTV ANTICOAGULATION CONTEXT")), EBrokerError);
    EXPECT_TRUE(broker->CurrentContext().isEmpty());
}

// The failure happens inside the temporary broker, but the socket belongs to both. The host must
// notice, forget the socket and leave the registry, or it would go on using a dead descriptor.
TEST_F(TelvarTest, AConnectionLostUnderTheTemporaryBrokerIsLostForItsHost) {
    auto broker = MakeBroker();
    broker->SetConnected(true);
    FServer.Procedures["QKB CREATE CONTEXT"] = [](const TParsedRequest&) {
        // Two empty segments and then a close, with no data and no end mark. The length 2 is given
        // because a string built from the bare literal would stop at the first zero byte.
        PeerAction cut{std::string("\0\0", 2)};
        cut.CloseAfter = true;
        return cut;
    };
    try {
        broker->CreateContext(QStringLiteral("KDTV ANTICOAGULATION CONTEXT"));
        FAIL() << "a cut reply created the context";
    } catch (const EBrokerError& error) {
        EXPECT_EQ(error.Action, "connection lost");
    }
    EXPECT_FALSE(broker->Connected());
    EXPECT_EQ(broker->Socket(), 0);
    // The registry is gone, so neither the host nor the temporary broker left an entry behind.
    EXPECT_FALSE(ConnectionRegistry::Exists());
}

// The goodbye belongs to the socket, not to the broker object. A broker that shares its socket
// goes quietly; the last one on a socket says goodbye, and the registry's counts decide which case
// it is.
TEST_F(TelvarTest, GoodbyeOnlyFromTheLastBrokerOnASocket) {
    auto first = MakeBroker();
    auto second = MakeBroker();
    first->SetConnected(true);
    second->SetConnected(true);
    // Two separate sockets are the precondition for the two goodbyes expected below.
    ASSERT_NE(first->Socket(), second->Socket());
    EXPECT_EQ(ConnectionRegistry::BrokersOnServer(QStringLiteral("127.0.0.1"), FServer.Port()), 2);

    first->CreateContext(QStringLiteral("KDTV ANTICOAGULATION CONTEXT")); // a temporary broker came and went
    EXPECT_EQ(FServer.Peer().CountOf("#BYE#"), 0);
    // Destroying the broker disconnects it. It was the last on its socket, so the first goodbye
    // arrives now, while the second broker stays connected and usable.
    first.reset();
    EXPECT_TRUE(WaitUntil([&] { return FServer.Peer().CountOf("#BYE#") == 1; }));
    EXPECT_EQ(ConnectionRegistry::BrokersOnServer(QStringLiteral("127.0.0.1"), FServer.Port()), 1);

    second->SetRemoteProcedure(QStringLiteral("STILL THERE"));
    EXPECT_NO_THROW(second->Call());
    second.reset();
    EXPECT_TRUE(WaitUntil([&] { return FServer.Peer().CountOf("#BYE#") == 2; }));
    EXPECT_FALSE(ConnectionRegistry::Exists()); // freed when empty
}

// The pulse is a call through the same broker, so it has to borrow the procedure name, version,
// flags and arguments. All of them are set to recognisable values first, with one literal and one
// list argument, and must be back afterwards.
TEST_F(TelvarTest, KeepAliveRestoresThePendingCall) {
    auto broker = MakeBroker();
    broker->SetConnected(true);
    broker->SetRemoteProcedure(QStringLiteral("NEXT CALL"));
    broker->SetRpcVersion(QStringLiteral("2"));
    // The flag is off here so that the test can tell whether the pulse, which sends no arguments,
    // put it back to the caller's value.
    broker->SetClearParameters(false);
    broker->Param()[0].PType = TParamType::literal;
    broker->Param()[0].Value = QStringLiteral("abc");
    broker->Param()[1].PType = TParamType::list;
    broker->Param()[1].Mult[QStringLiteral("1")] = QStringLiteral("one");

    broker->KeepAlive();

    const auto pulses = FServer.Peer().RequestsOf("QKB IM HERE");
    ASSERT_EQ(pulses.size(), 1u);
    // The pulse goes out with its own version, not the "2" the caller has set for the pending
    // call.
    EXPECT_EQ(pulses[0].Request.RpcVersion, "1.106");
    EXPECT_TRUE(pulses[0].Request.Arguments.empty());
    EXPECT_EQ(broker->RemoteProcedure(), u"NEXT CALL");
    EXPECT_EQ(broker->RpcVersion(), u"2");
    EXPECT_FALSE(broker->ClearParameters());
    ASSERT_EQ(broker->Param().Count(), 2);
    EXPECT_EQ(broker->Param()[0].Value, u"abc");
    EXPECT_EQ(broker->Param()[1].Mult.Get(QStringLiteral("1")), u"one");

    // Sending the pending call shows that the restored state also works on the wire: version 2 and
    // both arguments arrive.
    broker->Call();
    const auto next = FServer.Peer().RequestsOf("NEXT CALL");
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].Request.RpcVersion, "2");
    EXPECT_EQ(next[0].Request.Arguments.size(), 2u);
}

TEST_F(TelvarTest, KeepAliveTimerTicksOnTheEventLoop) {
    auto broker = MakeBroker();
    broker->SetConnected(true);
    broker->SetRemoteProcedure(QStringLiteral("WAITING"));
    broker->SetKeepAliveInterval(20);
    // Waiting for three pulses shows that the timer repeats and that a new interval takes effect
    // on a connection whose keep-alive is already running.
    EXPECT_TRUE(WaitUntil([&] { return FServer.Peer().CountOf("QKB IM HERE") >= 3; }));
    EXPECT_EQ(broker->RemoteProcedure(), u"WAITING");
    EXPECT_TRUE(broker->KeepAliveActive());
}

// Without a handler, a failed pulse raises like any other call. With OnPulseError assigned, the
// text goes to the handler and nothing is raised.
TEST_F(TelvarTest, KeepAliveErrorsGoToOnPulseErrorOrAreRaised) {
    FServer.Procedures["QKB IM HERE"] = [](const TParsedRequest&) { return ReplyError("pulse refused"); };
    auto broker = MakeBroker();
    broker->SetConnected(true);
    EXPECT_THROW(broker->KeepAlive(), EBrokerError);

    QString reported;
    broker->OnPulseError = [&](TTelvar&, const QString& text) { reported = text; };
    broker->SetRemoteProcedure(QStringLiteral("PENDING"));
    EXPECT_NO_THROW(broker->KeepAlive());
    EXPECT_TRUE(reported.contains(u"pulse refused"));
    // The pending call must come back on the failure path as well, not just after a pulse that
    // succeeded.
    EXPECT_EQ(broker->RemoteProcedure(), u"PENDING");
}

TEST_F(TelvarTest, KeepAliveIntervalFollowsTheBrokerInformation) {
    // Values from 15 up give 450 for each unit: 15 gives 6750, 180 gives 81000, 300 gives 135000.
    // A smaller, negative, empty or non-numeric value falls back to 81000, the same as for 180,
    // which is why 14 gives a longer interval than 15.
    const std::pair<const char*, int> cases[] = {
        {"14", 81000}, {"15", 6750},   {"180", 81000}, {"300", 135000},
        {"", 81000},   {"abc", 81000}, {"-4", 81000},
    };
    for (const auto& [line, interval] : cases) {
        EXPECT_EQ(KeepAliveIntervalFor(QString::fromLatin1(line)), interval) << line;
    }
    // This must be set before connecting, because the broker asks for its information during the
    // sign-on.
    FServer.BrokerInfo = "300";
    auto broker = MakeBroker();
    broker->SetConnected(true);
    EXPECT_EQ(broker->KeepAliveInterval(), 135000);
}

// The handshake succeeds and the sign-on fails, so the broker must undo a half-made connection.
// The server's reason is added to the error text, but the codes the user typed must not appear in
// it.
TEST_F(TelvarTest, AFailedConnectLeavesNoSocketAndTheReasonOnASecondLine) {
    auto broker = MakeBroker(QStringLiteral("PROV1234;WRONG!!"));
    try {
        broker->SetConnected(true);
        FAIL() << "wrong codes connected";
    } catch (const EBrokerError& error) {
        EXPECT_EQ(error.Code, kCodeSignOnNotCompleted);
        EXPECT_EQ(error.Action, "");
        EXPECT_EQ(std::string(error.what()).find("WRONG"), std::string::npos);
    }
    EXPECT_FALSE(broker->Connected());
    EXPECT_EQ(broker->Socket(), 0);
    // The action is empty, so nothing follows "Function was: ". The reason follows a single line
    // feed, while the other lines are separated by CR LF.
    EXPECT_EQ(broker->TelvarError(),
              QStringLiteral("Error encountered.\r\nFunction was: \r\nError was: Sign-on was "
                             "not completed.\nInvalid Access/Verify Codes"));
    EXPECT_FALSE(broker->TelvarError().contains(u"WRONG"));
    EXPECT_FALSE(broker->KeepAliveActive());
    // The server had accepted the connection before it refused the codes, so the socket is still
    // closed with a goodbye.
    EXPECT_TRUE(WaitUntil([&] { return FServer.Peer().CountOf("#BYE#") == 1; }));
    EXPECT_FALSE(ConnectionRegistry::Exists());
}

// A reply that breaks off costs the connection and stops the keep-alive, but leaves the broker
// usable: the next call runs a new handshake and sign-on by itself.
TEST_F(TelvarTest, ALostConnectionDisconnectsAndTheNextCallConnectsAgain) {
    bool cut = true;
    FServer.Procedures["FRAGILE"] = [&](const TParsedRequest&) {
        PeerAction a = ReplyData("partial");
        if (cut) {
            // Four bytes are too few to reach the end mark, so the broker is still reading when
            // the server closes.
            a.Bytes.resize(4);
            a.CloseAfter = true;
            // Just the first request is cut, so the same procedure answers in full after the
            // reconnect.
            cut = false;
        }
        return a;
    };
    auto broker = MakeBroker();
    broker->SetRemoteProcedure(QStringLiteral("FRAGILE"));
    try {
        broker->Call();
        FAIL() << "a cut reply did not fail";
    } catch (const EBrokerError& error) {
        EXPECT_EQ(error.Action, "connection lost");
    }
    EXPECT_FALSE(broker->Connected());
    EXPECT_FALSE(broker->KeepAliveActive());
    // Nineteen characters cover "Error encountered." and the carriage return after it, enough to
    // recognise the standard error text without fixing the rest.
    EXPECT_EQ(broker->TelvarError().left(19), u"Error encountered.\r");

    broker->SetRemoteProcedure(QStringLiteral("FRAGILE"));
    broker->Call();
    EXPECT_TRUE(broker->Connected());
    EXPECT_EQ(broker->Results(), QStringList{QStringLiteral("partial")});
    EXPECT_EQ(FServer.Peer().CountOf("TCPConnect"), 2);
    EXPECT_EQ(FServer.Peer().CountOf("JVS AV CODE"), 2);
}

// A reply can carry data and a security text together. By default the text is raised as it stands,
// without the usual "Error encountered." frame and with code 0. In quiet mode the same reply
// returns its data and leaves the text in TelvarError.
TEST_F(TelvarTest, ASecuritySegmentIsAnErrorThatStillReturnsTheReply) {
    FServer.Procedures["GUARDED"] = [](const TParsedRequest&) {
        return ReplyData("data", "not allowed here");
    };
    auto broker = MakeBroker();
    broker->SetRemoteProcedure(QStringLiteral("GUARDED"));
    try {
        broker->strCall();
        FAIL() << "a security segment was ignored";
    } catch (const EBrokerError& error) {
        EXPECT_STREQ(error.what(), "not allowed here");
        EXPECT_EQ(error.Action, "Error Returned");
        EXPECT_EQ(error.Code, 0);
    }
    // The complaint concerns one call, so the connection stays up.
    EXPECT_TRUE(broker->Connected());
    broker->SetShowErrorMsgs(TShowErrorMsgs::semQuiet);
    broker->SetRemoteProcedure(QStringLiteral("GUARDED"));
    EXPECT_EQ(broker->strCall(), u"data");
    EXPECT_EQ(broker->TelvarError(), u"not allowed here");
}

// With OnTelvarFailure assigned, a failed call reports to the handler and returns an empty text.
// OnRPCCall fires for failed and successful calls alike.
TEST_F(TelvarTest, FailureAndCallEventsFire) {
    FServer.Procedures["FAILS"] = [](const TParsedRequest&) { return ReplyError("it broke"); };
    FServer.Procedures["WORKS"] = [](const TParsedRequest&) { return ReplyLines({"fine"}); };
    auto broker = MakeBroker();
    int failures = 0;
    QStringList seen;
    broker->OnTelvarFailure = [&](TTelvar&) { ++failures; };
    broker->OnRPCCall = [&](TTelvar& b) { seen.append(b.OnCallResultStr()); };
    broker->SetConnected(true);
    ASSERT_TRUE(broker->CreateContext(QStringLiteral("KDTV ANTICOAGULATION CONTEXT")));
    // Drops whatever the handler recorded during the connect and the context call, so that the two
    // calls below are judged alone.
    seen.clear();

    broker->SetRemoteProcedure(QStringLiteral("FAILS"));
    EXPECT_EQ(broker->strCall(), u""); // no raise with OnTelvarFailure assigned
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(broker->TelvarError().contains(u"it broke"));
    broker->SetRemoteProcedure(QStringLiteral("WORKS"));
    EXPECT_EQ(broker->strCall(), u"fine");
    // A successful call clears the error text of the one before.
    EXPECT_TRUE(broker->TelvarError().isEmpty());
    EXPECT_EQ(seen, (QStringList{QString(), QStringLiteral("fine")}));
    // After the failure the current context was created again.
    EXPECT_EQ(FServer.Peer().CountOf("QKB CREATE CONTEXT"), 3);
}

// The length of a value is written in a fixed number of digits. 1000 needs four and the default
// width is 3, so packing fails before a byte goes out. That is an EPackError, and the connection
// and keep-alive carry on untouched.
TEST_F(TelvarTest, ATooLongValueIsRefusedBeforeSendingAndAWiderCountSendsIt) {
    FServer.Procedures["LONG"] = [](const TParsedRequest& r) {
        return ReplyLines({std::to_string(r.Arguments.at(0).Value.size())});
    };
    auto broker = MakeBroker();
    broker->SetConnected(true);
    broker->SetRemoteProcedure(QStringLiteral("LONG"));
    broker->Param()[0].PType = TParamType::literal;
    broker->Param()[0].Value = QString(1000, u'x');
    try {
        broker->Call();
        FAIL() << "a 1000-character literal went out with count width 3";
    } catch (const EPackError& error) {
        EXPECT_STREQ(error.what(),
                     "In generation of message to server, call to LPack where Length of string of 4 "
                     "chars exceeds number of chars for output length (3)");
    }
    EXPECT_TRUE(broker->Connected());
    EXPECT_TRUE(broker->KeepAliveActive());
    EXPECT_EQ(FServer.Peer().CountOf("LONG"), 0);

    broker->Transport().CountWidth = 4;
    // The name and argument are not set again: the failed attempt left the pending call in place,
    // and with four digits it fits.
    broker->Call();
    EXPECT_EQ(broker->Results(), QStringList{QStringLiteral("1000")});
}

TEST_F(TelvarTest, EmptyListValuesGoOutAsByteOneAndStayInTheList) {
    auto broker = MakeBroker();
    broker->SetConnected(true);
    // Keeps the arguments after the call, since the test looks at what the call did to the list.
    broker->SetClearParameters(false);
    broker->SetRemoteProcedure(QStringLiteral("LIST"));
    TParamRecord& list = broker->Param()[0];
    list.PType = TParamType::list;
    list.Mult[QStringLiteral("1")] = QStringLiteral("a");
    list.Mult[QStringLiteral("2")] = QString();
    broker->Call();
    // The replacement is written back to the caller's own list, so code that reads the entry after
    // a call finds character 1 there, not an empty string.
    EXPECT_EQ(broker->Param()[0].Mult.Get(QStringLiteral("2")), QString(QChar(1)));
    const auto sent = FServer.Peer().RequestsOf("LIST");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Request.Arguments.at(0).Entries.at(1).Value, "\x01");
}
