#pragma once
// The client driven on a real X server (run under xvfb-run) against the server program itself,
// `tavrel-server --demo` started as a child process on a fresh database: the program started for
// patient 100 with the user's codes typed into the sign-on window, and the keyboard steps a
// clinician takes (click into a control, type, Space, the page tabs with the arrow keys).
#include "gui/GuiHarness.h"
#include "server/ServerProcess.h"

#include "app/StartupHooks.h"
#include "app/TfrmTavrel.h"
#include "app/dialogs/TBridgeCommentDlg.h"
#include "app/pages/ExitPage.h"
#include "broker/signon/IntroWindow.h"
#include "broker/signon/Loginfrm.h"
#include "broker/signon/SelDiv.h"
#include "broker/signon/SignOnWindows.h"
#include "broker/signon/SignonValues.h"
#include "encounter/TfrmVQE.h"
#include "foundation/controls/KDComboBox.h"
#include "foundation/remote/RemoteCall.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <memory>

namespace acceptance {

using namespace Qt::StringLiterals;

// The control that has the keyboard focus.
inline QWidget* Focused() {
    return QApplication::focusWidget();
}

// Waits until `control` (or a control inside it) has the focus.
inline bool WaitForFocus(QWidget* control) {
    return QTest::qWaitFor(
        [control] { return control->hasFocus() || (Focused() && control->isAncestorOf(Focused())); });
}

// The clinician clicks into the control (the window made active first: without a window manager
// a closed dialog does not hand the activation back), then its focus is waited for.
inline bool FocusInto(QWidget* control) {
    if (!control->window()->isActiveWindow() && !ActivateAndWait(control->window()))
        return false;
    control->setFocus(Qt::MouseFocusReason);
    return WaitForFocus(control);
}

// A demo user's codes; the pharmacist is asked for a division at sign-on.
struct TDemoUser {
    QString Access;
    QString Verify;
    QString Signature;
    bool ChoosesDivision = false;
};
inline const TDemoUser kDemoProvider{u"prov1234"_s, u"prov1234!!"_s, u"PAULA123"_s};
inline const TDemoUser kDemoPharmacist{u"pharm1234"_s, u"pharm1234!!"_s, u"PETE1234"_s, true};

class TServerProgramFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureGuiApplication(); }

    void SetUp() override {
        if (QGuiApplication::platformName() != u"xcb"_s)
            GTEST_SKIP() << "needs a real X server (run under xvfb-run), platform is "
                         << QGuiApplication::platformName().toStdString();
        Settings = std::make_unique<TTempSettingsScope>();
        ResetRemoteCallLayer();
        ResetStartupHooks();
        signon::ResetSignonValues();
        signon::SetScreenTraitsOverride(signon::TScreenTraits{1280, false});
        InstallSignOnWindows();
        SetTerminationHandler([this] { ++Terminations; });
        Server = std::make_unique<TServerProcess>(TAVREL_SERVER_EXE, std::vector<std::string>{"--demo"});
        ASSERT_TRUE(Server->Running()) << Server->Log();
    }

    void TearDown() override {
        CloseWindow();
        ResetStartupHooks();
        SetTerminationHandler({});
        if (Server) {
            // The server program ends cleanly on SIGTERM.
            EXPECT_EQ(Server->Stop(), 0) << Server->Log();
        }
        Server.reset();
        Settings.reset();
    }

    // The program started with the server's address, its port and patient 100, the user's codes
    // typed into the sign-on window (and a division taken with OK when the user is asked for one).
    bool Start(const TDemoUser& user = kDemoProvider) {
        const QStringList arguments = {u"S="_s + QString::fromStdString(Server->Host()),
                                       u"P="_s + QString::number(Server->Port()), u"D=100"_s};
        StartupHooks().Arguments = [arguments] { return arguments; };
        StartupHooks().Connect = [arguments](const QString& context) {
            return ConnectFromCommandLine(context, arguments);
        };
        Window = std::make_unique<TfrmTavrel>();
        bool typed = false;
        auto signOn = DriveNextModal<TfrmSignon>(
            u"frmSignon"_s,
            [&typed, &user](TfrmSignon* window) {
                auto* access = window->findChild<QLineEdit*>(u"edtAccessCode"_s);
                auto* verify = window->findChild<QLineEdit*>(u"edtVerifyCode"_s);
                if (!ActivateAndWait(window) || !WaitForFocus(access)) {
                    window->reject();
                    return;
                }
                QTest::keyClicks(Focused(), user.Access);
                QTest::keyClick(Focused(), Qt::Key_Tab);
                if (!WaitForFocus(verify)) {
                    window->reject();
                    return;
                }
                QTest::keyClicks(Focused(), user.Verify);
                QTest::keyClick(Focused(), Qt::Key_Return);
                typed = true;
            },
            30000);
        std::unique_ptr<TModalDriver> division;
        if (user.ChoosesDivision)
            division = DriveNextModal<TSelDivForm>(
                u"SelDivForm"_s,
                [](TSelDivForm* dialog) {
                    auto* ok = dialog->findChild<QPushButton*>(u"btnOk"_s);
                    if (FocusInto(ok))
                        QTest::keyClick(Focused(), Qt::Key_Space);
                    else
                        dialog->reject();
                },
                30000);
        const bool started = Window->FormCreate();
        EXPECT_TRUE(signOn->Done()) << "the sign-on window never showed";
        EXPECT_TRUE(typed) << "the sign-on window never had the focus in its access code";
        if (division) {
            EXPECT_TRUE(division->Done()) << "the division was never asked";
        }
        if (!started)
            return false;
        BridgeDialog = std::make_unique<TBridgeCommentDlg>(Window.get());
        Window->SetBridgeCommentDialog(BridgeDialog.get());
        return ActivateAndWait(Window.get());
    }

    // Ends the run as the program's end does (the window goes, the connection with it).
    void CloseWindow() {
        if (Window && Window->isVisible())
            Window->close();
        BridgeDialog.reset();
        Window.reset();
        ResetRemoteCallLayer();
    }

    template <typename T> T* Find(const char* name) const {
        T* widget = Window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    bool Enter(QWidget* control) {
        const bool focused = FocusInto(control);
        EXPECT_TRUE(focused) << control->objectName().toStdString();
        return focused;
    }
    void Type(QLineEdit* field, const QString& text) {
        if (!Enter(field))
            return;
        QTest::keyClick(Focused(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(Focused(), text);
    }
    void Type(const char* name, const QString& text) { Type(Find<QLineEdit>(name), text); }
    // Space on a button, check box or radio button, as the keyboard presses it.
    void Press(const char* name) {
        if (Enter(Find<QWidget>(name)))
            QTest::keyClick(Focused(), Qt::Key_Space);
    }
    // The page is chosen on the page tabs with the arrow keys.
    void ShowPage(QTabWidget* pages, QWidget* page) {
        if (!Enter(pages->tabBar()))
            return;
        for (int step = 0; step < pages->count() && pages->currentWidget() != page; ++step)
            QTest::keyClick(Focused(),
                            pages->indexOf(page) > pages->currentIndex() ? Qt::Key_Right : Qt::Key_Left);
        ASSERT_EQ(pages->currentWidget(), page);
    }

    // The "New Flow Sheet Entry" page, chosen on the main and then the information page tabs.
    void ShowNewEntryPage() {
        ShowPage(Window->pcMain(), Window->EnterInfo());
        ShowPage(Find<QTabWidget>("pcInfo"), Find<QWidget>("tsNewFSEntry"));
    }
    // The pill strength typed into cboPS and taken by leaving it with Tab.
    void TypePillStrength(const QString& milligrams) {
        Type(Find<TKDComboBox>("cboPS")->EditBox(), milligrams);
        QTest::keyClick(Focused(), Qt::Key_Tab);
        ASSERT_TRUE(QTest::qWaitFor(
            [this, milligrams] { return Window->Run().PillStrength == milligrams.toFloat(); }));
    }

    // "&Complete visit" with the conditions dialog answered by the keyboard (Service Connected
    // Yes, then OK); the program asks to end.
    void Complete(TScriptedMessageBoxes& boxes) {
        auto conditions = DriveNextModal<TfrmVQE>(
            u"frmVQE"_s,
            [](TfrmVQE* dialog) {
                auto* yes = dialog->findChild<QCheckBox*>(u"chkSCYes"_s);
                auto* ok = dialog->findChild<QPushButton*>(u"btnOK"_s);
                if (!ActivateAndWait(dialog)) {
                    dialog->reject();
                    return;
                }
                if (!yes->isChecked() && FocusInto(yes))
                    QTest::keyClick(Focused(), Qt::Key_Space);
                if (FocusInto(ok))
                    QTest::keyClick(Focused(), Qt::Key_Space);
                else
                    dialog->reject();
            },
            20000);
        // The next draw may be the one already scheduled: the clinician keeps it.
        if (Window->ExitPage()->NextDrawDate() == Window->Run().ScheduledDrawDate.date())
            boxes.Expect(u"Draw Date Not Changed"_s, mbYes);
        Press("btnComp");
        EXPECT_TRUE(QTest::qWaitFor([this] { return Terminations == 1; }, 30000));
        EXPECT_TRUE(conditions->Done());
    }

    std::unique_ptr<TTempSettingsScope> Settings;
    std::unique_ptr<TServerProcess> Server;
    std::unique_ptr<TfrmTavrel> Window;
    std::unique_ptr<TBridgeCommentDlg> BridgeDialog;
    int Terminations = 0;
};

} // namespace acceptance
