// The broker against the reference server in-process: the demo users sign on without a
// window, the application context is granted, calls and the keep-alive go through.
#include "../BrokerTestSupport.h"
#include "server/TestServer.h"

#include "broker/Telvar.h"
#include "broker/Transport.h"
#include "broker/wire/ErrorTable.h"

namespace {

// Signs a broker on to a reference server held in the same process and checks both the accepted
// path and two refusals. The fixture owns the server, and MakeBroker hands each test a fresh,
// still unconnected broker aimed at that server's host and port with the codes already set.
// Setting Connected to true then runs the sign-on before it returns, so contexts and calls can
// follow directly.
class RealServerTest : public BrokerTest {
protected:
    std::unique_ptr<TTelvar> MakeBroker(const QString& codes) {
        auto broker = std::make_unique<TTelvar>();
        broker->SetServer(QString::fromStdString(FServer.Host()));
        broker->SetListenerPort(FServer.Port());
        broker->SetAccessVerifyCodes(codes);
        return broker;
    }
    TTestServer FServer;
};

} // namespace

TEST_F(RealServerTest, DemoUsersSignOnAndTheContextIsGranted) {
    for (const char* codes : {"PROV1234;PROV1234!!", "PHARM1234;PHARM1234!!"}) {
        auto broker = MakeBroker(QString::fromLatin1(codes));
        broker->SetConnected(true);
        // The context, the keep-alive and the call below need a signed-on session, so a failure
        // here ends the test.
        ASSERT_TRUE(broker->Connected()) << codes;
        EXPECT_FALSE(broker->User().DUZ.isEmpty()) << codes;
        EXPECT_FALSE(broker->User().Name.isEmpty()) << codes;
        EXPECT_TRUE(broker->CreateContext(QStringLiteral("KDTV ANTICOAGULATION CONTEXT"))) << codes;
        EXPECT_EQ(broker->CurrentContext(), u"KDTV ANTICOAGULATION CONTEXT");
        broker->Transport().CountWidth = 4;
        broker->SetRPCTimeLimit(300);
        EXPECT_NO_THROW(broker->KeepAlive()) << codes;
        broker->SetRemoteProcedure(QStringLiteral("KDWU PARAM"));
        TParamRecord& name = broker->Param()[0];
        name.PType = TParamType::literal;
        name.Value = QStringLiteral("KDTV GUI VERSION");
        EXPECT_NO_THROW(broker->Call()) << codes;
    }
}

TEST_F(RealServerTest, WrongCodesAndAContextTheUserLacks) {
    auto wrong = MakeBroker(QStringLiteral("PROV1234;WRONG"));
    try {
        wrong->SetConnected(true);
        // Reached only when the sign-on throws nothing, since refused codes must surface as
        // EBrokerError.
        FAIL() << "wrong codes signed on";
    } catch (const EBrokerError& error) {
        EXPECT_EQ(error.Code, kCodeSignOnNotCompleted);
    }
    EXPECT_FALSE(wrong->Connected());
    EXPECT_FALSE(wrong->LogIn().ErrorText.isEmpty());
    // The rejected verify code must not be repeated in the error text.
    EXPECT_FALSE(wrong->TelvarError().contains(u"WRONG"));

    auto broker = MakeBroker(QStringLiteral("PROV1234;PROV1234!!"));
    broker->SetConnected(true);
    // A refused context is a false result, not an exception, and the session stays connected with
    // no current context.
    EXPECT_FALSE(broker->CreateContext(QStringLiteral("NO SUCH CONTEXT")));
    EXPECT_TRUE(broker->CurrentContext().isEmpty());
    EXPECT_TRUE(broker->Connected());
}
