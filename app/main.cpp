// Program entry of the clinician's client: splash, title and help file, the main window and
// its companion dialogs, then the message loop. A start-up that ends the program never
// shows the main window.
#include "app/TavrelApplication.h"
#include "app/TfrmTavrel.h"
#include "app/dialogs/TBridgeCommentDlg.h"
#include "app/dialogs/TfrmCosign.h"
#include "app/dialogs/TfrmSplashTVL.h"

#include "accessibility/AccessibleNames.h"
#include "accessibility/ScreenReader.h"
#include "encounter/TfrmVQE.h"

#include "broker/SharedBroker.h"
#include "broker/Telvar.h"
#include "broker/signon/Rpcconf1.h"
#include "broker/signon/SignOnWindows.h"
#include "foundation/remote/RemoteCall.h"
#include "help/ShowHelp.h"

#include "version/BuildVersion.h"

#include <QApplication>

#include <sys/prctl.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kClientUsage =
    "usage: tavrel [S=SERVER] [P=PORT] [D=PATIENT] [SWITCH...]\n"
    "       tavrel --help | --version\n"
    "Without S= and P= the client offers the list of known servers. See tavrel(1).\n";

// --help and --version are answered before anything opens a window (or needs a display).
bool AnswersWithoutWindow(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kClientUsage, stdout);
            return true;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("tavrel %s\n", TavrelBuildVersion());
            return true;
        }
    }
    return false;
}

// The server choice the connect runs when the command line names no server or port.
int ChooseServerWithWindow(QString& server, QString& port) {
    QString sshUser;
    if (!ChooseServer(server, port, sshUser))
        return 2;
    if (!sshUser.isEmpty())
        EnsureSharedBroker(qApp).SetSSHUser(sshUser);
    return 1;
}

} // namespace

int main(int argc, char* argv[]) {
    // The electronic signature code lives in memory until the note is signed: the program
    // writes no core dump that could keep it.
    prctl(PR_SET_DUMPABLE, 0);
    if (AnswersWithoutWindow(argc, argv))
        return 0;
    // A failure no handler caught is shown, not the end of the program.
    TTavrelApplication application(argc, argv);
    ShowSplash();
    // The name only: a display name would be appended to every window title (" — Tavrel"),
    // and each box's and dialog's title is its caption alone. Boxes without a caption of their
    // own still read the program's name from here.
    QApplication::setApplicationName(QStringLiteral("Tavrel"));
    application.setProperty("helpFile", InstalledHelpFile());
    // Every window's controls get their accessible names as they are first shown; with a screen
    // reader, disabled controls get their placeholders.
    InstallAccessibilityLayer(&application, ScreenReaderActive());

    // Sign-on goes through the sign-on windows, the server choice through its dialog.
    InstallSignOnWindows();
    SetServerChooser(ChooseServerWithWindow);

    TfrmTavrel window;
    if (!window.FormCreate()) {
        CloseSplash();
        return 1;
    }
    // The companion dialogs live for the run next to the main window.
    TfrmCosign cosign(&window);
    window.SetCosignDialog(&cosign);
    TBridgeCommentDlg bridgeComments(&window);
    window.SetBridgeCommentDialog(&bridgeComments);
    TfrmVQE serviceConnection(&window);
    window.SetVQEDialog(&serviceConnection);
    window.show();
    // The start-up brought the window to the front before it was shown; now that it is on
    // screen it takes the focus, so its activation closes the splash and announces a due reminder.
    window.raise();
    window.activateWindow();
    return QApplication::exec();
}
