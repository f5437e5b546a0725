/*
 * Shows read-only text in a small window closed with OK. The constructor builds the empty window,
 * SetText fills it, and ShowAboutTelvar retitles an instance to show the broker version.
 */
#include "ErrMsg.h"

#include "DialogButtons.h"
#include "SignOnRules.h"
#include "broker/Telvar.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmErrMsg::TfrmErrMsg(QWidget* parent) : QDialog(parent) {
    setObjectName(u"frmErrMsg"_s);
    setWindowTitle(u"Error Encountered"_s);
    FText = new QPlainTextEdit(this);
    FText->setObjectName(u"memText"_s);
    FText->setReadOnly(true);
    auto* ok = signon::MakeOkButton(this, u"OK"_s);
    auto* buttons = signon::MakeButtonRow(ok, true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FText);
    layout->addLayout(buttons);
    resize(340, 160);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void TfrmErrMsg::SetText(const QString& text) {
    FText->setPlainText(text);
}

void ShowAboutTelvar(QWidget* parent) {
    TfrmErrMsg box(parent);
    // Replaces the name given by the constructor, so the about box can be told from an error box.
    // exec then blocks until the window closes.
    box.setObjectName(u"frmAboutTelvar"_s);
    box.setWindowTitle(u"About Telvar"_s);
    box.SetText(signon::AboutTelvarText(TTelvar::BrokerVersion()));
    box.exec();
}
