// The acceptance run on a real X server: the sign-on window shows, the demo codes are typed
// with the keyboard and Enter signs on.
#include "SignOnTestSupport.h"
#include "gui/GuiHarness.h"
#include "server/TestServer.h"

#include "broker/Telvar.h"
#include "broker/signon/Loginfrm.h"
#include "broker/signon/SignOnWindows.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Signing on here takes key events alone: no button is clicked and no text is set by code, so key
// handling, capitals and the default button are checked together.
TEST(SignOnAcceptance, TypedDemoCodesAndEnterSignOn) {
    // Exposure and activation come from a window system, so on another platform the test skips
    // instead of failing.
    if (QGuiApplication::platformName() != u"xcb"_s)
        GTEST_SKIP() << "needs a real X server (run under xvfb-run), platform is "
                     << QGuiApplication::platformName().toStdString();
    ResetSignOnState();
    TTempSettingsScope settings;
    TTestServer server;
    TRecordedSignOnMessages messages;
    TTelvar broker;
    broker.SetServer(QString::fromStdString(server.Host()));
    broker.SetListenerPort(server.Port());
    InstallSignOnWindows(broker);

    bool exposed = false;
    bool active = false;
    // The driver is armed before SetConnected, because that call runs the modal window inside
    // itself and returns only when the window has closed.
    auto driver = DriveNextModal<TfrmSignon>(
        u"frmSignon"_s,
        [&exposed, &active](TfrmSignon* window) {
            exposed = QTest::qWaitForWindowExposed(window);
            window->activateWindow();
            active = QTest::qWaitForWindowActive(window);
            auto* access = window->findChild<QLineEdit*>(u"edtAccessCode"_s);
            auto* verify = window->findChild<QLineEdit*>(u"edtVerifyCode"_s);
            // Typed in small letters; the box turns them into PROV1234.
            QTest::keyClicks(access, u"prov1234"_s);
            QTest::keyClick(access, Qt::Key_Tab);
            QTest::keyClicks(verify, u"prov1234!!"_s);
            SaveScreenshot(window, u"signon_window_x11"_s);
            QTest::keyClick(verify, Qt::Key_Return);
        },
        20000);
    try {
        broker.SetConnected(true);
    } catch (const EBrokerError& error) {
        // Catching the error lets the checks below still run, and prints the recorded boxes, which
        // may hold the server's reason.
        ADD_FAILURE() << error.what() << " " << messages.All().toStdString();
    }
    EXPECT_TRUE(driver->Done());
    EXPECT_TRUE(exposed);
    EXPECT_TRUE(active);
    EXPECT_TRUE(broker.Connected());
    EXPECT_EQ(broker.User().Name, u"PROVIDER,PAULA"_s);
}
