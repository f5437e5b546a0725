/*
 * Sets up the parts common to windows that show the server's introduction text. A window creates
 * the text box with MakeIntroBox, passes it with its layout to PrepareIntroWindow, and fills it
 * through LoadIntroText. Screen width and scaling decide between the normal and the large
 * appearance; a process-wide override, when set, replaces the measured screen in
 * CurrentScreenTraits.
 */
#include "IntroWindow.h"

#include "ErrMsg.h"
#include "SgnonCnf.h"
#include "SignOnCalls.h"
#include "SignOnRules.h"
#include "SignonValues.h"
#include "broker/Telvar.h"

#include <QAction>
#include <QDesktopServices>
#include <QDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace signon {

namespace {
std::optional<TScreenTraits>& Override() {
    static std::optional<TScreenTraits> traits;
    return traits;
}
} // namespace

TScreenTraits CurrentScreenTraits() {
    if (Override())
        return *Override();
    TScreenTraits traits;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Qt gives the width in device-independent pixels, so a screen 3840 pixels wide with a
        // ratio of 2 counts as 1920 here, and as a large scheme. Without a screen the width stays
        // 0.
        traits.Width = screen->geometry().width();
        traits.LargeScheme = screen->logicalDotsPerInch() >= 120.0 || screen->devicePixelRatio() >= 1.25;
    }
    return traits;
}

// An empty optional clears the override, so the next CurrentScreenTraits call measures the primary
// screen again.
void SetScreenTraitsOverride(std::optional<TScreenTraits> traits) {
    Override() = traits;
}

QTextBrowser* MakeIntroBox(QDialog* window, const QString& objectName) {
    auto* intro = new QTextBrowser(window);
    intro->setObjectName(objectName);
    intro->setAccessibleName(u"Introduction"_s);
    intro->setReadOnly(true);
    // Keeps the browser from loading a clicked link into the box itself; anchorClicked is still
    // emitted and hands the URL to the desktop.
    intro->setOpenLinks(false);
    intro->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font(u"Courier New"_s, 13);
    font.setStyleHint(QFont::Monospace);
    intro->setFont(font);
    QObject::connect(intro, &QTextBrowser::anchorClicked, intro,
                     [](const QUrl& url) { QDesktopServices::openUrl(url); });
    return intro;
}

void PrepareIntroWindow(QDialog* window, QTextBrowser* intro, QVBoxLayout* layout) {
    window->setWindowFlag(Qt::WindowStaysOnTopHint);
    const TScreenTraits screen = CurrentScreenTraits();
    const bool large = UseLargeAppearance(screen.LargeScheme, screen.Width);
    if (large) {
        QFont font = intro->font();
        font.setPointSize(IntroTextSizeForWidth(screen.Width));
        intro->setFont(font);
    }
    // The defaults are captured after the font change, so the box already has its large size then,
    // and before the stored values are applied, which would otherwise be taken for defaults.
    CaptureSignonDefaults(window, intro);
    ReadRegistrySettings();
    ApplySignonValues(window, intro);
    // Maximised last: placing the window would take the maximised state away again.
    if (large)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);

    auto* properties = new QAction(u"&Properties..."_s, window);
    properties->setObjectName(u"mnuProperties"_s);
    auto* about = new QAction(u"&About "_s + u"Telvar"_s, window);
    about->setObjectName(u"mnuAbout"_s);
    QObject::connect(properties, &QAction::triggered, window, [window, intro] {
        TSignonConfiguration configuration(window, intro);
        configuration.ShowModal();
    });
    QObject::connect(about, &QAction::triggered, window, [window] { ShowAboutTelvar(window); });

    auto* bar = new QMenuBar(window);
    bar->setObjectName(u"mnuBar"_s);
    QMenu* menu = bar->addMenu(u"&Window"_s);
    menu->setObjectName(u"mnuWindow"_s);
    menu->addAction(properties);
    menu->addAction(about);
    layout->setMenuBar(bar);
    // The same two actions serve the menu bar and the context menu; ActionsContextMenu builds the
    // latter from the window's own action list.
    window->addAction(properties);
    window->addAction(about);
    window->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void LoadIntroText(TTelvar& broker, QTextBrowser* intro) {
    try {
        intro->setHtml(IntroTextToHtml(CallForLines(broker, u"JVS INTRO MSG"_s, {})));
    } catch (const EBrokerError&) {
        intro->clear();
    }
}

} // namespace signon
