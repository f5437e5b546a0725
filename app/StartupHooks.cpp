#include "app/StartupHooks.h"

#include "app/RemoteCalls.h"
#include "base/MessageBox.h"
#include "foundation/remote/RemoteCall.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdlib>

namespace {

TStartupHooks Defaults() {
    TStartupHooks hooks;
    hooks.Arguments = [] { return QCoreApplication::arguments().mid(1); };
    hooks.Connect = [](const QString& context) { return ConnectFromCommandLine(context); };
    hooks.StartInactivityTimer = [](std::function<void()>, std::function<bool()>) {};
    hooks.SetInactivityInterval = [](int) {};
    hooks.InactivityTimedOut = [] { return false; };
    hooks.ScreenReaderActive = [] { return false; };
    hooks.Speak = [](const QString&) {};
    hooks.UserHasKey = [](const QString& key) {
        return app::CallLine(QStringLiteral("KDWU HASKEY"), {key}) == u"1";
    };
    hooks.ShowCallLogViewer = [](QWidget*) {};
    hooks.ShowHelpContents = [](QWidget*) {
        QDir::setCurrent(QCoreApplication::applicationDirPath());
        ShowMessageBox(
            QStringLiteral("The help file \"Tavrel_help_file.chm\" is not available on this workstation."),
            QStringLiteral("Help"), kMbInformation);
    };
    hooks.EndProcess = [] { std::_Exit(1); };
    return hooks;
}

TStartupHooks& Storage() {
    static TStartupHooks hooks = Defaults();
    return hooks;
}

} // namespace

TStartupHooks& StartupHooks() {
    return Storage();
}

void ResetStartupHooks() {
    Storage() = Defaults();
}
