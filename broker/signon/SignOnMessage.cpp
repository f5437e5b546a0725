/*
 * Shows a sign-on message and returns the button pressed, through the installed handler if there
 * is one and a QMessageBox otherwise.
 */
#include "SignOnMessage.h"

#include "SignOnRules.h"

#include <QApplication>

namespace signon {

namespace {
TSignOnMessageHandler& Handler() {
    // Built on first use, so a handler can be installed even during static start-up.
    static TSignOnMessageHandler handler;
    return handler;
}
} // namespace

void SetSignOnMessageHandler(TSignOnMessageHandler handler) {
    Handler() = std::move(handler);
}

QMessageBox::StandardButton ShowSignOnMessage(TSignOnMessageKind kind, const QString& text, QWidget* parent,
                                              const QString& caption, QMessageBox::StandardButtons buttons) {
    const QString title = caption.isEmpty() ? QGuiApplication::applicationDisplayName() : caption;
    // The handler gets the resolved title but the raw text; line breaks are converted for the real
    // box alone.
    if (Handler())
        return Handler()(kind, title, text, buttons);
    QMessageBox::Icon icon = QMessageBox::Information;
    switch (kind) {
    case TSignOnMessageKind::Error:
        icon = QMessageBox::Critical;
        break;
    case TSignOnMessageKind::Warning:
        icon = QMessageBox::Warning;
        break;
    case TSignOnMessageKind::Question:
        icon = QMessageBox::Question;
        break;
    case TSignOnMessageKind::Information:
        break;
    }
    QMessageBox box(icon, title, DisplayLineBreaks(text), buttons, parent);
    // Sign-on dialogs stay on top too, and without the flag the box could open behind them.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace signon
