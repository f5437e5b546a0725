/*
 * Lets the user replace a verify code and reports whether the server accepted the change. TVCEdit
 * runs the window, which checks the three codes locally, sends them in one call and stays open
 * after a refusal so the user can try again. A broker error in a call is kept in the window, which
 * closes, and ChangeVC throws it again once the modal loop has ended.
 */
#include "VCEdit.h"
#include "base/Pieces.h"

#include "CodeEdit.h"
#include "SignOnCalls.h"
#include "SignOnRules.h"
#include "base/MessageBox.h"
#include "broker/Telvar.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmVCEdit::TfrmVCEdit(TTelvar& broker, QWidget* parent) : QDialog(parent), FBroker(broker) {
    setObjectName(u"frmVCEdit"_s);
    setWindowTitle(u"Change Zelvo Verify Code"_s);
    setWindowFlag(Qt::WindowStaysOnTopHint);

    FOld = signon::MakeCodeEdit(this, u"edtOldVC"_s, u"Old verify code"_s, false);
    FNew = signon::MakeCodeEdit(this, u"edtNewVC"_s, u"New verify code"_s, false);
    FConfirm = signon::MakeCodeEdit(this, u"edtConfirmVC"_s, u"Confirm new verify code"_s, false);
    auto* form = new QFormLayout;
    auto addRow = [this, form](const QString& caption, const QString& name, QLineEdit* edit) {
        auto* label = new QLabel(caption, this);
        label->setObjectName(name);
        // The buddy makes the caption's & shortcut move the focus to its box.
        label->setBuddy(edit);
        form->addRow(label, edit);
    };
    addRow(u"&Old verify code:"_s, u"lblOldVC"_s, FOld);
    addRow(u"&New verify code:"_s, u"lblNewVC"_s, FNew);
    addRow(u"Con&firm new verify code:"_s, u"lblConfirmVC"_s, FConfirm);

    FOk = new QPushButton(u"&OK"_s, this);
    FOk->setObjectName(u"btnOk"_s);
    auto* cancel = new QPushButton(u"&Cancel"_s, this);
    cancel->setObjectName(u"btnCancel"_s);
    // Without this, Qt could let Enter press Cancel when that button has the focus; Help is
    // treated likewise.
    cancel->setAutoDefault(false);
    auto* help = new QPushButton(u"&Help"_s, this);
    help->setObjectName(u"btnHelp"_s);
    help->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(FOk);
    buttons->addWidget(cancel);
    buttons->addWidget(help);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(FOk, &QPushButton::clicked, this, &TfrmVCEdit::TryChange);
    connect(cancel, &QPushButton::clicked, this, &TfrmVCEdit::reject);
    connect(help, &QPushButton::clicked, this, &TfrmVCEdit::ShowHelp);
    for (QLineEdit* edit : {FOld, FNew, FConfirm})
        connect(edit, &QLineEdit::textChanged, this, &TfrmVCEdit::UpdateDefaultButton);
    // textEdited is emitted for the user's typing but not for setText() or clear(), so changes
    // made by the code do not count as edits.
    connect(FNew, &QLineEdit::textEdited, this, [this] { FNewEdited = true; });
    FNew->installEventFilter(this);
    UpdateDefaultButton();
}

TfrmVCEdit::~TfrmVCEdit() {
    for (QLineEdit* edit : {FOld, FNew, FConfirm})
        edit->clear();
}

void TfrmVCEdit::SetKnownOldCode(const QString& oldCode) {
    // Setting the text emits textChanged, which also refreshes the default button.
    FOld->setText(oldCode);
    FOld->setEnabled(false);
    FNew->setFocus();
}

bool TfrmVCEdit::eventFilter(QObject* watched, QEvent* event) {
    // Leaving the new-code box after editing it starts the count of mismatches afresh.
    if (watched == FNew && event->type() == QEvent::FocusOut && FNewEdited) {
        FNewEdited = false;
        FFailures = 0;
    }
    // The event is only observed; the base class result lets the box handle it as usual.
    return QDialog::eventFilter(watched, event);
}

// Enter triggers OK only once all three boxes hold text. Runs after every text change and once at
// construction.
void TfrmVCEdit::UpdateDefaultButton() {
    const bool complete = !FOld->text().isEmpty() && !FNew->text().isEmpty() && !FConfirm->text().isEmpty();
    FOk->setDefault(complete);
    FOk->setAutoDefault(complete);
}

