// The start-up of patient 100 with the token service on the workstation: the demo provider, whose
// identity is bound on the server, opens the record without the sign-on window; with the service
// gone, the sign-on window comes after the configured wait and the codes open the record as before.
#include "StartupHarness.h"
#include "TokenServicePeer.h"

#include "base/MessageBox.h"
#include "broker/SharedBroker.h"
#include "broker/Telvar.h"
#include "broker/signon/SignonMsg.h"

#include <QLabel>
#include <QSettings>

namespace {

// Turns the path of a test certificate into a QString for the settings; the server options take
// the same paths as std::string.
QString Cert(const char* file) {
    return QString::fromStdString(TestCertificate(file));
}

class TTokenStartup : public TStartupFixture {
protected:
    // The adjustment is set before the base SetUp, which uses ServerOptions to start the server.
    // The binding comes after it, because the users table must exist by then. The identity is
    // stored in lower case, and the INSERT takes the user's id from a SELECT, so an unknown name
    // would add no row and raise no error.
    void SetUp() override {
        ServerOptions.Adjust = [](TServerSettings& s) {
            s.TokenCertificateFile = TestCertificate("signer.pem");
            s.TokenIssuer = kTestTokenIssuer;
            s.TokenAudience = kTestTokenAudience;
        };
        TStartupFixture::SetUp();
        Sql("INSERT INTO token_bindings(kind, identity, user_id, bound_at) SELECT 'secid', lower('" +
            std::string(kTestSecId) + "'), id, 0 FROM users WHERE name = 'PROVIDER,PAULA'");
    }
    // Has to run before StartPatient, since the sign-on reads these values. The settings are
    // written out when s goes out of scope. The wait is one second, which keeps the test with a
    // stopped service short.
    void UseService(const QString& address) {
        QSettings s(QSettings::NativeFormat, QSettings::SystemScope, QStringLiteral("Zelvo"));
        s.setValue(QStringLiteral("Common/IAM/Address"), address);
        s.setValue(QStringLiteral("Common/IAM/Workstation/ClientCertificate"), Cert("client.pem"));
        s.setValue(QStringLiteral("Common/IAM/Workstation/ClientKey"), Cert("client.key"));
        s.setValue(QStringLiteral("Common/IAM/Workstation/ServiceCA"), Cert("ca.pem"));
        s.setValue(QStringLiteral("Common/IAM/Workstation/WaitSeconds"), QStringLiteral("1"));
    }
};

} // namespace

TEST_F(TTokenStartup, TheBoundProviderOpensPatient100WithoutTheSignOnWindow) {
    TTokenServicePeer service;
    UseService(service.Address());
    ExpectSignOnWindow = false;
    bool notice = false;
    // Armed before StartPatient because the notice is modal and would hold up the start until
    // someone accepts it.
    auto driver = DriveNextModal<TfrmSignonMsg>(
        QStringLiteral("frmSignonMsg"),
        [&notice](TfrmSignonMsg* w) {
            notice = true;
            w->accept();
        },
        20000);
    TScriptedMessageBoxes boxes;
    ASSERT_TRUE(StartPatient(QStringLiteral("100")));
    EXPECT_TRUE(notice) << "the notice window follows a token sign-on";
    // One start-up asks for a single token.
    EXPECT_EQ(service.Issued(), 1);
    ASSERT_NE(SharedBroker(), nullptr);
    EXPECT_EQ(SharedBroker()->User().Name, QStringLiteral("PROVIDER,PAULA"));
    ShowAndActivate();
    EXPECT_EQ(Find<QLabel>("lblPtName")->text(), QStringLiteral("DOE,JOHN Q "));
    EXPECT_TRUE(boxes.Shown().isEmpty());
    Window->close();
}

TEST_F(TTokenStartup, WithTheServiceStoppedTheSignOnWindowComes) {
    QString address;
    {
        // The peer lives only inside this block, so the address was real but nothing answers there
        // once the start-up begins.
        TTokenServicePeer service;
        address = service.Address();
    }
    UseService(address);
    TScriptedMessageBoxes boxes;
    ASSERT_TRUE(StartPatient(QStringLiteral("100")));
    ASSERT_NE(SharedBroker(), nullptr);
    // The same user as with a token, reached this time through the sign-on window; the empty SECID
    // below shows which way was taken.
    EXPECT_EQ(SharedBroker()->User().Name, QStringLiteral("PROVIDER,PAULA"));
    EXPECT_TRUE(SharedBroker()->LumexSECID().isEmpty()) << "no token came back";
    Window->close();
}
