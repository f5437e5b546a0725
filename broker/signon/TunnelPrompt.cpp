/*
 * Asks for one line of text in a small dialog that stays on top, used for the SSH user name and
 * for the Plink password. Each Ask function runs its own prompt modally and returns the text, or
 * an empty string when the prompt is cancelled.
 */
#include "TunnelPrompt.h"

#include "CodeEdit.h"
#include "DialogButtons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmTunnelPrompt::TfrmTunnelPrompt(const QString& caption, const QString& line1, const QString& line2,
                                   bool masked, QWidget* parent)
    : QDialog(parent) {
    setObjectName(masked ? u"frmPlinkPassword"_s : u"frmSshUser"_s);
    setWindowTitle(caption);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* first = new QLabel(line1, this);
    first->setObjectName(u"lblPrompt1"_s);
    auto* second = new QLabel(line2, this);
    second->setObjectName(u"lblPrompt2"_s);
    // The masked form gets its box from MakeCodeEdit, the plain one is an ordinary line edit. Both
    // carry the same object name, so the box is found alike in either form.
    if (masked) {
        FEdit = signon::MakeCodeEdit(this, u"edtValue"_s, caption, false);
    } else {
        FEdit = new QLineEdit(this);
        FEdit->setObjectName(u"edtValue"_s);
        FEdit->setAccessibleName(caption);
    }
    auto* ok = signon::MakeOkButton(this, u"OK"_s);
    auto* buttons = signon::MakeButtonRow(ok, false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(first);
    layout->addWidget(second);
    layout->addWidget(FEdit);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

TfrmTunnelPrompt::~TfrmTunnelPrompt() {
    // The box still exists here, because child widgets are deleted later, in the base class
    // destructor.
    FEdit->clear();
}

QString TfrmTunnelPrompt::Text() const {
    return FEdit->text();
}

QString AskTunnelSshUser(QWidget* parent) {
    TfrmTunnelPrompt prompt(u"Enter SSH username"_s, u"Enter the username for the SSH connection:"_s,
                            u"Or Enter it on the  command line as  SSHUser=username"_s, false, parent);
    // The text is read while the prompt is still alive. Accepting an empty box and cancelling both
    // give an empty string.
    return prompt.exec() == QDialog::Accepted ? prompt.Text() : QString();
}

QString AskTunnelPlinkPassword(QWidget* parent) {
    TfrmTunnelPrompt prompt(u"Enter Plink Password"_s, u"Enter your Plink Password - or enter it on the "_s,
                            u"Command Line as  SSHpw=password"_s, true, parent);
    return prompt.exec() == QDialog::Accepted ? prompt.Text() : QString();
}
