#pragma once
// Runs the real main window's start-up offscreen against the in-process server with the demo
// data, signing on through the real sign-on window, and reads what happened from the call log.
#include "gui/GuiHarness.h"
#include "server/TestServer.h"

#include "app/TfrmTavrel.h"
#include "foundation/timeout/TACTimeoutTimer.h"
#include "foundation/timeout/TimeoutClock.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>
#include <memory>

class TfrmSignon;

class TStartupFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // The command line the program gets: the server's address and port, then `extra`.
    QStringList Arguments(const QStringList& extra) const;
    // Creates the window with its bridging dialog and runs the start-up with the command line;
    // the sign-on window is answered with the demo provider's codes.
    bool Start(const QStringList& extra);
    bool StartPatient(const QString& patient) { return Start({QStringLiteral("D=") + patient}); }
    // Shows the window and waits until it is active (its activation has run).
    void ShowAndActivate();

    // The procedures of the logged calls, oldest first.
    static QStringList CallOrder();
    // Saves the window's main pages as PNG files into <build>/screenshots/.
    void SaveScreenshots(const QString& prefix);
    // Changes the demo database before the start-up.
    void Sql(const std::string& statement);

    template <typename T> T* Find(const char* name) const {
        T* widget = Window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    std::unique_ptr<TTempSettingsScope> Settings;
    std::unique_ptr<TTestServer> Server;
    std::unique_ptr<TfrmTavrel> Window;
    std::unique_ptr<TBridgeCommentDlg> BridgeDialog;
    int Terminations = 0;
    // The sign-on window is cancelled instead of answered.
    bool CancelSignOn = false;
    // The codes the sign-on window is answered with (the demo provider's unless a test says).
    QString AccessCode = QStringLiteral("prov1234");
    QString VerifyCode = QStringLiteral("prov1234!!");
    // When set, the sign-on window is first answered with this wrong verify code.
    QString WrongVerifyFirst;
    // When set, runs on the sign-on window in place of typing the codes.
    std::function<void(TfrmSignon*)> SignOnAction;
    // False where the user is signed on without the window (by token): its appearance fails the test.
    bool ExpectSignOnWindow = true;
    // The in-process server's options, read by SetUp (a fixture sets them before it).
    TTestServerOptions ServerOptions;
    TMessageBoxHandler FPreviousBoxes;
    QByteArray FPreviousDataHome;
};

// The start-up with the inactivity timer on a manual clock, so a test moves time on itself (and
// the count-down's beep stays silent).
class TManualClockStartupFixture : public TStartupFixture {
protected:
    void SetUp() override {
        TStartupFixture::SetUp();
        SetTimeoutClock(&Clock);
        SetTimeoutBeep([] {});
    }
    void TearDown() override {
        TStartupFixture::TearDown();
        SetTimeoutClock(nullptr);
        SetTimeoutBeep({});
    }
    TManualTimeoutClock Clock;
};
