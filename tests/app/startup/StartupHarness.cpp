/*
 * Drives the main window's start-up in-process for each test. SetUp replaces the process-wide
 * hooks, message box handler and data folder, then starts a server. Start passes that server's
 * address to the window through the hooks, arms a driver for the modal sign-on window and runs
 * FormCreate. TearDown undoes this in an order that keeps the server alive until the window is
 * gone. The hooks and handlers are shared state, so whatever a test replaces lasts until it is
 * restored or reset.
 */
#include "StartupHarness.h"

#include "app/StartupHooks.h"
#include "app/dialogs/TBridgeCommentDlg.h"
#include "broker/signon/IntroWindow.h"
#include "broker/signon/Loginfrm.h"
#include "broker/signon/SignOnWindows.h"
#include "broker/signon/SignonValues.h"
#include "foundation/remote/CallLog.h"
#include "foundation/remote/RemoteCall.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

void TStartupFixture::SetUpTestSuite() {
    EnsureGuiApplication();
}

void TStartupFixture::SetUp() {
    Settings = std::make_unique<TTempSettingsScope>();
    ResetRemoteCallLayer();
    ResetStartupHooks();
    // A screen reader running on the machine that runs the tests must not change what they see.
    StartupHooks().ScreenReaderActive = [] { return false; };
    signon::ResetSignonValues();
    signon::SetScreenTraitsOverride(signon::TScreenTraits{1280, false});
    InstallSignOnWindows();
    // Counts the requests to end the program instead of ending the test process. The lambda
    // captures this, so TearDown has to clear it before the fixture goes.
    SetTerminationHandler([this] { ++Terminations; });
    // A box outside a test's script must never wait for a click that will not come.
    FPreviousBoxes = SetMessageBoxHandler([](const TMessageBoxRequest& request) {
        ADD_FAILURE() << "message box outside the script: " << request.Caption.toStdString() << ": "
                      << request.Text.toStdString();
        // ADD_FAILURE does not stop the test, so an answer is still needed, and the least
        // committing button wins: Yes/No/Cancel gives Cancel, Yes/No gives No, OK alone gives OK.
        return request.Buttons.contains(mbCancel) ? int(mbCancel)
               : request.Buttons.contains(mbNo)   ? int(mbNo)
                                                  : int(mbOK);
    });
    // What the program keeps in the user's data location goes to the test's own folder.
    FPreviousDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(Settings->Path() + QStringLiteral("/data")));
    // ServerOptions is read only here; changing it later in a test has no effect on the running
    // server.
    Server = std::make_unique<TTestServer>(ServerOptions);
}

