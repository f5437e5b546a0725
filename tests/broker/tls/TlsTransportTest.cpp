// The transport inside TLS against an outside peer (Python's ssl module): the handshake and a
// call go through, and every certificate the client must not trust stops the connect with its
// words before a byte of the broker's handshake is sent.
#include "BrokerTestSupport.h"
#include "ScriptedPeer.h"

#include "broker/Telvar.h"
#include "broker/TlsChannel.h"
#include "broker/Transport.h"
#include "broker/settings/TlsSettings.h"
#include "broker/wire/BrokerError.h"
#include "broker/wire/ErrorTable.h"

#include <QProcess>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// The folder is fixed when the test is built. The peer's certificates and keys and the client's CA
// file all come from it.
const QString kCerts = QStringLiteral(TAVREL_BROKER_TLS_CERTS_DIR);

// Turns a bare name into a full path, "ca" into ca.pem in that folder, as the std::string that
// TTlsRequest takes.
std::string CertFile(const char* name) {
    return QString(kCerts + u'/' + QString::fromLatin1(name) + u".pem"_s).toStdString();
}

// The Python peer with one certificate; it prints each request it read and each refused
// handshake.
class TPythonTlsPeer {
public:
    // Starts the peer and waits for its first line, which is the port it listens on. Its error
    // output goes straight to the test's own, so FLines holds standard output only.
    explicit TPythonTlsPeer(const QString& certificate) {
        FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FProcess.start(u"python3"_s, {QStringLiteral(TAVREL_TLS_PEER_SCRIPT), u"--cert"_s,
                                      kCerts + u'/' + certificate + u".pem"_s, u"--key"_s,
                                      kCerts + u'/' + certificate + u".key"_s});
        // EXPECT and not ASSERT, because ASSERT returns from the function and cannot be used in a
        // constructor. If no line came, the port stays 0.
        EXPECT_TRUE(WaitForLine([](const QString&) { return true; }));
        FPort = FLines.value(0).toInt();
    }
    // The peer runs until it is killed. Waiting afterwards lets QProcess see the end before it is
    // destroyed.
    ~TPythonTlsPeer() {
        FProcess.kill();
        FProcess.waitForFinished();
    }
    int Port() const { return FPort; }

    // Waits until a line of the peer's output passes `test`.
    bool WaitForLine(const std::function<bool(const QString&)>& test) {
        QDeadlineTimer deadline(20000);
        for (;;) {
            // Searches all lines since the start, so a line that arrived during an earlier wait
            // still counts and the order of waits does not matter.
            for (const QString& line : FLines)
                if (test(line))
                    return true;
            // Checked after the search, so lines already collected are looked at before the wait
            // gives up. A peer that has ended stops the wait early, without using up the 20
            // seconds.
            if (deadline.hasExpired() || FProcess.state() == QProcess::NotRunning)
                return false;
            // Waits in short slices and reads the pipe itself, so it needs no running event loop.
            FProcess.waitForReadyRead(100);
            while (FProcess.canReadLine())
                FLines.append(QString::fromLatin1(FProcess.readLine()).trimmed());
        }
    }
    bool WaitFor(const QString& line) {
        return WaitForLine([&](const QString& l) { return l == line; });
    }
    // Sees only lines that an earlier WaitForLine has read. Wait for the last expected line first,
    // or the list may be too short.
    QStringList Requests() const { return FLines.filter(QRegularExpression(u"^request "_s)); }

private:
    QProcess FProcess;
    QStringList FLines;
    int FPort = 0;
};

// The fields are, in order, whether TLS is on, the name the certificate must carry and the CA
// file.
TTlsRequest TrustingTheTestCa(const std::string& name = "localhost") {
    return {true, name, CertFile("ca")};
}

// Returns the error so that the caller can check each of its fields. If the connect succeeds, the
// failure is recorded and an empty error returned, which then fails the caller's checks too.
EBrokerError ConnectFailure(TQKBWinsock& transport, int port) {
    try {
        transport.NetworkConnect(false, "localhost", 30, port);
    } catch (const EBrokerError& error) {
        return error;
    }
    ADD_FAILURE() << "the connect went through";
    return EBrokerError("", "", 0, "");
}

