// The call layer against a broker peer on the loopback interface: connect from the command line,
// logged calls, server errors, a dropped connection and the context checks.
#include "RemoteCall.h"
#include "CallLayerUser.h"
#include "CallLog.h"
#include "base/Clock.h"
#include "gui/GuiHarness.h"

#include "broker/SharedBroker.h"
#include "broker/Telvar.h"
#include "broker/wire/BrokerError.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QSettings>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString kContext = QString::fromLatin1(kPeerContext);

// A port on the loopback interface that nobody listens on.
int ClosedPort() {
    // The port stays zero in the zeroed address, so bind takes a free one and getsockname reads
    // back which. Without a listen call, and with the socket closed again, a connection to it is
    // refused.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(s);
    return ntohs(address.sin_port);
}

// The shared broker, the clock, the termination handler and the server chooser outlive a single
// test, so SetUp puts them in a known state and TearDown undoes it. Each test has its own peer and
// its own settings folder.
class RemoteCallTest : public ::testing::Test {
protected:
    void SetUp() override {
        AddCallLayerUser(FPeer);
        EnsureGuiApplication();
        ResetRemoteCallLayer();
        // Counting takes the place of ending the program, so a lost connection can be tested
        // without stopping the test process. The handler found here is kept for TearDown.
        FPreviousTermination = SetTerminationHandler([this] { ++FTerminations; });
        // The log prints the time of the call, so a fixed clock makes that text predictable.
        PinClock(QDateTime(QDate(2026, 3, 7), QTime(14, 2, 3, 40)));
    }
    void TearDown() override {
        UnpinClock();
        // The layer is reset while the counting handler is still installed; the earlier handler
        // comes back after that.
        ResetRemoteCallLayer();
        SetTerminationHandler(std::move(FPreviousTermination));
        SetServerChooser({});
    }

    // Signs on silently with the peer's codes and creates the context.
    bool Connect(const QString& codes = QString::fromLatin1(kPeerAccess) + u';' +
                                        QString::fromLatin1(kPeerVerify)) {
        // The codes go to the broker first, because the connect call below signs on before it
        // returns.
        EnsureSharedBroker(qApp).SetAccessVerifyCodes(codes);
        return ConnectFromCommandLine(kContext, {u"S=127.0.0.1"_s, u"P="_s + QString::number(FPeer.Port())});
    }

    // Counts all requests of that name the peer has seen, those of the sign-on included. Tests
    // that need the effect of one step compare the counts before and after it.
    int CallsTo(const std::string& procedure) const {
        int n = 0;
        for (const TParsedRequest& r : FPeer.Calls())
            n += r.Procedure == procedure;
        return n;
    }

    // Members are destroyed in reverse order, so the settings folder, declared first, outlives the
    // peer.
    TTempSettingsScope FSettings;
    TFakeServer FPeer;
    int FTerminations = 0;
    TTerminationHandler FPreviousTermination;
};

} // namespace

