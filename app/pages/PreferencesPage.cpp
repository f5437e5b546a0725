#include "app/pages/PreferencesPage.h"

#include "app/pages/PageKit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace app;

TPreferencesPage::TPreferencesPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("tsUp"));

    auto* heading =
        MakeLabel(this, QStringLiteral("lblUpHeading"), QStringLiteral("Update Patient Information"));
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    heading->setFont(headingFont);

    memRisks = MakeMemo(this, QStringLiteral("memRisks"), QStringLiteral("Secondary Indication(s) / Risks"));
    ckbRiskNote = MakeCheck(this, QStringLiteral("ckbRiskNote"), QStringLiteral("Include in Note?"));
    ckbRiskNote->setChecked(true);
    memSpecial = MakeMemo(this, QStringLiteral("memSpecial"), QStringLiteral("Special Instructions"));
    ckbMsgMachine = MakeCheck(this, QStringLiteral("ckbMsgMachine"),
                              QStringLiteral("Pt has given permission to leave anticoag msg on msg machine"));
    ckbPeople =
        MakeCheck(this, QStringLiteral("ckbPeople"),
                  QStringLiteral("Pt has given permission to leave msg with person(s) listed below:"));
    memPeople =
        MakeMemo(this, QStringLiteral("memPeople"), QStringLiteral("Persons allowed to take a message"));
    memPeople->setReadOnly(true);
    memPeople->setEnabled(false);
    ckbAMMeds = MakeCheck(this, QStringLiteral("ckbAMMeds"), QStringLiteral("Takes meds in A.M."));

    gbxComplexity = MakeGroup(this, QStringLiteral("gbxComplexity"), QStringLiteral("Level of complexity:"));
    rbStandard = MakeRadio(gbxComplexity, QStringLiteral("rbStandard"), QStringLiteral("Standard"));
    rbComplex = MakeRadio(gbxComplexity, QStringLiteral("rbComplex"), QStringLiteral("Complex"));
    auto* complexity = new QHBoxLayout(gbxComplexity);
    complexity->addWidget(rbStandard);
    complexity->addWidget(rbComplex);

    ckbAgree = MakeCheck(this, QStringLiteral("ckbAgree"), QStringLiteral("Signed Agreement"));
    lblStart = MakeLabel(this, QStringLiteral("lblStart"), QStringLiteral("Start Date:"));
    edtStart = MakeEdit(this, QStringLiteral("edtStart"), QStringLiteral("Start Date"));
    lblOrient = MakeLabel(this, QStringLiteral("lblOrient"), QStringLiteral("Orientation Date:"));
    edtOrient = MakeEdit(this, QStringLiteral("edtOrient"), QStringLiteral("Orientation Date"));
    lblStop = MakeLabel(this, QStringLiteral("lblStop"), QStringLiteral("Stop Date:"));
    // Room for a short date with four year digits, the form the dates travel in.
    edtStop = MakeEdit(this, QStringLiteral("edtStop"), QStringLiteral("Stop Date"), 10);
    edtStop->setEnabled(false);
    lblDuration = MakeLabel(this, QStringLiteral("lblDuration"), QStringLiteral("Duration:"));
    edtDuration = MakeEdit(this, QStringLiteral("edtDuration"), QStringLiteral("Duration"), 12);
    for (QLabel* label : {lblStart, lblOrient, lblStop, lblDuration})
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ckbUndetermined = MakeCheck(this, QStringLiteral("ckbUndetermined"), QStringLiteral("Undetermined"));
    ckbUndetermined->hide();
    ckbDC = MakeCheck(this, QStringLiteral("ckbDC"), QStringLiteral("d/c from clinic"));

    ckbRestrict = MakeCheck(this, QStringLiteral("ckbRestrict"), QStringLiteral("Restrict draw days"));
    pnlRestrict = Named(new QFrame(this), QStringLiteral("pnlRestrict"));
    pnlRestrict->setFrameShape(QFrame::StyledPanel);
    ckbNoM = MakeCheck(pnlRestrict, QStringLiteral("ckbNoM"), QStringLiteral("M"));
    ckbNoT = MakeCheck(pnlRestrict, QStringLiteral("ckbNoT"), QStringLiteral("T"));
    ckbNoW = MakeCheck(pnlRestrict, QStringLiteral("ckbNoW"), QStringLiteral("W"));
    ckbNoTh = MakeCheck(pnlRestrict, QStringLiteral("ckbNoTh"), QStringLiteral("Th"));
    ckbNoF = MakeCheck(pnlRestrict, QStringLiteral("ckbNoF"), QStringLiteral("F"));
    btnRestrict = MakeButton(pnlRestrict, QStringLiteral("btnRestrict"), QStringLiteral("&OK"));
    btnRestrict->setFixedWidth(20 + 30);
    btnRestrictX = MakeButton(pnlRestrict, QStringLiteral("btnRestrictX"), QStringLiteral("X"),
                              QStringLiteral("Cancel draw restrictions"));
    btnRestrictX->setFixedWidth(28);
    auto* restrict = new QHBoxLayout(pnlRestrict);
    restrict->addWidget(MakeLabel(pnlRestrict, QStringLiteral("lblNoDraws"), QStringLiteral("No draws on:")));
    for (QWidget* box :
         {static_cast<QWidget*>(ckbNoM), static_cast<QWidget*>(ckbNoT), static_cast<QWidget*>(ckbNoW),
          static_cast<QWidget*>(ckbNoTh), static_cast<QWidget*>(ckbNoF), static_cast<QWidget*>(btnRestrict),
          static_cast<QWidget*>(btnRestrictX)})
        restrict->addWidget(box);
    pnlRestrict->hide();

    ckbBridge = MakeCheck(this, QStringLiteral("ckbBridge"), QStringLiteral("Eligible for LMWH Bridging"));
    ckbBridgeView =
        MakeCheck(this, QStringLiteral("ckbBridgeView"), QStringLiteral("View/Edit Bridging Comments"));
    ckbBridgeView->hide();

    btnApply = MakeButton(this, QStringLiteral("btnApply"), QStringLiteral("&Apply"),
                          QStringLiteral("Apply changes and continue"));
    btnSaveExit =
        MakeButton(this, QStringLiteral("btnSaveExit"), QStringLiteral("&Save/Exit"),
                   QStringLiteral("Save changes and close the program.  No flowsheet entry is made."));

    auto* texts = new QVBoxLayout;
    auto* riskRow = new QHBoxLayout;
    riskRow->addWidget(
        MakeLabel(this, QStringLiteral("lblRisks"), QStringLiteral("Secondary Indication(s) / Risks:")));
    riskRow->addStretch();
    riskRow->addWidget(ckbRiskNote);
    texts->addLayout(riskRow);
    texts->addWidget(memRisks);
    texts->addWidget(MakeLabel(this, QStringLiteral("lblSpecial"), QStringLiteral("Special  Instructions:")));
    texts->addWidget(memSpecial);
    texts->addWidget(ckbMsgMachine);
    texts->addWidget(ckbPeople);
    texts->addWidget(memPeople);

    auto* dates = new QGridLayout;
    dates->addWidget(lblStart, 0, 0);
    dates->addWidget(edtStart, 0, 1);
    dates->addWidget(lblOrient, 1, 0);
    dates->addWidget(edtOrient, 1, 1);
    dates->addWidget(lblStop, 2, 0);
    dates->addWidget(edtStop, 2, 1);
    dates->addWidget(ckbUndetermined, 2, 2);
    dates->addWidget(lblDuration, 3, 0);
    dates->addWidget(edtDuration, 3, 1);

    auto* care = new QVBoxLayout;
    care->addWidget(ckbAMMeds);
    care->addWidget(gbxComplexity);
    care->addWidget(ckbAgree);
    care->addLayout(dates);
    care->addWidget(ckbDC);
    care->addWidget(ckbRestrict);
    care->addWidget(pnlRestrict);
    care->addWidget(ckbBridge);
    care->addWidget(ckbBridgeView);
    care->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnApply);
    buttons->addWidget(btnSaveExit);
    care->addLayout(buttons);

    auto* columns = new QHBoxLayout;
    columns->addLayout(texts, 3);
    columns->addSpacing(16);
    columns->addLayout(care, 2);
    auto* page = new QVBoxLayout(this);
    page->addWidget(heading);
    page->addLayout(columns);
}
