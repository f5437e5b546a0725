// The token request over HTTPS against the test token service on loopback: a token for the
// workstation's certificate, and no token (with the reason) whenever the service's certificate
// does not verify, the workstation's is missing or unknown, or the service does not answer.
#include "BrokerTestSupport.h"
#include "TokenServicePeer.h"

#include "broker/QKBLumex.h"

#include <QFileInfo>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Requests tokens over real TLS connections on loopback and checks what the workstation ends up
// with. WorkstationOf supplies settings that work, and tests either use them as they are or spoil
// one aspect to reach a particular outcome. Constructing a TQKBLumexToken performs the whole
// exchange, so its outcome, problem text and identity values can be read straight afterwards. The
// fixture's service counts the tokens it issued and keeps the last request body, which lets both
// ends be compared.
QString Cert(const char* file) {
    return QString::fromStdString(TestCertificate(file));
}

// Gives the client certificate with its key and the CA that vouches for the service. The ten
// second wait is long, so an outcome other than TimedOut should come from the exchange itself; the
// silent service test shortens it.
TTokenServiceSettings WorkstationOf(const QString& address) {
    TTokenServiceSettings s;
    s.Address = address;
    s.ClientPath = u"ZelvoBrokerClient"_s;
    s.ClientCertificate = Cert("client.pem");
    s.ClientKey = Cert("client.key");
    s.ServiceCA = Cert("ca.pem");
    s.WaitMs = 10000;
    return s;
}

} // namespace

class TokenService : public BrokerTest {
protected:
    TTokenServicePeer FService;
};

TEST_F(TokenService, IssuesATokenForTheWorkstationCertificate) {
    const TQKBLumexToken token(WorkstationOf(FService.Address()));
    ASSERT_EQ(token.Outcome(), TTokenOutcome::Token) << token.Problem().toStdString();
    EXPECT_EQ(FService.Issued(), 1);
    EXPECT_TRUE(token.LumexToken().contains(u"<saml:Assertion"_s));
    // The token is held on one line, whatever line breaks the service's document had.
    EXPECT_FALSE(token.LumexToken().contains(u'\n'));
    EXPECT_FALSE(token.LumexToken().contains(u'\r'));
    EXPECT_EQ(token.LumexSECID(), QString::fromLatin1(kTestSecId));
    EXPECT_EQ(token.LumexADUPN(), QString::fromLatin1(kTestUpn));
    EXPECT_EQ(token.LumexLogonName(), QString::fromLatin1(kTestSubjectId));
    QString appliesTo;
    // An empty problem means the service side found the request in order; the same call also
    // extracts the address the token was asked for.
    EXPECT_EQ(TokenRequestProblem(FService.LastRequestBody(), &appliesTo), QString());
    // The workstation's name, the client path and the program's file name.
    EXPECT_TRUE(appliesTo.startsWith(u"https://"_s + WorkstationFullyQualifiedName() + u'/'))
        << appliesTo.toStdString();
    // The last part is taken from the running program and not written out, because it depends on
    // what the test executable is called.
    EXPECT_TRUE(appliesTo.endsWith(u"/ZelvoBrokerClient/"_s +
                                   QFileInfo(QCoreApplication::applicationFilePath()).fileName()))
        << appliesTo.toStdString();
}

TEST_F(TokenService, ReadsTheServiceAndTheWorkstationFromTheMachineSettings) {
    {
        // Scoped so that the settings are written out by the destructor before the token object
        // reads them.
        QSettings s(QSettings::NativeFormat, QSettings::SystemScope, u"Zelvo"_s);
        s.setValue(u"Common/IAM/Address"_s, FService.Address());
        s.setValue(u"Common/IAM/Workstation/ClientCertificate"_s, Cert("client.pem"));
        s.setValue(u"Common/IAM/Workstation/ClientKey"_s, Cert("client.key"));
        s.setValue(u"Common/IAM/Workstation/ServiceCA"_s, Cert("ca.pem"));
    }
    // Without an argument the constructor takes its settings from the machine, so nothing from
    // WorkstationOf is involved here.
    const TQKBLumexToken token;
    EXPECT_EQ(token.Outcome(), TTokenOutcome::Token) << token.Problem().toStdString();
    EXPECT_EQ(token.LumexSECID(), QString::fromLatin1(kTestSecId));
}

