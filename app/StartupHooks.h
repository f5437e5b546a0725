#pragma once
// What the main window asks of the rest of the program at start-up and while it runs: the
// command line, the connection, the inactivity timer, the screen reader, the call-log
// viewer and the help. Each has a working default wired to the library that provides it;
// tests replace single entries (their own command line, a silent sign-on). No entry is ever
// empty when read: one left empty answers with its default.
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

struct TStartupHooks {
    // The program's arguments without the program name.
    std::function<QStringList()> Arguments;
    // Opens the connection from the command line with the application context.
    std::function<bool(const QString& context)> Connect;
    std::function<void(std::function<void()> action, std::function<bool()> condition)> StartInactivityTimer;
    std::function<void(int milliseconds)> SetInactivityInterval;
    std::function<bool()> InactivityTimedOut;
    std::function<bool()> ScreenReaderActive;
    std::function<void(const QString& text)> Speak;
    std::function<bool(const QString& key)> UserHasKey;
    std::function<void(QWidget* owner)> ShowCallLogViewer;
    // Opens the help at a page of the guide ("flowsheet.html").
    std::function<void(QWidget* owner, const QString& topic)> ShowHelp;
    // Ends the process at once (a time-out whose closing failed).
    std::function<void()> EndProcess;
};

TStartupHooks& StartupHooks();
// Puts every hook back to its default.
void ResetStartupHooks();