// Follows one connection from handshake to goodbye and compares the peer's whole record at the
// end, so an extra, missing or reordered request fails as well.
TEST(TlsTransport, HandshakeAndCallsGoThroughInsideTls) {
    TPythonTlsPeer peer(u"service"_s);
    TQKBWinsock transport;
    transport.Tls = TrustingTheTestCa();
    const int socket = transport.NetworkConnect(false, "localhost", 30, peer.Port());
    EXPECT_TRUE(transport.IsConnected);
    ASSERT_TRUE(peer.WaitFor(u"request TCPConnect"_s));

    // A shared connection: a second transport on the same socket goes through the same channel.
    TQKBWinsock sharing;
    // The second transport never connected and was given no TLS request; the socket number alone
    // must lead it to the channel that the first one opened.
    for (TQKBWinsock* t : {&transport, &sharing}) {
        std::string application;
        std::string security;
        std::vector<TWireArgument> arguments;
        EXPECT_EQ(t->tCall(socket, "QKB IM HERE", 30, application, security, arguments, "1.106"),
                  "ok QKB IM HERE");
    }
    transport.NetworkDisconnect(socket);
    EXPECT_FALSE(transport.IsConnected);
    // This wait also collects the request lines that the comparison below needs.
    EXPECT_TRUE(peer.WaitFor(u"request #BYE#"_s));
    // The channel is found by socket number, and the system reuses those numbers. An entry left
    // behind could be taken for that of a later connection.
    EXPECT_EQ(TlsChannelOf(socket), nullptr);
    EXPECT_EQ(peer.Requests(), QStringList({u"request TCPConnect"_s, u"request QKB IM HERE"_s,
                                            u"request QKB IM HERE"_s, u"request #BYE#"_s}));
}

// Makes a call without arguments and drops the two extra segments, for tests that look only at the
// reply or the error.
std::string Call(TQKBWinsock& transport, int socket, const std::string& procedure, int limit = 30) {
    std::string application;
    std::string security;
    std::vector<TWireArgument> arguments;
    return transport.tCall(socket, procedure, limit, application, security, arguments, "0");
}

// Inside TLS a call fails as it does on a plain connection: a slow server by the time limit
// (and the next call drains the late reply first), a server that breaks off its reply as a lost
// connection.
TEST(TlsTransport, TimeOutsAndLostConnectionsKeepTheirCodes) {
    TPythonTlsPeer peer(u"service"_s);
    TQKBWinsock transport;
    transport.Tls = TrustingTheTestCa();
    const int socket = transport.NetworkConnect(false, "localhost", 30, peer.Port());
    try {
        // A limit of 1 is shorter than the peer takes for this procedure, so the call must throw;
        // reaching the next line is the failure.
        Call(transport, socket, "TEST LATE", 1);
        ADD_FAILURE() << "the slow call returned in time";
    } catch (const EBrokerError& error) {
        EXPECT_EQ(error.Code, kCodeTimedOut);
        EXPECT_EQ(error.Action, "recv");
    }
    // The late reply is still on its way, and xFlush records that. The next call has to discard it
    // first, or it would return the answer of the call before; getting its own text back and a
    // cleared flag shows that it did.
    EXPECT_TRUE(transport.xFlush);
    EXPECT_EQ(Call(transport, socket, "QKB IM HERE"), "ok QKB IM HERE");
    EXPECT_FALSE(transport.xFlush);
    try {
        Call(transport, socket, "TEST CUT");
        ADD_FAILURE() << "the broken-off call returned";
    } catch (const EBrokerError& error) {
        EXPECT_EQ(error.Action, "connection lost");
    }
    // Disconnecting after a lost connection must still remove the channel of this socket.
    transport.NetworkDisconnect(socket);
    EXPECT_EQ(TlsChannelOf(socket), nullptr);
}

// One row: the certificate the peer shows, what the client asks for, and the exact words expected
// in the error.
struct TRefusalCase {
    const char* Name;
    QString Certificate; // what the peer presents
    TTlsRequest Request;
    std::string Words;
};

