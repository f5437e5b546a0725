// The whole token sign-on: the client asks the test token service over HTTPS with the
// workstation's certificate and hands the token to the reference server. A user whose identity
// is not bound yet gets the sign-on window, signs on with codes and is bound; from then on he is
// signed on by token without the window. A token the server refuses, or a service that does not
// answer, leaves the user with the window.
#include "SignOnTestSupport.h"
#include "TokenServicePeer.h"
#include "gui/GuiHarness.h"
#include "server/TestServer.h"

#include "broker/Telvar.h"
#include "broker/signon/Loginfrm.h"
#include "broker/signon/SignOnWindows.h"
#include "broker/signon/SignonMsg.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

QString Cert(const char* file) {
    return QString::fromStdString(TestCertificate(file));
}

// Sets what the server accepts: tokens signed by this certificate, from this issuer and for this
// audience. The refusal cases further down each depart from a valid token in one respect, so these
// values must match what FService issues by default.
TTestServerOptions TokenServerOptions() {
    TTestServerOptions options;
    options.Adjust = [](TServerSettings& s) {
        s.TokenCertificateFile = TestCertificate("signer.pem");
        s.TokenIssuer = kTestTokenIssuer;
        s.TokenAudience = kTestTokenAudience;
    };
    return options;
}

void SignOnWithCodes(TfrmSignon* window) {
    window->findChild<QLineEdit*>(u"edtAccessCode"_s)->setText(u"PROV1234"_s);
    window->findChild<QLineEdit*>(u"edtVerifyCode"_s)->setText(u"PROV1234!!"_s);
    window->findChild<QPushButton*>(u"btnOk"_s)->click();
}

// SetUp runs after the members are built, so the service already has an address to write into the
// settings. FSettings is declared first and so destroyed last: the server, the service and the
// recorded messages live wholly within the temporary settings. The sign-on window state is reset
// on both sides because it outlasts a single broker.
class TokenSignOnPath : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSignOnState();
        UseService(FService.Address());
    }
    void TearDown() override { ResetSignOnState(); }

    // Writes the token service's address and the workstation's certificate files to the machine
    // settings, where the next Connect finds them. A test may call it again to replace what SetUp
    // wrote. The wait is a text and may be a fraction, such as "0.3".
    void UseService(const QString& address, const QString& waitSeconds = u"10"_s) {
        QSettings s(QSettings::NativeFormat, QSettings::SystemScope, u"Zelvo"_s);
        s.setValue(u"Common/IAM/Address"_s, address);
        s.setValue(u"Common/IAM/Workstation/ClientCertificate"_s, Cert("client.pem"));
        s.setValue(u"Common/IAM/Workstation/ClientKey"_s, Cert("client.key"));
        s.setValue(u"Common/IAM/Workstation/ServiceCA"_s, Cert("ca.pem"));
        s.setValue(u"Common/IAM/Workstation/WaitSeconds"_s, waitSeconds);
    }

    // Connects a new broker through the windows; the sign-on window, when it comes, is answered
    // by `window`, the notice window with OK. Returns the broker, connected or not.
    std::unique_ptr<TTelvar> Connect(std::function<void(TfrmSignon*)> window, bool& windowShown,
                                     bool& noticeShown) {
        // Each call uses a new broker, so whatever a later connection knows about the user comes
        // from the server's bindings and not from the client.
        auto broker = std::make_unique<TTelvar>();
        broker->SetServer(QString::fromStdString(FServer.Host()));
        broker->SetListenerPort(FServer.Port());
        InstallSignOnWindows(*broker);
        windowShown = noticeShown = false;
        // Both drivers are armed before SetConnected, which opens the windows, and the class tells
        // them apart. A window that does not come is no failure by itself: the drivers are
        // destroyed on return, before their 15 seconds are up, and the flag stays false for the
        // caller to check.
        auto signOn = DriveNextModal<TfrmSignon>(
            u"frmSignon"_s,
            [&windowShown, window](TfrmSignon* w) {
                windowShown = true;
                window(w);
            },
            15000);
        auto notice = DriveNextModal<TfrmSignonMsg>(
            u"frmSignonMsg"_s,
            [&noticeShown](TfrmSignonMsg* w) {
                noticeShown = true;
                w->accept();
            },
            15000);
        try {
            // A failed sign-on may throw; the exception is dropped so that callers can examine the
            // broker's Connected and ErrorText instead.
            broker->SetConnected(true);
        } catch (const EBrokerError&) {
        }
        return broker;
    }

    int Bindings() { return int(FServer.Db().QueryInt("SELECT count(*) FROM token_bindings", 0)); }

    TTempSettingsScope FSettings;
    TRecordedSignOnMessages FMessages;
    TTestServer FServer{TokenServerOptions()};
    TTokenServicePeer FService;
};

} // namespace

