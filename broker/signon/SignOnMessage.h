#pragma once
// The message boxes of the sign-on windows, through one handler that tests can replace.
// (The broker sits below the program's own message box, so it keeps this small one.)
#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;

namespace signon {

enum class TSignOnMessageKind { Error, Warning, Information, Question };

// Returns the button pressed. `buttons` are QMessageBox::StandardButtons.
using TSignOnMessageHandler =
    std::function<QMessageBox::StandardButton(TSignOnMessageKind kind, const QString& caption,
                                              const QString& text, QMessageBox::StandardButtons buttons)>;

// Installs a handler; an empty one restores the real message box.
void SetSignOnMessageHandler(TSignOnMessageHandler handler);

// Caption defaults to the program's standard caption (its display name).
QMessageBox::StandardButton ShowSignOnMessage(TSignOnMessageKind kind, const QString& text, QWidget* parent,
                                              const QString& caption = {},
                                              QMessageBox::StandardButtons buttons = QMessageBox::Ok);

} // namespace signon