TEST_F(TokenService, GivesNoTokenWhenEitherSideCannotBeTrusted) {
    // Presents a certificate that ca.pem does not vouch for, so the workstation is the side that
    // refuses.
    TTokenServicePeer rogue(
        TTokenServicePeer::TOptions{Cert("rogue-service.pem"), Cert("rogue-service.key"), Cert("ca.pem"), 0});
    // The outcome tells who stopped the exchange: TlsRefused when the workstation rejects the
    // service's certificate, Failed when the service turns the workstation away, BadSettings for
    // an unusable key or address, and NoService when no address is set.
    const struct {
        const char* Name;
        QString Address;
        std::function<void(TTokenServiceSettings&)> Change;
        TTokenOutcome Outcome;
    } cases[] = {
        {"service certificate from an unknown CA", rogue.Address(), [](TTokenServiceSettings&) {},
         TTokenOutcome::TlsRefused},
        {"test CA not in the system trust store", FService.Address(),
         [](TTokenServiceSettings& s) { s.ServiceCA.clear(); }, TTokenOutcome::TlsRefused},
        {"no client certificate", FService.Address(),
         [](TTokenServiceSettings& s) {
             // Clearing both is a valid setup that goes ahead without a certificate and ends as
             // Failed, whereas naming a key file that does not exist is BadSettings.
             s.ClientCertificate.clear();
             s.ClientKey.clear();
         },
         TTokenOutcome::Failed},
        {"client certificate from an unknown CA", FService.Address(),
         [](TTokenServiceSettings& s) {
             s.ClientCertificate = Cert("rogue-client.pem");
             s.ClientKey = Cert("rogue-client.key");
         },
         TTokenOutcome::Failed},
        {"client certificate without a known identity", FService.Address(),
         [](TTokenServiceSettings& s) {
             s.ClientCertificate = Cert("stranger.pem");
             s.ClientKey = Cert("stranger.key");
         },
         TTokenOutcome::Failed},
        {"client key missing", FService.Address(),
         [](TTokenServiceSettings& s) { s.ClientKey = Cert("no-such.key"); }, TTokenOutcome::BadSettings},
        {"not an https address", u"http://127.0.0.1:1/STS/RequestSecurityToken"_s,
         [](TTokenServiceSettings&) {}, TTokenOutcome::BadSettings},
        {"no address", QString(), [](TTokenServiceSettings&) {}, TTokenOutcome::NoService},
    };
    for (const auto& c : cases) {
        // Built afresh for each case, so one case's change cannot leak into the next.
        TTokenServiceSettings settings = WorkstationOf(c.Address);
        c.Change(settings);
        const TQKBLumexToken token(settings);
        EXPECT_EQ(token.Outcome(), c.Outcome) << c.Name << ": " << token.Problem().toStdString();
        EXPECT_TRUE(token.LumexToken().isEmpty()) << c.Name;
        EXPECT_TRUE(token.LumexSECID().isEmpty()) << c.Name;
    }
    // Shows that neither service issued a token at all, not merely that the workstation threw one
    // away.
    EXPECT_EQ(FService.Issued() + rogue.Issued(), 0);
}

TEST_F(TokenService, AServiceThatNeverAnswersCostsOnlyTheWaitWhileTheUserInterfaceIsServed) {
    // Accepts the connection and says nothing, as a hung service would.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    // Keeps the accepted sockets open, since closing them would end the request early instead of
    // letting it time out. Declared after the server so that it is destroyed first: the sockets
    // are the server's children and would otherwise be deleted twice.
    std::vector<std::unique_ptr<QTcpSocket>> held;
    QObject::connect(&silent, &QTcpServer::newConnection, &silent, [&] {
        while (silent.hasPendingConnections())
            held.emplace_back(silent.nextPendingConnection());
    });
    int served = 0;
    QTimer ui;
    QObject::connect(&ui, &QTimer::timeout, &ui, [&served] { ++served; });
    // A zero interval fires whenever the event loop is idle, so served can only grow if the loop
    // runs while the constructor below is waiting.
    ui.start(0);

    TTokenServiceSettings settings = WorkstationOf(
        u"https://127.0.0.1:"_s + QString::number(silent.serverPort()) + u"/STS/RequestSecurityToken"_s);
    settings.WaitMs = 300;
    const TQKBLumexToken token(settings);
    EXPECT_EQ(token.Outcome(), TTokenOutcome::TimedOut) << token.Problem().toStdString();
    EXPECT_TRUE(token.LumexToken().isEmpty());
    EXPECT_GT(served, 0) << "the event loop was not served while waiting";
    // Confirms that the time ran out on an accepted connection and not before one was made.
    EXPECT_FALSE(held.empty()) << "the request never reached the silent service";
}

TEST_F(TokenService, AClosedPortGivesNoTokenAtOnce) {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    // Read before close(), because a server that is not listening reports port 0.
    const quint16 port = closed.serverPort();
    closed.close();
    const TQKBLumexToken token(
        WorkstationOf(u"https://127.0.0.1:"_s + QString::number(port) + u"/STS/RequestSecurityToken"_s));
    // A refused connection must be Failed and not TimedOut, so the ten second wait is not used up.
    EXPECT_EQ(token.Outcome(), TTokenOutcome::Failed) << token.Problem().toStdString();
    EXPECT_TRUE(token.LumexToken().isEmpty());
}