TEST_F(RemoteCallTest, ConnectsAndLogsEachCall) {
    ASSERT_TRUE(Connect());
    EXPECT_EQ(MainContext(), kContext);
    EXPECT_EQ(CurrentContext(), kContext);
    EXPECT_EQ(SharedBroker()->RPCTimeLimit(), 300);

    // The reply starts with the number of arguments and then repeats each value, which shows
    // exactly what was sent.
    FPeer.On("KDTV TEST ECHO", [](const TParsedRequest& r) {
        std::vector<std::string> lines{std::to_string(r.Arguments.size())};
        for (const TWireArgument& a : r.Arguments)
            lines.push_back(a.Value);
        return ReplyLines(lines);
    });
    CallRemote(u"KDTV TEST ECHO"_s, {TCallArg(u"7^2"_s), TCallArg(2.5), TCallArg(true)});
    // Three arguments give the leading 3. The number 2.5 travels as the text 2.5, and true as 1.
    EXPECT_EQ(SharedBroker()->Results(), (QStringList{u"3"_s, u"7^2"_s, u"2.5"_s, u"1"_s}));

    // Signing on and creating the context also called the server, but only the application's call
    // has an entry.
    ASSERT_EQ(CallLogCount(), 1);
    QStringList entry;
    LoadCallLogEntry(entry, 0);
    // Name, time text, blank, heading, three parameters, blank, heading and four result lines make
    // 13.
    ASSERT_EQ(entry.size(), 13);
    EXPECT_EQ(entry[0], u"KDTV TEST ECHO"_s);
    // The pinned 14:02:03 with 40 milliseconds is written as 02:02:03.40 p. The run time is
    // compared only up to the minutes, leaving its seconds open.
    EXPECT_TRUE(entry[1].startsWith(u"Ran at:02:02:03.40 p\r\nRun time:00:00:"_s)) << entry[1].toStdString();
    EXPECT_EQ(
        entry.mid(2, 5),
        (QStringList{u" "_s, u"Params ------------------------------------------------------------------"_s,
                     u"literal\t7^2"_s, u"literal\t2.5"_s, u"literal\t1"_s}));
    EXPECT_EQ(
        entry.mid(7),
        (QStringList{u" "_s, u"Results -----------------------------------------------------------------"_s,
                     u"3"_s, u"7^2"_s, u"2.5"_s, u"1"_s}));

    // An empty argument list sends no parameters; a call without lines gives empty text.
    EXPECT_EQ(CallRemoteLine(u"KDTV TEST ECHO"_s), u"0"_s);
    FPeer.On("KDTV TEST NOTHING", std::vector<std::string>{});
    EXPECT_EQ(CallRemoteLine(u"KDTV TEST NOTHING"_s), QString());
    // The empty reply is logged as well: one call above and two here make three.
    EXPECT_EQ(CallLogCount(), 3);
}

TEST_F(RemoteCallTest, ServerErrorReachesTheCallerUnlogged) {
    ASSERT_TRUE(Connect());
    FPeer.On("KDTV TEST FAIL", [](const TParsedRequest&) { return ReplyError("No such patient"); });
    // Without a clean start, the same check after the failure would not show that the call put the
    // cursor back.
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    try {
        // The failure line below is reached only if the call returns normally; otherwise control
        // goes straight to the handler.
        CallRemote(u"KDTV TEST FAIL"_s, {TCallArg(1)});
        ADD_FAILURE() << "the server's error was not raised";
    } catch (const EBrokerError& e) {
        EXPECT_EQ(e.Code, 20002);
        EXPECT_NE(std::string(e.what()).find("No such patient"), std::string::npos) << e.what();
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr); // the cursor before the call is back
    // A server error costs only this call: no entry is written, the connection stays open and the
    // program goes on.
    EXPECT_EQ(CallLogCount(), 0);
    EXPECT_TRUE(SharedBroker()->Connected());
    EXPECT_EQ(FTerminations, 0);
}

TEST_F(RemoteCallTest, LostConnectionIsShownLoggedAndEndsTheProgram) {
    ASSERT_TRUE(Connect());
    // The peer hangs up in the middle of the call instead of answering.
    FPeer.On("KDTV TEST DROP", [](const TParsedRequest&) { return PeerAction{"", true}; });
    {
        TScriptedMessageBoxes script;
        script.Expect(u"Server Error"_s, mbOK, u"Application must shutdown due to lost Zelvo Connection."_s);
        // Unlike a server error, a lost connection does not reach the caller as an exception. It
        // is told through the message box and the termination handler.
        EXPECT_NO_THROW(CallRemote(u"KDTV TEST DROP"_s, {TCallArg(u"x"_s)}));
    }
    EXPECT_EQ(FTerminations, 1);
    EXPECT_FALSE(SharedBroker()->Connected());
    ASSERT_EQ(CallLogCount(), 1);
    QStringList entry;
    LoadCallLogEntry(entry, 0);
    EXPECT_EQ(entry.front(), u"KDTV TEST DROP"_s);
    // The entry breaks off at the results heading: the call was logged, but no reply came.
    EXPECT_EQ(entry.back(), u"Results -----------------------------------------------------------------"_s);

    // From now on nothing is sent: no results, no entry, no failure.
    const int signOns = CallsTo("JVS AV CODE");
    // The planted line shows that a call which is not sent still clears the results, so no caller
    // can take old lines for its answer.
    SharedBroker()->Results() = QStringList{u"stale"_s};
    EXPECT_NO_THROW(CallRemote(u"KDTV TEST ECHO"_s));
    EXPECT_TRUE(SharedBroker()->Results().isEmpty());
    EXPECT_EQ(CallLogCount(), 1);
    // An unchanged count means that the layer did not quietly sign on again.
    EXPECT_EQ(CallsTo("JVS AV CODE"), signOns);
}