void TStartupFixture::TearDown() {
    // Window is null when a test never started or has reset it; a window that was never shown is
    // destroyed below without being closed.
    if (Window && Window->isVisible()) {
        // What a test typed and left unsaved is discarded when the window closes at its end.
        TMessageBoxHandler previous = SetMessageBoxHandler([](const TMessageBoxRequest& request) {
            if (request.Caption == u"Visit Not Saved" && request.Buttons.contains(mbNo))
                return int(mbNo);
            ADD_FAILURE() << "message box outside the script: " << request.Caption.toStdString() << ": "
                          << request.Text.toStdString();
            return request.Buttons.contains(mbCancel) ? int(mbCancel)
                   : request.Buttons.contains(mbNo)   ? int(mbNo)
                                                      : int(mbOK);
        });
        Window->close();
        SetMessageBoxHandler(previous);
    }
    // The dialog was built on the window and registered with it, so it goes first, while the
    // window still exists.
    BridgeDialog.reset();
    Window.reset();
    ResetRemoteCallLayer();
    ResetStartupHooks();
    SetTerminationHandler({});
    SetMessageBoxHandler(FPreviousBoxes);
    Server.reset();
    Settings.reset();
    // A null value means the variable was not set and is removed again; one that was set but empty
    // is put back as empty.
    if (FPreviousDataHome.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", FPreviousDataHome);
}

QStringList TStartupFixture::Arguments(const QStringList& extra) const {
    QStringList arguments = {QStringLiteral("S=") + QString::fromStdString(Server->Host()),
                             QStringLiteral("P=") + QString::number(Server->Port())};
    return arguments + extra;
}

bool TStartupFixture::Start(const QStringList& extra) {
    const QStringList arguments = Arguments(extra);
    // The hooks outlive this call, so both lambdas hold their own copy of the arguments.
    StartupHooks().Arguments = [arguments] { return arguments; };
    StartupHooks().Connect = [arguments](const QString& context) {
        return ConnectFromCommandLine(context, arguments);
    };
    // Assignment destroys an earlier window only after the new one is built, so a test that starts
    // twice resets Window first.
    Window = std::make_unique<TfrmTavrel>();

    // Armed before FormCreate, which does not return while the modal sign-on window waits for an
    // answer.
    auto signOn = DriveNextModal<TfrmSignon>(
        QStringLiteral("frmSignon"),
        [this](TfrmSignon* window) {
            if (!ExpectSignOnWindow)
                ADD_FAILURE() << "the sign-on window showed";
            // SignOnAction takes precedence over CancelSignOn and the codes, and must itself see
            // that the window closes.
            if (SignOnAction) {
                SignOnAction(window);
                return;
            }
            // An unexpected window is also rejected, so the start-up ends after the recorded
            // failure instead of waiting.
            if (CancelSignOn || !ExpectSignOnWindow) {
                window->reject();
                return;
            }
            auto* access = window->findChild<QLineEdit*>(QStringLiteral("edtAccessCode"));
            auto* verify = window->findChild<QLineEdit*>(QStringLiteral("edtVerifyCode"));
            if (!WrongVerifyFirst.isEmpty()) {
                // The refusal's box is answered by the test's boxes; the window stays for another try.
                QTest::keyClicks(access, AccessCode);
                QTest::keyClicks(verify, WrongVerifyFirst);
                QTest::keyClick(verify, Qt::Key_Return);
            }
            QTest::keyClicks(access, AccessCode);
            QTest::keyClicks(verify, VerifyCode);
            QTest::keyClick(verify, Qt::Key_Return);
        },
        20000);
    const bool started = Window->FormCreate();
    if (ExpectSignOnWindow) {
        EXPECT_TRUE(signOn->Done()) << "the sign-on window never showed";
    }
    // After a failed start the window is kept, so tests can still read its progress, but no dialog
    // is made.
    if (started) {
        BridgeDialog = std::make_unique<TBridgeCommentDlg>(Window.get());
        Window->SetBridgeCommentDialog(BridgeDialog.get());
    }
    return started;
}

void TStartupFixture::ShowAndActivate() {
    ASSERT_TRUE(ActivateAndWait(Window.get()));
}

QStringList TStartupFixture::CallOrder() {
    QStringList order;
    for (int i = 0; i < CallLogCount(); ++i) {
        QStringList entry;
        LoadCallLogEntry(entry, i);
        // value(0) yields an empty string for an entry without lines, where indexing would assert.
        order << entry.value(0);
    }
    return order;
}

void TStartupFixture::SaveScreenshots(const QString& prefix) {
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
    QDir().mkpath(folder);
    // Pictures taken under a real X server are kept apart from the offscreen ones.
    const QString platform = QGuiApplication::platformName();
    // With prefix "main", page "tsSTAT" is saved as main_tsSTAT.png offscreen and as
    // main_xcb_tsSTAT.png under xcb.
    const QString stem = platform == u"offscreen" ? prefix : prefix + u'_' + platform;
    QTabWidget* pages = Window->pcMain();
    const int current = pages->currentIndex();
    Window->resize(1200, 800);
    for (int i = 0; i < pages->count(); ++i) {
        pages->setCurrentIndex(i);
        // Lets the page switch and resize take effect before the window is grabbed.
        QCoreApplication::processEvents();
        const QString name = pages->widget(i)->objectName();
        EXPECT_TRUE(Window->grab().save(folder + u'/' + stem + u'_' + name + QStringLiteral(".png")))
            << name.toStdString();
    }
    pages->setCurrentIndex(current);
}

void TStartupFixture::Sql(const std::string& statement) {
    Server->Db().Exec(statement);
}
