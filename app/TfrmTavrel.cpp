#include "app/TfrmTavrel.h"

#include "app/RemoteCalls.h"
#include "app/StartupHooks.h"
#include "app/dialogs/TBridgeCommentDlg.h"
#include "app/flowsheet/FlowsheetPage.h"
#include "app/pages/DemographicsPage.h"
#include "app/pages/EnterInfoPage.h"
#include "app/pages/ExitPage.h"
#include "app/pages/HeaderPanel.h"
#include "app/pages/PreferencesPage.h"
#include "app/pages/UtilitiesPage.h"
#include "foundation/controls/KDComboBox.h"

#include <QCheckBox>
#include <QPlainTextEdit>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TfrmTavrel::TfrmTavrel(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmTavrel"));
    setWindowTitle(QStringLiteral("Tavrel"));
    BuildWindow();
    BuildMenus();
    WireControls();
}

TfrmTavrel::~TfrmTavrel() = default;

void TfrmTavrel::BuildWindow() {
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("pnlMain"));
    FHeader = new THeaderPanel(central);

    FFlow = new TFlowsheetPage;
    FFlow->setObjectName(QStringLiteral("tsFlow"));
    FDem = new TDemographicsPage(FFlow->Chart(), FFlow->PercentInGoalBox(), FFlow->ShowRateBox());
    FUp = new TPreferencesPage;
    FInfo = new TEnterInfoPage;
    FExit = new TExitPage;
    FStat = new TUtilitiesPage;

    FPages = new QTabWidget(central);
    FPages->setObjectName(QStringLiteral("pcMain"));
    FPages->addTab(FDem, QStringLiteral("Demographics"));
    FPages->addTab(FUp, QStringLiteral("Pt Preferences"));
    FPages->addTab(FFlow, QStringLiteral("Flowsheet"));
    FPages->addTab(FInfo, QStringLiteral("Enter Information"));
    FPages->addTab(FExit, QStringLiteral("Exit"));
    FPages->addTab(FStat, QStringLiteral("Utilities"));

    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(FHeader);
    layout->addWidget(FPages, 1);
    setCentralWidget(central);
    resize(1100, 760);
}

void TfrmTavrel::WireControls() {
    connect(FPages, &QTabWidget::currentChanged, this, &TfrmTavrel::MainPageChanged);
    connect(FInfo->pcInfo, &QTabWidget::tabBarClicked, this, &TfrmTavrel::InfoPageChanged);
    connect(FDem, &TDemographicsPage::Pressed, this, [this] { KeepAbove(false); });
    connect(FHeader->cbxINRGoal, &QComboBox::activated, this, [this] { KeepAbove(false); });
    connect(FHeader->cbxIndic, &TKDComboBox::Clicked, this, [this] { KeepAbove(false); });
    connect(FHeader->cbxSite, &TKDComboBox::Changed, this, &TfrmTavrel::cbxSiteChange);
    // The exit check applies when the user moves on inside the window, not when the window
    // itself closes or another window (the warning box among them) takes the focus.
    connect(FHeader->cbxSite, &TKDComboBox::Exited, this, [this] {
        QWidget* next = QApplication::focusWidget();
        if (!FBuilding && !FClosed && isActiveWindow() && next && next->window() == this)
            CheckClinicSelected();
    });

    connect(FDem->btnNewPtClose, &QPushButton::clicked, this, [this] {
        FDem->pnlNewPt->hide();
        ToggleDemVisible();
        FDem->chtINR->setFocus();
    });
    connect(FUp->ckbDC, &QCheckBox::toggled, this, &TfrmTavrel::SetDischarged);
    connect(FUp->memSpecial, &QPlainTextEdit::textChanged, this,
            [this] { FRun.SpecialInstructionsChanged = true; });
    connect(FUp->memRisks, &QPlainTextEdit::textChanged, this, [this] { FRun.RisksChanged = true; });
    connect(FUp->memPeople, &QPlainTextEdit::textChanged, this, [this] { FRun.PeopleChanged = true; });
    connect(FUp->ckbPeople, &QCheckBox::toggled, this, [this](bool on) {
        FUp->memPeople->setReadOnly(!on);
        FUp->memPeople->setEnabled(on);
        if (!on)
            FUp->memPeople->clear();
    });
    connect(FUp->btnApply, &QPushButton::clicked, this, &TfrmTavrel::ApplyPreferences);
    connect(FInfo->btnNEntry, &QPushButton::clicked, this, &TfrmTavrel::UpdateNewEntry);

    // "&Switch" asks the server again for the other kind of visits; the chart and the
    // percent box speak through the screen reader the rest of the window uses. Both hooks
    // are looked up at each use, so a reader started later is found.
    FFlow->SetPercentInGoalCaller([this](const QString& flag) {
        FPercentInGoalReply = app::CallLine(QStringLiteral("KDTV1 PCGOAL"), {FRun.PatientId, flag});
        return FPercentInGoalReply;
    });
    FFlow->SetSpeech({[] { return StartupHooks().ScreenReaderActive && StartupHooks().ScreenReaderActive(); },
                      [](const QString& text) {
                          if (StartupHooks().Speak)
                              StartupHooks().Speak(text);
                      }});

    connect(FStat, &TUtilitiesPage::ListEntered, this, [] {
        if (StartupHooks().ScreenReaderActive())
            StartupHooks().Speak(
                QStringLiteral("Type patient name, last initial/last 4, or use the up or down cursor "
                               "keys to find the patient whose record you wish to unlock."));
    });
    connect(FStat->btnUnlockShow, &QPushButton::clicked, this, &TfrmTavrel::ShowUnlockList);
    connect(FStat->btnUnlock, &QPushButton::clicked, this, &TfrmTavrel::UnlockSelected);
    connect(FStat->btnUnlockCancel, &QPushButton::clicked, FStat->pnlUnlock, &QWidget::hide);
}

void TfrmTavrel::EnableChildControls(QWidget* container, bool enabled) {
    if (!container)
        return;
    const QList<QWidget*> children = container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (auto it = children.crbegin(); it != children.crend(); ++it)
        (*it)->setEnabled(enabled);
    container->setEnabled(enabled);
}

void TfrmTavrel::ToggleDemVisible() {
    for (QWidget* w : {static_cast<QWidget*>(FDem->btnReminder), static_cast<QWidget*>(FDem->chtINR),
                       static_cast<QWidget*>(FDem->gbxHCT), static_cast<QWidget*>(FDem->gbxPercentGoal),
                       static_cast<QWidget*>(FDem->gbxShowRate)})
        w->setVisible(w->isHidden());
}

void TfrmTavrel::SetBridgeCommentDialog(TBridgeCommentDlg* dialog) {
    FBridgeDlg = dialog;
    // The record-top save sends the dialog's text, so it starts with the loaded comments.
    if (FBridgeDlg)
        FBridgeDlg->SetLines(FRun.BridgingComments);
}
