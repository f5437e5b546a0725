/*
 * Shows a centred splash window and keeps track of the one that is open. ShowSplash creates it and
 * has it painted before returning, CloseSplash closes and forgets it, and SplashWindow hands out
 * the current pointer. All three share one guarded pointer, which turns null by itself when the
 * window is destroyed in another way.
 */
#include "app/dialogs/TfrmSplashTVL.h"

#include "foundation/FileVersion.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace {
QPointer<TfrmSplashTVL> GSplash;
}

TfrmSplashTVL::TfrmSplashTVL(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmSplashTVL"));
    setWindowTitle(QStringLiteral("Tavrel Splash Screen"));
    // Closing also frees the window, which has no parent when ShowSplash creates it; CloseSplash
    // relies on this and has no delete of its own.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("pnlSplash"));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    panel->setLineWidth(2);

    const QString version =
        FileVersionValue(QCoreApplication::applicationFilePath(), QStringLiteral("FileVersion"));
    auto* picture = new QLabel(panel);
    picture->setObjectName(QStringLiteral("imgSplash"));
    picture->setPixmap(QApplication::style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(48, 48));
    picture->setAlignment(Qt::AlignCenter);
    FTitle = new QLabel(QStringLiteral("Tavrel Flow Sheet"), panel);
    FTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont = FTitle->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 2);
    FTitle->setFont(titleFont);
    FTitle->setAlignment(Qt::AlignCenter);
    FTitle->setFocusPolicy(Qt::StrongFocus);
    // The title takes the focus when the window is shown, so its accessible name includes the
    // version and a screen reader can announce both at once.
    FTitle->setAccessibleName(FTitle->text() + QStringLiteral(" version ") + version);
    FVersion = new QLabel(QStringLiteral("version ") + version, panel);
    FVersion->setObjectName(QStringLiteral("lblVersion"));
    FVersion->setAlignment(Qt::AlignCenter);
    auto* organisation = new QLabel(QStringLiteral("Maintained by the Tavrel Development Team"), panel);
    organisation->setObjectName(QStringLiteral("lblOrganisation"));
    organisation->setAlignment(Qt::AlignCenter);
    auto* notice = new QPlainTextEdit(panel);
    notice->setObjectName(QStringLiteral("memAccessibility"));
    notice->setReadOnly(true);
    notice->setPlainText(QStringLiteral(
        "This program works with screen readers; every control can be reached with the Tab key."));
    notice->setMaximumHeight(48);
    for (QWidget* w : {static_cast<QWidget*>(FTitle), static_cast<QWidget*>(FVersion),
                       static_cast<QWidget*>(organisation), static_cast<QWidget*>(notice)})
        w->setStyleSheet(QStringLiteral("color: #555555;"));

    auto* inner = new QVBoxLayout(panel);
    inner->addWidget(picture);
    inner->addWidget(FTitle);
    inner->addWidget(FVersion);
    inner->addWidget(organisation);
    inner->addWidget(notice);
    (new QVBoxLayout(this))->addWidget(panel);
    resize(420, 260);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfrmSplashTVL::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FTitle->setFocus();
}

void ShowSplash() {
    if (GSplash)
        return;
    GSplash = new TfrmSplashTVL;
    GSplash->show();
    GSplash->repaint();
    // Handles the waiting window and paint events here, without a return to the main event loop.
    // User input is left out, so no click or key runs a handler in the middle of the caller's
    // work.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void CloseSplash() {
    if (GSplash)
        GSplash->close();
    // close() leaves the deletion to the event loop, so the pointer could still be set at this
    // point. Clearing it makes SplashWindow return nullptr at once and lets ShowSplash create a
    // new window.
    GSplash = nullptr;
}

TfrmSplashTVL* SplashWindow() {
    return GSplash;
}
