/*
 * Asks for the access and verify codes, has the server check them and records the outcome in the
 * broker's LogIn data. PrepareSignOnWindow makes the setup call, fills the server labels and says
 * whether the window is needed. Showing the window loads the introduction once; OK runs TrySignOn
 * and Cancel runs CancelSignOn. Closing goes through done, which stores the geometry, clears the
 * code boxes and ends the help scope, while refused codes leave the window open for another try.
 */
#include "Loginfrm.h"
#include "base/Pieces.h"

#include "CodeEdit.h"
#include "IntroWindow.h"
#include "SignOnCalls.h"
#include "SignOnRules.h"
#include "SignonValues.h"
#include "VCEdit.h"
#include "base/MessageBox.h"
#include "broker/SignOn.h"
#include "broker/Telvar.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Builds the object names from the given name: "Server" yields "lblServer" for the caption and
// "lblServerValue" for the value. The value label is returned so that SetServerValues can fill it
// later.
QLabel* AddValueRow(QGridLayout* grid, int row, QWidget* parent, const QString& caption,
                    const QString& name) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(u"lbl"_s + name);
    auto* value = new QLabel(parent);
    value->setObjectName(u"lbl"_s + name + u"Value"_s);
    value->setAccessibleName(caption);
    value->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    QFont bold = value->font();
    bold.setBold(true);
    value->setFont(bold);
    grid->addWidget(label, row, 0);
    grid->addWidget(value, row, 1);
    return value;
}

} // namespace

TfrmSignon::TfrmSignon(TTelvar& broker, QWidget* parent) : QDialog(parent), FBroker(broker) {
    setObjectName(u"frmSignon"_s);
    setWindowTitle(u"Zelvo Sign-on"_s);

    FIntro = signon::MakeIntroBox(this, u"memIntroText"_s);

    auto* logo = new QLabel(u"Zelvo"_s, this);
    logo->setObjectName(u"imgLogo"_s);
    logo->setAlignment(Qt::AlignCenter);
    logo->setMinimumSize(96, 64);
    logo->setFrameShape(QFrame::StyledPanel);
    QFont logoFont = logo->font();
    logoFont.setBold(true);
    logoFont.setPointSize(logoFont.pointSize() + 6);
    logo->setFont(logoFont);

    auto* values = new QGridLayout;
    FServer = AddValueRow(values, 0, this, u"Server:"_s, u"Server"_s);
    FVolume = AddValueRow(values, 1, this, u"Volume:"_s, u"Volume"_s);
    FUci = AddValueRow(values, 2, this, u"UCI:"_s, u"UCI"_s);
    FPort = AddValueRow(values, 3, this, u"Port:"_s, u"Port"_s);

    auto* codes = new QGridLayout;
    auto* accessLabel = new QLabel(u"Access Code:"_s, this);
    accessLabel->setObjectName(u"lblAccessCode"_s);
    FAccess = signon::MakeCodeEdit(this, u"edtAccessCode"_s, u"Access Code"_s, true);
    accessLabel->setBuddy(FAccess);
    auto* verifyLabel = new QLabel(u"Verify Code:"_s, this);
    verifyLabel->setObjectName(u"lblVerifyCode"_s);
    FVerify = signon::MakeCodeEdit(this, u"edtVerifyCode"_s, u"Verify Code"_s, true);
    verifyLabel->setBuddy(FVerify);
    codes->addWidget(accessLabel, 0, 0);
    codes->addWidget(FAccess, 0, 1);
    codes->addWidget(verifyLabel, 1, 0);
    codes->addWidget(FVerify, 1, 1);
    FChangeVerify = new QCheckBox(u"Change Verify Code"_s, this);
    FChangeVerify->setObjectName(u"ckbChangeVerify"_s);
    codes->addWidget(FChangeVerify, 2, 1);

    auto* ok = new QPushButton(u"&OK"_s, this);
    ok->setObjectName(u"btnOk"_s);
    ok->setDefault(true);
    ok->setAutoDefault(true);
    auto* cancel = new QPushButton(u"&Cancel"_s, this);
    cancel->setObjectName(u"btnCancel"_s);
    // Keeps Cancel from becoming the default button when it gets the focus, so OK stays the
    // default.
    cancel->setAutoDefault(false);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();

    auto* lower = new QHBoxLayout;
    lower->addWidget(logo);
    lower->addLayout(values);
    lower->addSpacing(16);
    lower->addLayout(codes);
    lower->addSpacing(8);
    lower->addLayout(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FIntro, 1);
    layout->addLayout(lower);
    resize(720, 520);

    connect(ok, &QPushButton::clicked, this, &TfrmSignon::TrySignOn);
    connect(cancel, &QPushButton::clicked, this, &TfrmSignon::CancelSignOn);

    // Comes after the layout and the resize, because the window as built so far is taken as the
    // set of defaults.
    signon::PrepareIntroWindow(this, FIntro, layout);
    FAccess->setFocus();
}

TfrmSignon::~TfrmSignon() {
    ClearCodes();
}