TEST_F(RemoteCallTest, ConnectionLostByTheKeepAliveEndsTheProgramAtTheNextCall) {
    ASSERT_TRUE(Connect());
    FPeer.On("QKB IM HERE", [](const TParsedRequest&) { return PeerAction{"", true}; });
    FPeer.On("KDTV TEST ECHO", std::vector<std::string>{"ok"});
    // The keep-alive goes to the broker directly and not through the call layer, so its error is
    // thrown here, and the program is told nothing until the next call.
    EXPECT_THROW(SharedBroker()->KeepAlive(), EBrokerError);
    ASSERT_FALSE(SharedBroker()->Connected());

    // The next call cannot reach the server: it says so instead of passing for done.
    {
        TScriptedMessageBoxes script;
        script.Expect(u"Server Error"_s, mbOK, u"Application must shutdown due to lost Zelvo Connection."_s);
        EXPECT_NO_THROW(CallRemote(u"KDTV TEST ECHO"_s));
        EXPECT_EQ(script.Shown().size(), 1);
    }
    EXPECT_EQ(FTerminations, 1);
    EXPECT_TRUE(SharedBroker()->Results().isEmpty());
    // There is no entry, in contrast to a connection that breaks during the call: this request was
    // never sent.
    EXPECT_EQ(CallLogCount(), 0);

    // Told once: what the closing window still calls goes quietly.
    {
        TScriptedMessageBoxes script;
        // No box is expected in this script, and the check below confirms that none was shown.
        EXPECT_EQ(CallRemoteLine(u"KDTV TEST ECHO"_s), QString());
        EXPECT_TRUE(script.Shown().isEmpty());
    }
    EXPECT_EQ(FTerminations, 1);
    EXPECT_EQ(CallsTo("KDTV TEST ECHO"), 0);
}

// Without a connection, calls return quietly with empty results and leave no entry. An empty
// procedure name is the exception: it throws even then.
TEST_F(RemoteCallTest, CallBeforeAnyConnectionSendsNothing) {
    EXPECT_NO_THROW(CallRemote(u"KDTV TEST ECHO"_s, {TCallArg(1)}));
    EXPECT_EQ(CallRemoteLine(u"KDTV TEST ECHO"_s), QString());
    EXPECT_EQ(CallLogCount(), 0);
    EXPECT_TRUE(FPeer.Calls().empty());
    EXPECT_THROW(CallRemote(QString()), ERemoteCallError);
}

