/*
 * Holds the program's single set of replaceable start-up functions, filled with defaults that
 * forward to the real libraries. Callers get a reference to the stored set, so an entry replaced
 * there takes effect at the next use.
 */
#include "app/StartupHooks.h"

#include "accessibility/ScreenReader.h"
#include "foundation/calllog/TfrmBroker.h"
#include "foundation/remote/RemoteCall.h"
#include "foundation/timeout/TACTimeoutTimer.h"
#include "help/ShowHelp.h"

#include <QCoreApplication>

#include <cstdlib>

namespace {

TStartupHooks Defaults() {
    TStartupHooks hooks;
    hooks.Arguments = [] { return QCoreApplication::arguments().mid(1); };
    hooks.Connect = [](const QString& context) { return ConnectFromCommandLine(context); };
    hooks.StartInactivityTimer = [](std::function<void()> action, std::function<bool()> condition) {
        ::StartInactivityTimer(std::move(action), std::move(condition));
    };
    hooks.SetInactivityInterval = [](int milliseconds) { ::SetInactivityInterval(milliseconds); };
    hooks.InactivityTimedOut = [] { return ::InactivityTimedOut(); };
    hooks.ScreenReaderActive = [] { return ::ScreenReaderActive(); };
    hooks.Speak = [](const QString& text) { ::Speak(text); };
    hooks.UserHasKey = [](const QString& key) { return ::UserHasKey(key); };
    // This default goes through StartupHooks() for the key check and the screen reader, so
    // replacements of those two entries reach the viewer as well.
    hooks.ShowCallLogViewer = [](QWidget* owner) {
        ::ShowCallLogViewer(
            owner, [](const QString& key) { return StartupHooks().UserHasKey(key); },
            StartupHooks().ScreenReaderActive());
    };
    hooks.ShowHelp = [](QWidget* owner, const QString& topic) { ShowHelpTopic(owner, topic); };
    // _Exit runs no destructors or atexit handlers, so nothing can hold up the end; the exit
    // status is 1.
    hooks.EndProcess = [] { std::_Exit(1); };
    return hooks;
}

TStartupHooks& Storage() {
    // Built at the first use, not at program load.
    static TStartupHooks hooks = Defaults();
    return hooks;
}

} // namespace

TStartupHooks& StartupHooks() {
    return Storage();
}

void ResetStartupHooks() {
    // The timer holds the action of the window that started it; a fresh start begins afresh.
    StopInactivityTimer();
    // Assigns into the same object, so references handed out earlier stay valid.
    Storage() = Defaults();
}