void TfrmSignon::SetServerValues(const QString& server, const QString& volume, const QString& uci,
                                 const QString& port) {
    FServer->setText(server);
    FVolume->setText(volume);
    FUci->setText(uci);
    FPort->setText(port);
}

void TfrmSignon::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!FIntroLoaded) {
        // Set before the call, so a later show event does not ask the server again, even when the
        // first load failed.
        FIntroLoaded = true;
        signon::LoadIntroText(FBroker, FIntro);
    }
    FHelp.Begin();
    raise();
    activateWindow();
    FAccess->setFocus();
}

void TfrmSignon::ClearCodes() {
    FAccess->clear();
    FVerify->clear();
}

void TfrmSignon::TrySignOn() {
    FSignedOn = false;
    try {
        const signon::AccessVerifyPair codes = signon::SplitAccessVerify(FAccess->text(), FVerify->text());
        // Incomplete codes close the window as a cancelled attempt, before the server is asked.
        if (!codes.Complete) {
            CancelSignOn();
            return;
        }
        const QStringList reply = signon::CallForLines(
            FBroker, u"JVS AV CODE"_s, {signon::Scramble(codes.Access + u";"_s + codes.Verify)});
        if (LineAt(reply, 1) == u"1"_s) {
            FBroker.LogIn().ErrorText = LineAt(reply, 3);
            ShowMessageBox(LineAt(reply, 3), ProgramCaption(), kMbError);
            done(QDialog::Rejected);
            return;
        }
        if (LineAt(reply, 2) == u"1"_s) {
            ShowMessageBox(u"You must change your VERIFY CODE at this time."_s, ProgramCaption(), kMbWarning);
            TVCEdit change(FBroker, this);
            FSignedOn = change.ChangeVCKnowOldVC(codes.Verify);
            // The server names the user only once the code is changed.
            if (FSignedOn && LineAt(reply, 0) != u"0"_s)
                FBroker.LogIn().DUZ = LineAt(reply, 0);
            else if (!FSignedOn)
                FBroker.LogIn().ErrorText = u"Expired Verify Code"_s;
            done(FSignedOn ? QDialog::Accepted : QDialog::Rejected);
            return;
        }
        if (LineAt(reply, 0) == u"0"_s || LineAt(reply, 0).isEmpty()) {
            ClearCodes();
            ShowMessageBox(LineAt(reply, 3), ProgramCaption(), kMbError);
            FAccess->setFocus();
            return;
        }
        FSignedOn = true;
        FBroker.LogIn().DUZ = LineAt(reply, 0);
        if (FChangeVerify->isChecked()) {
            TVCEdit change(FBroker, this);
            // The result is not used: the sign-on already counts, so a voluntary change that
            // returns false still ends in Accepted.
            change.ChangeVCKnowOldVC(codes.Verify);
        }
        done(QDialog::Accepted);
    } catch (const std::exception&) {
        // A failed check (a lost connection, a refused call) ends the attempt as Cancel does.
        CancelSignOn();
    }
}

void TfrmSignon::CancelSignOn() {
    FSignedOn = false;
    FBroker.LogIn().ErrorText = u"User Cancelled Login Process"_s;
    done(QDialog::Rejected);
}

// QDialog sends Escape and the window's close button here, so both leave the same error text as
// Cancel. CancelSignOn calls done and not reject, so there is no loop.
void TfrmSignon::reject() {
    CancelSignOn();
}

void TfrmSignon::done(int result) {
    // The geometry is stored first, while the window is still open; QDialog::done hides it.
    signon::StoreClosingGeometry(this);
    ClearCodes();
    FHelp.End();
    QDialog::done(result);
}

bool PrepareSignOnWindow(TTelvar& broker, TfrmSignon& window) {
    // Without a security phrase the user's SID text identifies the caller; with one, the scrambled
    // phrase is sent behind a fixed prefix.
    const QString identity = broker.SecurityPhrase().isEmpty()
                                 ? signon::Scramble(UserSidText())
                                 : u"-35^"_s + signon::Scramble(broker.SecurityPhrase());
    // Clears an older error, so that the test after the call sees only an error from this call. On
    // such an error the window is shown without its server labels being filled.
    broker.SetTelvarError(QString());
    const QStringList reply = signon::CallForLines(broker, u"JVS SIGNON SETUP"_s, {identity, u"1"_s});
    if (!broker.TelvarError().isEmpty())
        return true;
    window.SetServerValues(LineAt(reply, 0), LineAt(reply, 1), LineAt(reply, 2),
                           QString::number(broker.ListenerPort()));
    broker.LogIn().IsProductionAccount = false;
    broker.LogIn().DomainName.clear();
    if (reply.size() > 7) {
        broker.LogIn().DomainName = LineAt(reply, 6);
        broker.LogIn().IsProductionAccount = LineAt(reply, 7) == u"1"_s;
    }
    return reply.size() < 6 || LineAt(reply, 5) != u"1"_s;
}