TEST_F(RemoteCallTest, MainContextIsRecreatedBeforeACall) {
    ASSERT_TRUE(Connect());
    // The peer's usual answer grants only its own context, so it is replaced before another one is
    // asked for.
    FPeer.On("QKB CREATE CONTEXT", std::vector<std::string>{"1"}); // grants any context now
    FPeer.On("KDTV TEST ECHO", std::vector<std::string>{"ok"});
    // This changes the current context only. The main one stays as it was, and the next call goes
    // back to it.
    ASSERT_TRUE(SetAppContext(u"OTHER CONTEXT"_s));
    EXPECT_EQ(MainContext(), kContext);
    EXPECT_EQ(CurrentContext(), u"OTHER CONTEXT"_s);
    const int creates = CallsTo("QKB CREATE CONTEXT");
    CallRemote(u"KDTV TEST ECHO"_s);
    // Exactly one more request: the main context is created again once, just before the call.
    EXPECT_EQ(CallsTo("QKB CREATE CONTEXT"), creates + 1);
    EXPECT_EQ(CurrentContext(), kContext);

    // When the main context cannot be had, the call still goes ahead and its entry says so.
    ASSERT_TRUE(SetAppContext(u"OTHER CONTEXT"_s));
    FPeer.On("QKB CREATE CONTEXT", std::vector<std::string>{"0"});
    CallRemote(u"KDTV TEST ECHO"_s);
    EXPECT_EQ(CurrentContext(), QString());
    QStringList entry;
    LoadCallLogEntry(entry, CallLogCount() - 1);
    // In an ordinary entry this place holds a single blank. Here it names the current context,
    // which is empty after the refusal.
    EXPECT_EQ(entry[2], u"Context: "_s);
    EXPECT_EQ(SharedBroker()->Results(), QStringList{u"ok"_s});
}

TEST_F(RemoteCallTest, StartUpFailures) {
    // Wrong codes: the sign-on is not completed, which is not shown again.
    {
        TScriptedMessageBoxes script;
        // The script expects no box, so a sign-on refused for wrong codes has to end in a plain
        // false.
        EXPECT_FALSE(Connect(u"WRONG;CODES"_s));
    }
    ResetRemoteCallLayer();
    // A context the user may not have: false, without a message.
    {
        TScriptedMessageBoxes script;
        EnsureSharedBroker(qApp).SetAccessVerifyCodes(QString::fromLatin1(kPeerAccess) + u';' +
                                                      QString::fromLatin1(kPeerVerify));
        EXPECT_FALSE(ConnectFromCommandLine(u"NOT GRANTED"_s,
                                            {u"S=127.0.0.1"_s, u"P="_s + QString::number(FPeer.Port())}));
        // A refused context must not be kept as the main one, or later calls would try to restore
        // it.
        EXPECT_EQ(MainContext(), QString());
    }
    ResetRemoteCallLayer();
    // Nobody listening: the broker's message is shown with caption "Error".
    {
        TScriptedMessageBoxes script;
        // No codes are set for this case, since the connection fails before a sign-on could use
        // them.
        script.Expect(u"Error"_s, mbOK, u"Error encountered."_s);
        EXPECT_FALSE(
            ConnectFromCommandLine(kContext, {u"S=127.0.0.1"_s, u"P="_s + QString::number(ClosedPort())}));
        ASSERT_EQ(script.Shown().size(), 1);
        EXPECT_EQ(script.Shown()[0].Flags, 16);
    }
}

TEST_F(RemoteCallTest, ServerChoiceRunsWhenServerOrPortIsMissing) {
    int asked = 0;
    // The chooser hands back its choice through the two references. A result of 1 accepts it, and
    // the 2 used further down cancels.
    SetServerChooser([&](QString& server, QString& port) {
        ++asked;
        server = u"127.0.0.1"_s;
        port = QString::number(FPeer.Port());
        return 1;
    });
    EnsureSharedBroker(qApp).SetAccessVerifyCodes(QString::fromLatin1(kPeerAccess) + u';' +
                                                  QString::fromLatin1(kPeerVerify));
    // The port is missing, so the chooser is asked although a server was given, and its answer
    // replaces that server too.
    EXPECT_TRUE(ConnectFromCommandLine(kContext, {u"S=elsewhere"_s}));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(SharedBroker()->ListenerPort(), FPeer.Port());

    // Cancelled: false at once, nothing connected.
    ResetRemoteCallLayer();
    SetServerChooser([&](QString&, QString&) { return 2; });
    // The peer's requests from the first half are still recorded, so the check is that their
    // number does not grow.
    const std::size_t requests = FPeer.Calls().size();
    EXPECT_FALSE(ConnectFromCommandLine(kContext, {u"P=9200"_s}));
    EXPECT_EQ(FPeer.Calls().size(), requests);
}

