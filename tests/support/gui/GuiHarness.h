#pragma once
// Test harness for widget tests: a scripted message box, a driver for the next modal dialog and
// a temporary settings scope. Tests run offscreen (QT_QPA_PLATFORM=offscreen).
#include "base/MessageBox.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QApplication;

// Creates the one QApplication of the test run when there is none yet (offscreen unless the
// environment names another platform) and returns it.
QApplication* EnsureGuiApplication();

// Shows `window` when hidden, makes it the active window and waits until the platform reports
// it active; false when it never became active. Call it before anything that depends on focus:
// focus-in and focus-out events reach only the widgets of the active window, and under load the
// activation of a freshly shown window comes later than its first events.
[[nodiscard]] bool ActivateAndWait(QWidget* window, int timeoutMs = 10000);

// While it lives, every ShowMessageBox goes to a script of expected boxes instead of a window.
// Each expected box names its caption (compared exactly) and the button to answer. A box that
// is not the next one expected, or an answer the box does not offer, fails the test with the
// box's caption and text; an unexpected box is answered with Cancel or No when offered, else
// with its only button. Expected boxes that never came fail the test when the script ends.
class TScriptedMessageBoxes {
public:
    TScriptedMessageBoxes();
    ~TScriptedMessageBoxes();
    TScriptedMessageBoxes(const TScriptedMessageBoxes&) = delete;
    TScriptedMessageBoxes& operator=(const TScriptedMessageBoxes&) = delete;

    // Expects a box with this caption next; `textContains`, when not empty, must be in its text.
    TScriptedMessageBoxes& Expect(const QString& caption, TMessageButton answer,
                                  const QString& textContains = {});
    // Answers every further box with this caption the same way, in any number and order.
    TScriptedMessageBoxes& Always(const QString& caption, TMessageButton answer);

    // Every box shown so far, in order.
    const QList<TMessageBoxRequest>& Shown() const { return FShown; }
    int Pending() const { return int(FExpected.size()); }

private:
    struct TExpected {
        QString Caption;
        TMessageButton Answer;
        QString TextContains;
    };
    int Answer(const TMessageBoxRequest& request);

    std::vector<TExpected> FExpected;
    std::vector<TExpected> FAlways;
    QList<TMessageBoxRequest> FShown;
    TMessageBoxHandler FPrevious;
};

// Runs `action` on the next modal dialog that is of class T (qobject_cast) and, when
// `objectName` is not empty, has that object name. Polls from the event loop, so arm it before
// the code that opens the dialog. When no such dialog appears within `timeoutMs`, the test
// fails and any open modal dialog is rejected so the test cannot hang.
class TModalDriver {
public:
    using TAction = std::function<void(QWidget*)>;
    TModalDriver(const char* className, QString objectName, TAction action, int timeoutMs = 5000);
    ~TModalDriver();
    TModalDriver(const TModalDriver&) = delete;
    TModalDriver& operator=(const TModalDriver&) = delete;

    bool Done() const;

    struct TState;

private:
    std::shared_ptr<TState> FState;
};

template <class T>
std::unique_ptr<TModalDriver> DriveNextModal(const QString& objectName, std::function<void(T*)> action,
                                             int timeoutMs = 5000) {
    return std::make_unique<TModalDriver>(
        T::staticMetaObject.className(), objectName,
        [action = std::move(action)](QWidget* w) { action(qobject_cast<T*>(w)); }, timeoutMs);
}

// Points QSettings (native and INI, user and system scope) at a fresh temporary folder for the
// life of the scope, so tests neither see nor change the real settings.
class TTempSettingsScope {
public:
    TTempSettingsScope();
    ~TTempSettingsScope();
    TTempSettingsScope(const TTempSettingsScope&) = delete;
    TTempSettingsScope& operator=(const TTempSettingsScope&) = delete;

    QString Path() const { return FDir.path(); }

private:
    QTemporaryDir FDir;
};

// Clicks the button of the standard message box that answers `button` (for tests that let the
// real dialog show).
void ClickMessageBoxButton(QWidget* box, TMessageButton button);