TEST_F(TokenSignOnPath, AnUnboundUserSignsOnWithCodesIsBoundAndNextTimeSignsOnByToken) {
    bool window = false, notice = false;
    {
        // The inner block ends this broker's life before the second connection is made.
        const auto first = Connect(SignOnWithCodes, window, notice);
        ASSERT_TRUE(first->Connected()) << FMessages.All().toStdString();
        EXPECT_TRUE(window) << "the token is not bound yet: the sign-on window is shown";
        EXPECT_FALSE(notice);
        // The identity comes from the token, even though it was the codes that signed the user on.
        EXPECT_EQ(first->LumexSECID(), QString::fromLatin1(kTestSecId));
    }
    EXPECT_EQ(Bindings(), 2) << "the security identifier and the principal name";
    EXPECT_EQ(FService.Issued(), 1);

    // If the window did come, rejecting it would leave the broker unconnected. Answering it with
    // codes would hide that the token had not been enough.
    const auto second = Connect([](TfrmSignon* w) { w->reject(); }, window, notice);
    ASSERT_TRUE(second->Connected()) << FMessages.All().toStdString();
    EXPECT_FALSE(window) << "a bound user signs on without the sign-on window";
    EXPECT_TRUE(notice) << "the notice window follows a token sign-on";
    EXPECT_EQ(second->User().Name, u"PROVIDER,PAULA"_s);
    // The second connection asked for a token of its own instead of reusing the first.
    EXPECT_EQ(FService.Issued(), 2);
}

TEST_F(TokenSignOnPath, ATokenTheServerRefusesLeavesTheWindow) {
    bool window = false, notice = false;
    // Binds the user first, so that a refusal below is due to the changed token and not to a
    // missing binding.
    Connect(SignOnWithCodes, window, notice);
    ASSERT_EQ(Bindings(), 2);
    const struct {
        const char* Name;
        std::function<void(TTestAssertion&)> Change;
    } cases[] = {
        {"expired",
         [](TTestAssertion& a) {
             // Both ends move back by the same hour, so the period keeps its length and only its
             // place in time is wrong.
             a.NotBefore -= 1h;
             a.NotOnOrAfter -= 1h;
         }},
        {"foreign issuer",
         [](TTestAssertion& a) { a.Issuer = "https://sts.elsewhere/Issuer/smtoken/SAML2"; }},
        {"replayed", [](TTestAssertion& a) { a.Id = "_always-the-same"; }},
        {"signed by another service",
         [](TTestAssertion& a) {
             // Key and certificate are replaced together, so the token differs in who signed it
             // and not by a mismatch between the two.
             a.SignerKey = TestCertificate("foreign-signer.key");
             a.SignerCert = TestCertificate("foreign-signer.pem");
         }},
    };
    for (const auto& c : cases) {
        // Assigning replaces the change of the previous case, so the cases do not add up.
        FService.Adjust = c.Change;
        // A repeated identifier is only wrong the second time, so this case needs one successful
        // connection first. That also shows that a fixed identifier is acceptable in itself.
        if (std::string(c.Name) == "replayed") {
            // Its first presentation signs on; the second is refused.
            const auto once = Connect([](TfrmSignon* w) { w->reject(); }, window, notice);
            ASSERT_TRUE(once->Connected()) << c.Name;
        }
        const auto broker = Connect([](TfrmSignon* w) { w->reject(); }, window, notice);
        EXPECT_TRUE(window) << c.Name;
        EXPECT_FALSE(notice) << c.Name;
        EXPECT_FALSE(broker->Connected()) << c.Name;
        // This text comes from rejecting the window, so the refused token did not end the sign-on
        // but led on to the codes.
        EXPECT_EQ(broker->LogIn().ErrorText, u"User Cancelled Login Process"_s) << c.Name;
    }
}

TEST_F(TokenSignOnPath, AServiceThatDoesNotAnswerCostsOnlyTheWaitBeforeTheWindow) {
    // Accepts connections but never sends a byte, so the client's TLS handshake cannot finish and
    // only the configured wait ends the request.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    // Keeps the accepted sockets open; closing them would give the client a quick error instead of
    // silence. The sockets are children of the server, so this list must stay declared after it:
    // it is destroyed first, and no socket is deleted twice.
    std::vector<std::unique_ptr<QTcpSocket>> held;
    QObject::connect(&silent, &QTcpServer::newConnection, &silent, [&] {
        while (silent.hasPendingConnections())
            held.emplace_back(silent.nextPendingConnection());
    });
    // Replaces the address from SetUp and shortens the wait to 0.3 seconds, well inside the 15
    // seconds the window driver allows.
    UseService(u"https://127.0.0.1:"_s + QString::number(silent.serverPort()) +
                   u"/STS/RequestSecurityToken"_s,
               u"0.3"_s);
    bool window = false, notice = false;
    const auto broker = Connect(SignOnWithCodes, window, notice);
    EXPECT_TRUE(broker->Connected()) << FMessages.All().toStdString();
    EXPECT_TRUE(window);
    EXPECT_FALSE(held.empty()) << "the token service was asked";
    EXPECT_TRUE(broker->LumexSECID().isEmpty());
    EXPECT_EQ(Bindings(), 0) << "no token, nothing to bind";
}