TEST_F(RemoteCallTest, DefaultServerChoiceAsksWhenSeveralServersAreKnown) {
    {
        // The block ends before the connect call, so the destructor has written the entries by the
        // time the list is read. With two entries there is something to ask.
        QSettings machine(QSettings::SystemScope, u"Zelvo"_s);
        machine.setValue(u"Broker/Servers/srv1,9300"_s, QString());
        machine.setValue(u"Broker/Servers/srv2,9400"_s, QString());
    }
    // Set up beforehand, because the connect call blocks in the dialog until the driver rejects
    // it.
    auto driver = DriveNextModal<QDialog>(u"frmRpcConf"_s, [](QDialog* dialog) { dialog->reject(); });
    const std::size_t requests = FPeer.Calls().size();
    EXPECT_FALSE(ConnectFromCommandLine(kContext, {u"S=127.0.0.1"_s}));
    EXPECT_TRUE(driver->Done());
    EXPECT_EQ(FPeer.Calls().size(), requests);
    EXPECT_EQ(SharedBroker(), nullptr); // cancelled before any broker was needed
}

TEST_F(RemoteCallTest, StoredServerListWithoutAWindow) {
    QString server, port;
    // With an empty list the default name and port are filled in, and the result is 1 as for an
    // accepted choice.
    EXPECT_EQ(ChooseStoredServer(server, port), 1);
    EXPECT_EQ(server, u"BROKERSERVER"_s);
    EXPECT_EQ(port, u"9200"_s);
    {
        QSettings machine(QSettings::SystemScope, u"Zelvo"_s);
        machine.setValue(u"Broker/Servers/srv1,9300"_s, u"tunneluser"_s);
    }
    // A single entry is taken without asking. Its key, srv1,9300, is split at the comma, and both
    // values left by the first call are overwritten.
    EXPECT_EQ(ChooseStoredServer(server, port), 1);
    EXPECT_EQ(server, u"srv1"_s);
    EXPECT_EQ(port, u"9300"_s);
}

TEST_F(RemoteCallTest, DebugAndShowCallsSwitchesReachTheBrokerAndTheLayer) {
    EnsureSharedBroker(qApp).SetAccessVerifyCodes(QString::fromLatin1(kPeerAccess) + u';' +
                                                  QString::fromLatin1(kPeerVerify));
    EXPECT_FALSE(ShowCalls());
    // The switches stand among the server arguments, and the port is given as port= here instead
    // of the P= used elsewhere.
    ASSERT_TRUE(ConnectFromCommandLine(
        kContext, {u"showrpcs"_s, u"Debug"_s, u"S=127.0.0.1"_s, u"port="_s + QString::number(FPeer.Port())}));
    EXPECT_TRUE(SharedBroker()->DebugMode());
    EXPECT_TRUE(ShowCalls());
}

TEST_F(RemoteCallTest, ShowCallsNotifiesAroundEachLoggedCall) {
    ASSERT_TRUE(Connect());
    FPeer.On("KDTV TEST ECHO", std::vector<std::string>{"ok"});
    QStringList heard;
    SetCallNotifier([&](const QString& text) { heard.append(text); });
    CallRemote(u"KDTV TEST ECHO"_s);
    EXPECT_TRUE(heard.isEmpty());
    SetShowCalls(true);
    CallRemote(u"KDTV TEST ECHO"_s);
    // The notifier hears the name first and then an empty text, which marks the end of the call.
    EXPECT_EQ(heard, (QStringList{u"KDTV TEST ECHO"_s, QString()}));
    // The notifier refers to the local list, so it has to be removed before the test returns.
    SetCallNotifier({});
}
