#include "app/pages/ExitPage.h"

#include "app/pages/PageKit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace app;

TExitPage::TExitPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("tsExit"));

    pnlLettNote = Named(new QFrame(this), QStringLiteral("pnlLettNote"));
    pnlLettNote->setFrameShape(QFrame::StyledPanel);
    btnCV = MakeButton(pnlLettNote, QStringLiteral("btnCV"), QStringLiteral("Completed &Visit"));
    btnMA = MakeButton(pnlLettNote, QStringLiteral("btnMA"), QStringLiteral("Missed &Appointment "));
    btnNote = MakeButton(pnlLettNote, QStringLiteral("btnNote"), QStringLiteral("Inte&rim Note"));
    auto* letters = new QGridLayout(pnlLettNote);
    letters->addWidget(MakeLabel(pnlLettNote, QStringLiteral("lblLetters"), QStringLiteral("Letters:")), 0,
                       0);
    letters->addWidget(btnCV, 1, 0);
    letters->addWidget(btnMA, 2, 0);
    letters->addWidget(MakeLabel(pnlLettNote, QStringLiteral("lblNotes"), QStringLiteral("Progress Notes:")),
                       0, 1);
    letters->addWidget(btnNote, 1, 1);

    gbxNextDraw = MakeGroup(this, QStringLiteral("gbxNextDraw"), QStringLiteral("Return for INR Draw"));
    dtpNextApp = MakeDatePicker(gbxNextDraw, QStringLiteral("dtpNextApp"), QStringLiteral("Next draw date"));
    dtpAppTime = MakeTimePicker(gbxNextDraw, QStringLiteral("dtpAppTime"), QStringLiteral("Next draw time"));
    dtpAppTime->setEnabled(false);
    dtpAppTime->hide();
    btnPlus14 = MakeButton(gbxNextDraw, QStringLiteral("btnPlus14"), QStringLiteral("+ &14 days"));
    btnPlus28 = MakeButton(gbxNextDraw, QStringLiteral("btnPlus28"), QStringLiteral("+ &28 days"));
    ckbCallback = MakeCheck(gbxNextDraw, QStringLiteral("ckbCallback"), QStringLiteral("next day callback"));
    auto* draw = new QGridLayout(gbxNextDraw);
    draw->addWidget(dtpNextApp, 0, 0);
    draw->addWidget(dtpAppTime, 0, 1);
    draw->addWidget(btnPlus14, 1, 0);
    draw->addWidget(btnPlus28, 1, 1);
    draw->addWidget(ckbCallback, 2, 0, 1, 2);
    gbxNextDraw->setFixedWidth(220);

    pnlNoDraw = Named(new QFrame(this), QStringLiteral("pnlNoDraw"));
    lblNoDraw = MakeLabel(pnlNoDraw, QStringLiteral("lblNoDraw"));
    auto* noDraw = new QHBoxLayout(pnlNoDraw);
    noDraw->addWidget(
        MakeLabel(pnlNoDraw, QStringLiteral("lblNoDrawCap"), QStringLiteral("Do NOT draw on:")));
    noDraw->addWidget(lblNoDraw);
    noDraw->addStretch();
    pnlNoDraw->hide();

    gbxLabs = MakeGroup(this, QStringLiteral("gbxLabs"), QStringLiteral("Labs"));
    ckbOrderINR = MakeCheck(gbxLabs, QStringLiteral("ckbOrderINR"), QStringLiteral("Order Local &INR draw"));
    ckbOrderCBC = MakeCheck(gbxLabs, QStringLiteral("ckbOrderCBC"), QStringLiteral("Order Local C&BC"));
    auto* labs = new QVBoxLayout(gbxLabs);
    labs->addWidget(ckbOrderINR);
    labs->addWidget(ckbOrderCBC);

    gbxPCE = MakeGroup(this, QStringLiteral("gbxPCE"), QStringLiteral("VQE Data"));
    rbPhoneS = MakeRadio(gbxPCE, QStringLiteral("rbPhoneS"), QStringLiteral("&simple"));
    rbPhoneC = MakeRadio(gbxPCE, QStringLiteral("rbPhoneC"), QStringLiteral("co&mplex"));
    rbOVisit = MakeRadio(gbxPCE, QStringLiteral("rbOVisit"), QStringLiteral("i&nitial office"));
    rbSoffice = MakeRadio(gbxPCE, QStringLiteral("rbSoffice"), QStringLiteral("subse&quent office"));
    rbOclass = MakeRadio(gbxPCE, QStringLiteral("rbOclass"), QStringLiteral("&orientation class"));
    rbLetter = MakeRadio(gbxPCE, QStringLiteral("rbLetter"), QStringLiteral("&letter sent"));
    ckbNone = MakeCheck(gbxPCE, QStringLiteral("ckbNone"), QStringLiteral("Do not file data for this visit"));
    lblICD = MakeLabel(gbxPCE, QStringLiteral("lblICD"), QStringLiteral("Primary ICD-9:"));
    edtICD9 = MakeEdit(gbxPCE, QStringLiteral("edtICD9"), QStringLiteral("Primary diagnosis code"), 8);
    edtICD9->setReadOnly(true);
    auto* pce = new QGridLayout(gbxPCE);
    pce->addWidget(MakeLabel(gbxPCE, QStringLiteral("lblPhone"), QStringLiteral("Phone:")), 0, 0);
    pce->addWidget(rbPhoneS, 0, 1);
    pce->addWidget(rbPhoneC, 0, 2);
    pce->addWidget(MakeLabel(gbxPCE, QStringLiteral("lblVisit"), QStringLiteral("Visit:")), 1, 0);
    pce->addWidget(rbOVisit, 1, 1);
    pce->addWidget(rbSoffice, 1, 2);
    pce->addWidget(rbOclass, 1, 3);
    pce->addWidget(MakeLabel(gbxPCE, QStringLiteral("lblLetter"), QStringLiteral("Letter:")), 2, 0);
    pce->addWidget(rbLetter, 2, 1);
    pce->addWidget(ckbNone, 3, 0, 1, 4);
    pce->addWidget(lblICD, 4, 0, 1, 2, Qt::AlignRight);
    pce->addWidget(edtICD9, 4, 2);

    pnlDCsign = Named(new QFrame(this), QStringLiteral("pnlDCsign"));
    lblSigDC = MakeLabel(pnlDCsign, QStringLiteral("lblSigDC"), QStringLiteral("Electronic Signature Code:"));
    lblSigDC->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edtSigDC = MakeEdit(pnlDCsign, QStringLiteral("edtSigDC"), QStringLiteral("Electronic Signature Code"));
    edtSigDC->setEchoMode(QLineEdit::Password);
    auto* sign = new QHBoxLayout(pnlDCsign);
    sign->addWidget(lblSigDC);
    sign->addWidget(edtSigDC);

    btnComp = MakeButton(this, QStringLiteral("btnComp"), QStringLiteral("&Complete visit"));
    btnTempSave = MakeButton(this, QStringLiteral("btnTempSave"), QStringLiteral("&Temp Save"));

    auto* left = new QVBoxLayout;
    left->addWidget(pnlLettNote);
    left->addWidget(pnlDCsign);
    left->addStretch();
    auto* middle = new QVBoxLayout;
    middle->addWidget(gbxNextDraw);
    middle->addWidget(pnlNoDraw);
    middle->addWidget(gbxLabs);
    middle->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(gbxPCE);
    right->addStretch();
    auto* finish = new QHBoxLayout;
    finish->addStretch();
    finish->addWidget(btnTempSave);
    finish->addWidget(btnComp);
    right->addLayout(finish);
    auto* page = new QHBoxLayout(this);
    page->addLayout(left, 2);
    page->addLayout(middle, 1);
    page->addLayout(right, 2);
}
