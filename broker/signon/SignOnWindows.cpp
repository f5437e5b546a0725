/*
 * Answers the broker's sign-on questions with modal windows and hands each result back to the
 * caller. The windows for the division and the verify code take the active modal window as parent,
 * so they open on top of the sign-on window that is waiting for them. One InstallSignOnWindows
 * overload sets the default prompts, the other those of a single broker.
 */
#include "SignOnWindows.h"

#include "Loginfrm.h"
#include "SelDiv.h"
#include "SignonMsg.h"
#include "TunnelPrompt.h"
#include "VCEdit.h"
#include "base/MessageBox.h"
#include "broker/Telvar.h"

#include <QApplication>
#include <QPointer>

void TSignOnWindows::ShowSignOnNotice(TTelvar& broker) {
    TfrmSignonMsg notice(broker);
    notice.exec();
}

bool TSignOnWindows::ShowSignOnWindow(TTelvar& broker) {
    // The window that had the foreground gets it back afterwards.
    const QPointer<QWidget> previous = QApplication::activeWindow();
    bool signedOn = false;
    {
        // The inner block destroys the sign-on window before the earlier window is activated
        // again.
        TfrmSignon window(broker);
        window.raise();
        // When the preparation returns false the window is not run and the result stays false.
        if (PrepareSignOnWindow(broker, window))
            signedOn = window.exec() == QDialog::Accepted && window.SignedOn();
    }
    // The QPointer is null when no window was active, and also when that window was destroyed
    // during the sign-on.
    if (previous)
        previous->activateWindow();
    return signedOn;
}

std::optional<QString> TSignOnWindows::ChooseDivision(TTelvar&, const QStringList& entries, int preselected) {
    // Asked while the sign-on window (on top) is open: the choice belongs to it.
    return SelectDivision(entries, preselected, QApplication::activeModalWidget());
}

bool TSignOnWindows::ChangeVerifyCode(TTelvar& broker, const QString& oldCode) {
    TVCEdit change(broker, QApplication::activeModalWidget());
    return change.ChangeVCKnowOldVC(oldCode);
}

void TSignOnWindows::ShowNotice(const QString& text) {
    ShowMessageBox(text, ProgramCaption(), kMbInformation);
}

QString TSignOnWindows::AskSshUser() {
    return AskTunnelSshUser();
}

QString TSignOnWindows::AskPlinkPassword() {
    return AskTunnelPlinkPassword();
}

void InstallSignOnWindows() {
    SetDefaultSignOnPrompts(std::make_shared<TSignOnWindows>());
}

void InstallSignOnWindows(TTelvar& broker) {
    broker.SetSignOnPrompts(std::make_shared<TSignOnWindows>());
}
