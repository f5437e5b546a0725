#pragma once
// Shared by the sign-on tests: the sign-on message boxes recorded instead of shown, a clean
// sign-on window state per test, and screenshots of the windows.
#include "base/MessageBox.h"

#include <QList>
#include <QString>

#include <memory>

class QTimer;
class TModalDriver;
class QWidget;

struct TRecordedMessage {
    TMessageKind Kind;
    QString Caption;
    QString Text;
};

// While it lives every message box is recorded and answered: OK, or `QuestionAnswer` for a
// box that offers Yes and No.
class TRecordedSignOnMessages {
public:
    TRecordedSignOnMessages();
    ~TRecordedSignOnMessages();
    TRecordedSignOnMessages(const TRecordedSignOnMessages&) = delete;
    TRecordedSignOnMessages& operator=(const TRecordedSignOnMessages&) = delete;

    QList<TRecordedMessage> Messages;
    TMessageButton QuestionAnswer = mbYes;

    bool AnyContains(const QString& text) const;
    QString All() const; // for failure output

private:
    TMessageBoxHandler FPrevious;
};

// While it lives, any modal window that opens fails the test and is closed, so a test that
// expects none cannot hang on one.
class TNoModalGuard {
public:
    // Any modal window, or only those of class `className`.
    explicit TNoModalGuard(const char* className = nullptr);
    ~TNoModalGuard();
    TNoModalGuard(const TNoModalGuard&) = delete;
    TNoModalGuard& operator=(const TNoModalGuard&) = delete;

private:
    QTimer* FTimer;
};

// Forgets the sign-on window value sets and pins a plain 1280-pixel screen.
void ResetSignOnState();

// Saves a PNG of the widget as <build>/screenshots/<name>.png.
void SaveScreenshot(QWidget* widget, const QString& name);

// For any test that connects through the sign-on window: arm this before connecting; it types
// the codes into the next "Zelvo Sign-on" window and presses OK. (Divisions, if the user has
// several, need a driver of their own.)
std::unique_ptr<TModalDriver> DriveSignOnWindow(const QString& accessCode, const QString& verifyCode,
                                                int timeoutMs = 10000);
