/*
 * Translates between the sign-on windows' Qt buttons and the program's numeric message-box codes,
 * in both directions. The installed handler turns kind and buttons into flags, shows the box
 * through ShowMessageBox and maps its answer back to a Qt button.
 */
#include "app/SignOnMessages.h"

#include "foundation/MessageBox.h"

int SignOnMessageFlags(signon::TSignOnMessageKind kind, QMessageBox::StandardButtons buttons) {
    int flags = 0;
    switch (kind) {
    case signon::TSignOnMessageKind::Error:
        flags = kMbError;
        break;
    case signon::TSignOnMessageKind::Warning:
        flags = kMbWarning;
        break;
    case signon::TSignOnMessageKind::Information:
        flags = kMbInformation;
        break;
    case signon::TSignOnMessageKind::Question:
        flags = 32;
        break;
    }
    using B = QMessageBox::StandardButton;
    const bool yes = buttons.testFlag(B::Yes);
    const bool no = buttons.testFlag(B::No);
    const bool cancel = buttons.testFlag(B::Cancel);
    // The order of these tests decides mixed sets. Abort, Retry and Ignore together give 2 here,
    // before Retry alone could give 5; Retry with Cancel gives 5 before Cancel could give 1. A
    // warning with Yes, No and Cancel becomes kMbWarning | 3.
    if (buttons.testFlag(B::Abort) || buttons.testFlag(B::Ignore))
        return flags | 2;
    if (yes && no)
        return flags | (cancel ? 3 : 4);
    if (buttons.testFlag(B::Retry))
        return flags | 5;
    if (cancel)
        return flags | 1;
    // Other sets, such as OK alone, add nothing to the kind's flag.
    return flags;
}

QMessageBox::StandardButton SignOnMessageAnswer(int answer) {
    switch (answer) {
    case mbOK:
        return QMessageBox::Ok;
    case mbCancel:
        return QMessageBox::Cancel;
    case mbAbort:
        return QMessageBox::Abort;
    case mbRetry:
        return QMessageBox::Retry;
    case mbIgnore:
        return QMessageBox::Ignore;
    case mbYes:
        return QMessageBox::Yes;
    case mbNo:
        return QMessageBox::No;
    default:
        break;
    }
    return QMessageBox::NoButton;
}

void InstallSignOnMessageBoxes() {
    signon::SetSignOnMessageHandler([](signon::TSignOnMessageKind kind, const QString& caption,
                                       const QString& text, QMessageBox::StandardButtons buttons) {
        return SignOnMessageAnswer(ShowMessageBox(text, caption, SignOnMessageFlags(kind, buttons)));
    });
}
