/*
 * Keeps one program-wide set of replaceable start-up functions, each wired by default to the
 * library that does the work. Callers go through the accessor, which refills emptied entries
 * before handing out the set, so a test can replace or empty single entries; the reset stops the
 * timer and restores them all.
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
    // Key and screen reader are asked through the hooks when the viewer opens, so replaced entries
    // count here too.
    hooks.ShowCallLogViewer = [](QWidget* owner) {
        ::ShowCallLogViewer(
            owner, [](const QString& key) { return StartupHooks().UserHasKey(key); },
            StartupHooks().ScreenReaderActive());
    };
    hooks.ShowHelp = [](QWidget* owner, const QString& topic) { ShowHelpTopic(owner, topic); };
    // Ends with status 1 without running destructors or exit handlers, so nothing still pending is
    // saved or closed.
    hooks.EndProcess = [] { std::_Exit(1); };
    return hooks;
}

TStartupHooks& Storage() {
    static TStartupHooks hooks = Defaults();
    return hooks;
}

template <typename THook> void FillEmpty(THook& hook, const THook& fallback) {
    if (!hook)
        hook = fallback;
}

} // namespace

// An entry a test emptied answers with its default again, so no caller checks for null.
TStartupHooks& StartupHooks() {
    // A second set, never handed out, so replacing an entry in the live set cannot change its
    // fallback. Refilling happens on each call: an entry emptied through a kept reference stays
    // empty until the next one.
    static const TStartupHooks defaults = Defaults();
    TStartupHooks& hooks = Storage();
    FillEmpty(hooks.Arguments, defaults.Arguments);
    FillEmpty(hooks.Connect, defaults.Connect);
    FillEmpty(hooks.StartInactivityTimer, defaults.StartInactivityTimer);
    FillEmpty(hooks.SetInactivityInterval, defaults.SetInactivityInterval);
    FillEmpty(hooks.InactivityTimedOut, defaults.InactivityTimedOut);
    FillEmpty(hooks.ScreenReaderActive, defaults.ScreenReaderActive);
    FillEmpty(hooks.Speak, defaults.Speak);
    FillEmpty(hooks.UserHasKey, defaults.UserHasKey);
    FillEmpty(hooks.ShowCallLogViewer, defaults.ShowCallLogViewer);
    FillEmpty(hooks.ShowHelp, defaults.ShowHelp);
    FillEmpty(hooks.EndProcess, defaults.EndProcess);
    return hooks;
}

void ResetStartupHooks() {
    // The timer holds the action of the window that started it; a fresh start begins afresh.
    StopInactivityTimer();
    // Assigned in place, so references obtained earlier stay valid and see the defaults.
    Storage() = Defaults();
}
