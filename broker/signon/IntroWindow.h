#pragma once
// What the sign-on window and the notice window share: sizing by screen width, the large
// appearance, the stored window settings, the window menu and the introduction text.
#include <QString>
#include <QStringList>

#include <optional>

class QDialog;
class QTextBrowser;
class QVBoxLayout;
class TTelvar;

namespace signon {

struct TScreenTraits {
    int Width = 0;
    // Stands in for a "large" desktop appearance scheme: the desktop scales text or the
    // screen (logical DPI of 120 or more, or a device pixel ratio of 1.25 or more).
    bool LargeScheme = false;
};

// The primary screen's traits, or the ones set with SetScreenTraitsOverride.
TScreenTraits CurrentScreenTraits();
// Pins the screen traits (a test runs on any screen); nothing restores the real screen.
void SetScreenTraitsOverride(std::optional<TScreenTraits> traits);

// The read-only introduction box: links can be clicked and open with the system's handler.
QTextBrowser* MakeIntroBox(QDialog* window, const QString& objectName);

// At creation, after the controls exist: maximise and size the introduction text for a
// large appearance or a narrow screen, take the window's designed values as the defaults,
// read the stored settings and apply them. Adds the window menu ("&Properties...",
// "&About Telvar") as the layout's menu bar and as the window's context menu.
void PrepareIntroWindow(QDialog* window, QTextBrowser* intro, QVBoxLayout* layout);

// "JVS INTRO MSG" into the introduction box; errors leave it empty.
void LoadIntroText(TTelvar& broker, QTextBrowser* intro);

} // namespace signon
