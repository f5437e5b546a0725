/*
 * Shows the introduction text with a line about the connection until the user closes the notice.
 * The constructor builds the window and fills the connection line, the first show event loads the
 * introduction, and done() saves the geometry.
 */
#include "SignonMsg.h"

#include "DialogButtons.h"
#include "IntroWindow.h"
#include "SignOnRules.h"
#include "SignonValues.h"
#include "broker/Telvar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmSignonMsg::TfrmSignonMsg(TTelvar& broker, QWidget* parent) : QDialog(parent), FBroker(broker) {
    setObjectName(u"frmSignonMsg"_s);
    setWindowTitle(u"System Use Notification"_s);
    FIntro = signon::MakeIntroBox(this, u"memIntroText"_s);
    FConnection = new QLabel(this);
    FConnection->setObjectName(u"lblConnection"_s);
    FConnection->setWordWrap(true);
    auto* ok = signon::MakeOkButton(this, u"&OK"_s);
    auto* buttons = signon::MakeButtonRow(ok, true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FIntro, 1);
    layout->addWidget(FConnection);
    layout->addLayout(buttons);
    resize(720, 480);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    signon::PrepareIntroWindow(this, FIntro, layout);
    FConnection->setText(signon::NoticeConnectionLine(broker.LumexLogonName(), broker.TelvarError(),
                                                      broker.IPsecSecurity(), broker.LogIn().DomainName,
                                                      broker.IPprotocol()));
}

void TfrmSignonMsg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog can receive more than one show event; the flag limits loading to the first. It is
    // set before the call, so a show event arriving during the load does not start another.
    if (!FIntroLoaded) {
        FIntroLoaded = true;
        signon::LoadIntroText(FBroker, FIntro);
    }
    raise();
    activateWindow();
}

// Both accept() and reject() end here, so the geometry is stored whether the user presses OK or
// Escape.
void TfrmSignonMsg::done(int result) {
    signon::StoreClosingGeometry(this);
    QDialog::done(result);
}
