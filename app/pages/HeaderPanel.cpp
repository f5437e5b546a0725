#include "app/pages/HeaderPanel.h"

#include "app/logic/SiteParameters.h"
#include "app/pages/PageKit.h"
#include "foundation/controls/KDComboBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPalette>
#include <QVBoxLayout>

using namespace app;

THeaderPanel::THeaderPanel(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("pnlHeader"));
    setFrameShape(QFrame::StyledPanel);

    lblPtName = MakeLabel(this, QStringLiteral("lblPtName"));
    QFont nameFont = lblPtName->font();
    nameFont.setBold(true);
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.3);
    lblPtName->setFont(nameFont);
    lblSSN = MakeLabel(this, QStringLiteral("lblSSN"));
    lblComplex = MakeLabel(this, QStringLiteral("lblComplex"), QStringLiteral("Complex Patient"));
    lblComplex->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
    lblComplex->hide();
    lblAgree = MakeLabel(this, QStringLiteral("lblAgree"));
    lblMsgMachine = MakeLabel(this, QStringLiteral("lblMsgMachine"));
    lblPeople = MakeLabel(this, QStringLiteral("lblPeople"));
    lblPeople->setTextFormat(Qt::PlainText);
    lblPeople->hide();
    lblIncomplete = MakeLabel(this, QStringLiteral("lblIncomplete"), QStringLiteral("Incomplete Entry"));
    lblIncomplete->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
    lblIncomplete->hide();

    pnlLastINR = Named(new QFrame(this), QStringLiteral("pnlLastINR"));
    pnlLastINR->setFrameShape(QFrame::Panel);
    pnlLastINR->setFrameShadow(QFrame::Sunken);
    pnlLastINR->setAutoFillBackground(true);
    lblLastINRCap = MakeLabel(pnlLastINR, QStringLiteral("lblLastINRCap"), QStringLiteral("Last INR:"));
    lblLastINR = MakeLabel(pnlLastINR, QStringLiteral("lblLastINR"));
    QFont inrFont = lblLastINR->font();
    inrFont.setBold(true);
    lblLastINR->setFont(inrFont);
    lblLastINRDate = MakeLabel(pnlLastINR, QStringLiteral("lblLastINRDate"));
    auto* inrRow = new QHBoxLayout(pnlLastINR);
    inrRow->setContentsMargins(6, 2, 6, 2);
    inrRow->addWidget(lblLastINRCap);
    inrRow->addWidget(lblLastINR);
    inrRow->addWidget(lblLastINRDate);

    lblAutoPrimCap = MakeLabel(this, QStringLiteral("lblAutoPrimCap"), QStringLiteral("Primary Indication:"));
    lblAutoPrim = MakeLabel(this, QStringLiteral("lblAutoPrim"));
    lblAutoSecCap = MakeLabel(this, QStringLiteral("lblAutoSecCap"), QStringLiteral("Secondary Indication:"));
    lblAutoSec = MakeLabel(this, QStringLiteral("lblAutoSec"));
    for (QLabel* label : {lblAutoPrimCap, lblAutoPrim, lblAutoSecCap, lblAutoSec})
        label->hide();

    // Captions are right-aligned next to their fields, so a "* " prefix grows them to the left.
    lblSite = MakeLabel(this, QStringLiteral("lblSite"), QStringLiteral("Clinic Name:"));
    cbxSite = Named(new TKDComboBox(this), QStringLiteral("cbxSite"));
    cbxSite->SetStyle(TKDComboStyle::orcsDropDown);
    cbxSite->SetPieces(QStringLiteral("1"));
    cbxSite->SetSorted(true);
    cbxSite->SetListItemsOnly(true);
    cbxSite->SetCaption(QStringLiteral("Clinic Name"));
    lblGoal = MakeLabel(this, QStringLiteral("lblGoal"), QStringLiteral("INR Goal:"));
    cbxINRGoal = Named(new QComboBox(this), QStringLiteral("cbxINRGoal"));
    cbxINRGoal->setEditable(true);
    cbxINRGoal->addItems({QStringLiteral("1.5-2.5"), QStringLiteral("2.0-3.0"), QStringLiteral("2.5-3.5"),
                          QStringLiteral("Other")});
    cbxINRGoal->setCurrentIndex(-1);
    cbxINRGoal->setAccessibleName(QStringLiteral("INR Goal"));
    lblIndic = MakeLabel(this, QStringLiteral("lblIndic"), QStringLiteral("Primary Indication:"));
    cbxIndic = Named(new TKDComboBox(this), QStringLiteral("cbxIndic"));
    cbxIndic->SetStyle(TKDComboStyle::orcsDropDown);
    cbxIndic->SetPieces(QStringLiteral("1"));
    cbxIndic->SetDropDownCount(10);
    cbxIndic->SetItemTipColor(QGuiApplication::palette().color(QPalette::ToolTipBase));
    cbxIndic->SetCaption(QStringLiteral("Indication"));
    // Until the clinic's list arrives the built-in indications (without codes) are offered.
    cbxIndic->SetItems(BuiltInIndications());
    for (QLabel* label : {lblSite, lblGoal, lblIndic})
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* identity = new QVBoxLayout;
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(lblPtName);
    nameRow->addWidget(lblSSN);
    nameRow->addSpacing(12);
    nameRow->addWidget(lblComplex);
    nameRow->addWidget(lblIncomplete);
    nameRow->addStretch();
    identity->addLayout(nameRow);
    identity->addWidget(lblAgree);
    identity->addWidget(lblMsgMachine);
    identity->addWidget(lblPeople);
    auto* autoRow = new QHBoxLayout;
    autoRow->addWidget(lblAutoPrimCap);
    autoRow->addWidget(lblAutoPrim);
    autoRow->addSpacing(12);
    autoRow->addWidget(lblAutoSecCap);
    autoRow->addWidget(lblAutoSec);
    autoRow->addStretch();
    identity->addLayout(autoRow);

    auto* choices = new QGridLayout;
    choices->addWidget(lblSite, 0, 0);
    choices->addWidget(cbxSite, 0, 1);
    choices->addWidget(lblGoal, 1, 0);
    choices->addWidget(cbxINRGoal, 1, 1);
    choices->addWidget(lblIndic, 2, 0);
    choices->addWidget(cbxIndic, 2, 1);
    choices->setColumnMinimumWidth(1, 220);

    auto* row = new QHBoxLayout(this);
    row->addLayout(identity, 1);
    row->addWidget(pnlLastINR, 0, Qt::AlignTop);
    row->addSpacing(12);
    row->addLayout(choices);
}