void TfrmVCEdit::TryChange() {
    using signon::TVerifyChangeStep;
    const QString oldCode = FOld->text().toUpper();
    const QString newCode = FNew->text().toUpper();
    const QString confirm = FConfirm->text().toUpper();
    // The boxes show the upper-case form that is compared and sent: "abc1" becomes "ABC1".
    FOld->setText(oldCode);
    FNew->setText(newCode);
    FConfirm->setText(confirm);

    const TVerifyChangeStep step = signon::DecideVerifyChange(oldCode, newCode, confirm, FFailures);
    auto refuse = [this](const QString& reason) {
        ShowMessageBox(signon::VerifyNotChangedText(reason), ProgramCaption(), kMbWarning);
    };
    // SameCode and MismatchReset make the user enter the new code again, MismatchRetry only the
    // confirmation. Only Send goes on to the server.
    switch (step) {
    case TVerifyChangeStep::SameCode:
    case TVerifyChangeStep::MismatchReset:
        FNew->clear();
        FConfirm->clear();
        refuse(signon::VerifyRefusalReason(step));
        FNew->setFocus();
        // The emptied box counts as unedited, so leaving it without typing does not reset
        // FFailures.
        FNewEdited = false;
        return;
    case TVerifyChangeStep::MismatchRetry:
        FConfirm->clear();
        refuse(signon::VerifyRefusalReason(step));
        FConfirm->setFocus();
        return;
    case TVerifyChangeStep::Send:
        break;
    }
    // The three codes are scrambled one by one and travel as a single argument, with ^ between
    // them.
    const QString argument =
        signon::Scramble(oldCode) + u"^"_s + signon::Scramble(newCode) + u"^"_s + signon::Scramble(confirm);
    QStringList reply;
    try {
        reply = signon::CallForLines(FBroker, u"JVS CVC"_s, {argument});
    } catch (const EBrokerError& error) {
        CloseAfterFailure(error);
        return;
    }
    if (LineAt(reply, 0) == u"0"_s) {
        ShowMessageBox(u"Your VERIFY CODE has been changed"_s, ProgramCaption(), kMbInformation);
        FChanged = true;
        accept();
        return;
    }
    FNew->clear();
    FConfirm->clear();
    refuse(LineAt(reply, 1));
    FNew->setFocus();
    FNewEdited = false;
}

// Reached by the Cancel button, by Escape and by closing the window, so each of them shows this
// message.
void TfrmVCEdit::reject() {
    FOld->setText(FOld->text().toUpper());
    ShowMessageBox(u"Your VERIFY code was not changed.\rYou chose to cancel the change.\r"_s,
                   ProgramCaption(), kMbInformation);
    QDialog::reject();
}

void TfrmVCEdit::CloseAfterFailure(const EBrokerError& error) {
    // An error must not pass through the window's event loop: the window closes without a
    // change and the controller deals with the error once the loop has returned.
    FCallFailure = error;
    // Calls done() directly because reject() would tell the user that they chose to cancel.
    QDialog::done(QDialog::Rejected);
}

void TfrmVCEdit::ShowHelp() {
    // The help line is fetched once per window. A separate flag records this, so an empty line is
    // not requested again; a failed call closes the window.
    if (!FHaveHelp) {
        try {
            FHelpLine = LineAt(signon::CallForLines(FBroker, u"JVS AV HELP"_s, {}), 0);
        } catch (const EBrokerError& error) {
            CloseAfterFailure(error);
            return;
        }
        FHaveHelp = true;
    }
    ShowMessageBox(signon::VerifyHelpText(FOld->text().isEmpty(), FHelpLine), ProgramCaption(),
                   kMbInformation);
}

TVCEdit::~TVCEdit() {
    FOldCode.fill(u' ');
}

bool TVCEdit::ChangeVCKnowOldVC(const QString& oldCode) {
    FOldCode = oldCode;
    return ChangeVC();
}

bool TVCEdit::ChangeVC() {
    try {
        TfrmVCEdit window(FBroker, FParent);
        // A known code of 7 characters leaves the old-code box empty and editable; one of 8 fills
        // and locks it.
        if (FOldCode.size() >= 8)
            window.SetKnownOldCode(FOldCode);
        window.raise();
        window.activateWindow();
        const bool accepted = window.exec() == QDialog::Accepted;
        // The throw copies the error, so it outlives the window, which is destroyed before the
        // handler below runs.
        if (window.CallFailure())
            throw *window.CallFailure();
        return accepted && window.Changed();
    } catch (const EBrokerError& error) {
        FBroker.SetTelvarError(QString::fromLatin1(error.what()));
        // A failure handler, when set, takes the place of the exception. Without one the error
        // goes on to the caller, except in quiet mode, where only the stored text and the false
        // result remain.
        if (FBroker.OnTelvarFailure)
            FBroker.OnTelvarFailure(FBroker);
        else if (FBroker.ShowErrorMsgs() != TShowErrorMsgs::semQuiet)
            throw;
        return false;
    }
}
