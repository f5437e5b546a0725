// Program entry of the clinician's client: splash, title and help file, the main window and
// its companion dialogs, then the message loop. A start-up that ends the program never
// shows the main window.
#include "app/TfrmTavrel.h"
#include "app/dialogs/TBridgeCommentDlg.h"
#include "app/dialogs/TfrmCosign.h"
#include "app/dialogs/TfrmSplashTVL.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    ShowSplash();
    QApplication::setApplicationName(QStringLiteral("Tavrel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tavrel"));
    application.setProperty("helpFile", QStringLiteral("Tavrel_help_file.chm"));

    TfrmTavrel window;
    if (!window.FormCreate()) {
        CloseSplash();
        return 1;
    }
    // The companion dialogs live for the run next to the main window.
    TfrmCosign cosign(&window);
    TBridgeCommentDlg bridgeComments(&window);
    window.SetBridgeCommentDialog(&bridgeComments);
    window.show();
    return QApplication::exec();
}
