// The real client window against the in-process server over TLS: the machine names the clinic's
// CA file, the command line asks for TLS, and the whole start-up of patient 100 runs inside it.
// A client that asks for TLS at a plain port, or a plain client at the TLS port, is stopped
// before any sign-on with the broker's words.
#include "StartupHarness.h"

#include "broker/settings/SettingsStore.h"

#include <gtest/gtest.h>

#include <string>

#ifndef TAVREL_TEST_CERTS_DIR
#error "the TLS start-up uses the build-time test certificates: TAVREL_TEST_CERTS_DIR names their folder"
#endif

using namespace Qt::StringLiterals;

namespace {

const std::string kCerts = TAVREL_TEST_CERTS_DIR;

// The machine part of the program's settings names the test CA as the clinic's own.
void TrustTheTestCa() {
    OpenZelvoSettings(QSettings::SystemScope)
        ->setValue(u"Broker/TLSCAFile"_s, QString::fromStdString(kCerts + "/ca.pem"));
}

// The in-process server speaks only TLS, with a certificate for 127.0.0.1 from the test CA.
class TTlsStartupTest : public TStartupFixture {
protected:
    void SetUp() override {
        ServerOptions.Adjust = [](TServerSettings& settings) {
            settings.TlsCertificateFile = kCerts + "/service.pem";
            settings.TlsKeyFile = kCerts + "/service.key";
        };
        TStartupFixture::SetUp();
        ASSERT_TRUE(Server->Server().SpeaksTls());
        TrustTheTestCa();
    }
};

} // namespace

TEST_F(TTlsStartupTest, SignsOnAndOpensPatient100InsideTls) {
    TScriptedMessageBoxes boxes;
    ASSERT_TRUE(Start({u"TLS=1"_s, u"D=100"_s}));
    EXPECT_EQ(Window->CreateProgress(), kProgressLoaded);
    EXPECT_FALSE(Window->Run().UserId.isEmpty());
    const QStringList calls = CallOrder();
    EXPECT_TRUE(calls.contains(u"KDTV1 ACDATA"_s)) << calls.join(u", "_s).toStdString();
    EXPECT_TRUE(calls.contains(u"KDTV1 FLOWTT"_s)) << calls.join(u", "_s).toStdString();
    Window->close();
    EXPECT_EQ(CallOrder().last(), u"KDTV1 UNLOCK"_s);
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

TEST_F(TTlsStartupTest, APlainClientAtTheTlsPortIsStoppedBeforeSignOn) {
    ExpectSignOnWindow = false;
    TScriptedMessageBoxes boxes;
    // The server sends nothing to a peer that is not speaking TLS; the broker sees the
    // connection go.
    boxes.Expect(u"Error"_s, mbOK, u"Function was: connection lost"_s);
    EXPECT_FALSE(Start({u"D=100"_s}));
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_TRUE(CallOrder().isEmpty());
}

// The default fixture's server speaks in clear.
TEST_F(TStartupFixture, ATlsClientAtAPlainPortIsStoppedWithTheBrokersWords) {
    TrustTheTestCa();
    ExpectSignOnWindow = false;
    TScriptedMessageBoxes boxes;
    boxes.Expect(u"Error"_s, mbOK, u"The server does not speak TLS on this port"_s);
    EXPECT_FALSE(Start({u"TLS=1"_s, u"D=100"_s}));
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_TRUE(boxes.Shown().first().Text.contains(u"Function was: TLS handshake"_s))
        << boxes.Shown().first().Text.toStdString();
    EXPECT_TRUE(CallOrder().isEmpty());
}