// Each row makes the connect fail for a single reason. In the second the certificate is the good
// one and only the CA file is left out, so the system's trust store is used, which does not know
// the test CA.
TEST(TlsTransport, EachUntrustedCertificateIsRefusedInItsWords) {
    const std::vector<TRefusalCase> cases = {
        {"from another CA", u"rogue-service"_s, TrustingTheTestCa(),
         "The server's certificate comes from an unknown issuer."},
        {"the test CA is not in the system trust store",
         u"service"_s,
         {true, "localhost", ""},
         "The server's certificate comes from an unknown issuer."},
        {"for another name", u"wrong-name"_s, TrustingTheTestCa(),
         "The server's certificate carries the wrong name: it is not for \"localhost\"."},
        {"expired", u"expired"_s, TrustingTheTestCa(), "The server's certificate has expired."},
        {"a CA file that is not there",
         u"service"_s,
         {true, "localhost", "/nonexistent/ca.pem"},
         "The CA file \"/nonexistent/ca.pem\" is missing or holds no certificate."},
    };
    for (const TRefusalCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TPythonTlsPeer peer(c.Certificate);
        TQKBWinsock transport;
        transport.Tls = c.Request;
        const EBrokerError error = ConnectFailure(transport, peer.Port());
        EXPECT_EQ(error.Code, kCodeTlsRefused);
        EXPECT_EQ(error.Action, "TLS handshake");
        EXPECT_EQ(error.Mnemonic, c.Words);
        // The full message is fixed too: the action and the words are set into the broker's usual
        // error text, with CR LF between its lines.
        EXPECT_EQ(std::string(error.what()),
                  "Error encountered.\r\nFunction was: TLS handshake\r\nError was: " + c.Words);
        EXPECT_FALSE(transport.IsConnected);
        // The peer saw the connection end without a single request.
        EXPECT_TRUE(peer.WaitForLine([](const QString& line) { return line.startsWith(u"refused"_s); }));
        // Means something only after the wait above: the peer has reported the refusal by then, so
        // an empty list is not just output that has yet to be read.
        EXPECT_TRUE(peer.Requests().isEmpty());
    }
}

// The peer here speaks the broker's plain framing, so the client's TLS greeting gets no TLS
// answer.
TEST(TlsTransport, ATlsClientOnAPlainPortIsRefused) {
    TScriptedPeer plain;
    TQKBWinsock transport;
    transport.Tls = TrustingTheTestCa();
    const EBrokerError error = ConnectFailure(transport, plain.Port());
    EXPECT_EQ(error.Code, kCodeTlsRefused);
    // rfind with position 0 can match only at the start, so this tests the beginning of the
    // message and leaves the rest open.
    EXPECT_EQ(error.Mnemonic.rfind("The server does not speak TLS on this port", 0), 0u) << error.Mnemonic;
    EXPECT_FALSE(transport.IsConnected);
    EXPECT_EQ(plain.CountOf("TCPConnect"), 0);
}

// The same refusal seen from the broker, with the TLS request built from the stored settings and
// not set by the test.
TEST(TlsTransport, ARefusedCertificateStopsTheBrokerBeforeSignOn) {
    TTempSettings settings;
    TPythonTlsPeer peer(u"rogue-service"_s);
    // The server entry asks for TLS; the machine names the CA file.
    ASSERT_TRUE(WriteUserServerTls(u"localhost,"_s + QString::number(peer.Port()), true));
    // Goes to the machine part, because a CA file in the user part is not used. The temporary is
    // gone when the statement ends, so the value is in the store before the broker connects.
    QSettings(QSettings::NativeFormat, QSettings::SystemScope, u"Zelvo"_s)
        .setValue(u"Broker/TLSCAFile"_s, QString::fromStdString(CertFile("ca")));

    TTelvar broker;
    // Name and port must match the entry written above, localhost and the peer's port, or the
    // broker would find no TLS choice and connect in plain.
    broker.SetServer(u"localhost"_s);
    broker.SetListenerPort(peer.Port());
    EXPECT_THROW(broker.SetConnected(true), EBrokerError);
    EXPECT_FALSE(broker.Connected());
    // After the failed connect the broker must hold no socket, so that nothing later uses a closed
    // one.
    EXPECT_EQ(broker.Socket(), 0);
    EXPECT_TRUE(broker.TelvarError().contains(u"The server's certificate comes from an unknown issuer."_s))
        << broker.TelvarError().toStdString();
    EXPECT_TRUE(peer.WaitForLine([](const QString& line) { return line.startsWith(u"refused"_s); }));
    EXPECT_TRUE(peer.Requests().isEmpty());
}

} // namespace
