#include "app/TfrmTavrel.h"
#include "app/visit/PieceSafeInput.h"

#include "app/AccessKeyRouter.h"
#include "app/RemoteCalls.h"
#include "app/StartupHooks.h"
#include "app/dialogs/TBridgeCommentDlg.h"
#include "app/flowsheet/FlowsheetPage.h"
#include "app/pages/DemographicsPage.h"
#include "app/pages/EnterInfoPage.h"
#include "app/pages/ExitPage.h"
#include "app/pages/HeaderPanel.h"
#include "app/pages/PageKit.h"
#include "app/pages/PreferencesPage.h"
#include "app/pages/UtilitiesPage.h"
#include "foundation/remote/CallFailure.h"

#include <QApplication>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

TfrmTavrel::TfrmTavrel(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmTavrel"));
    setWindowTitle(QStringLiteral("Tavrel"));
    BuildWindow();
    BuildMenus();
    WireControls();
    new TAccessKeyRouter(this);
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
    // On a screen smaller than the pages need, the window keeps the screen's size and the
    // pages scroll; on a larger one nothing scrolls.
    auto* scroller = new QScrollArea(this);
    scroller->setObjectName(QStringLiteral("sbxMain"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setWidget(central);
    setCentralWidget(scroller);
    resize(1100, 760); // the size the pages are laid out for; a small screen gets less (FitToScreen)
}

void TfrmTavrel::WireControls() {
    connect(FPages, &QTabWidget::currentChanged, this, &TfrmTavrel::MainPageChanged);
    // Picking "New Flow Sheet Entry" by hand runs the new-entry Update.
    connect(FInfo, &TEnterInfoPage::NewEntryPicked, this, [this] {
        if (!FBuilding)
            UpdateNewEntry();
    });
    connect(FInfo, &TEnterInfoPage::UpdateRequested, this, &TfrmTavrel::UpdateNewEntry);
    WireVisitEntry();
    WireNextDraw();
    WireLetters();
    WireGoalAndIndication();
    WirePreferences();
    WireNoteEditor();
    WireNoteSigning();
    WireCompletion();
    connect(FDem, &TDemographicsPage::Pressed, this, [this] { KeepAbove(false); });
    connect(FHeader, &THeaderPanel::ChoiceTouched, this, [this] { KeepAbove(false); });
    connect(FHeader, &THeaderPanel::ClinicChanged, this, &TfrmTavrel::cbxSiteChange);
    // The exit check applies when the user moves on inside the window, not when the window
    // itself closes or another window (the warning box among them) takes the focus.
    connect(FHeader, &THeaderPanel::ClinicExited, this, [this] {
        QWidget* next = QApplication::focusWidget();
        if (!FBuilding && !FClosed && isActiveWindow() && next && next->window() == this)
            CheckClinicSelected();
    });

    connect(FUp, &TPreferencesPage::DischargedChanged, this, &TfrmTavrel::SetDischarged);
    connect(FUp, &TPreferencesPage::SpecialInstructionsEdited, this,
            [this] { FRun.SpecialInstructionsChanged = true; });
    connect(FUp, &TPreferencesPage::RisksEdited, this, [this] { FRun.RisksChanged = true; });
    connect(FUp, &TPreferencesPage::PeopleEdited, this, [this] { FRun.PeopleChanged = true; });
    connect(FUp, &TPreferencesPage::ApplyClicked, this, &TfrmTavrel::ApplyPreferences);

    // "&Switch" asks the server again for the other kind of visits; the chart and the
    // percent box speak through the screen reader the rest of the window uses. Both hooks
    // are looked up at each use, so a reader started later is found.
    // A refused switch is told here and travels on, so the box keeps the figure it shows.
    FFlow->SetPercentInGoalCaller([this](const QString& flag) {
        try {
            FPercentInGoalReply = app::CallLine(QStringLiteral("KDTV1 PCGOAL"), {FRun.PatientId, flag});
        } catch (const std::exception& error) {
            ShowCallFailure(error, QStringLiteral("Percent in Goal Not Available"));
            throw;
        }
        return FPercentInGoalReply;
    });
    FFlow->SetSpeech({[] { return StartupHooks().ScreenReaderActive(); },
                      [](const QString& text) { StartupHooks().Speak(text); }});

    connect(FStat, &TUtilitiesPage::ListEntered, this, [] {
        if (StartupHooks().ScreenReaderActive())
            StartupHooks().Speak(
                QStringLiteral("Type patient name, last initial/last 4, or use the up or down cursor "
                               "keys to find the patient whose record you wish to unlock."));
    });
    connect(FStat, &TUtilitiesPage::UnlockListRequested, this, &TfrmTavrel::ShowUnlockList);
    connect(FStat, &TUtilitiesPage::UnlockRequested, this, &TfrmTavrel::UnlockSelected);
    connect(FStat, &TUtilitiesPage::ReportRequested, this, &TfrmTavrel::RunClinicReport);
}

void TfrmTavrel::EnableChildControls(QWidget* container, bool enabled) {
    app::EnableChildControls(container, enabled);
}

void TfrmTavrel::SetBridgeCommentDialog(TBridgeCommentDlg* dialog) {
    FBridgeDlg = dialog;
    // The record-top save sends the dialog's text, so it starts with the loaded comments.
    if (FBridgeDlg) {
        FBridgeDlg->SetLines(FRun.BridgingComments);
        RefusePieceDelimiters(FBridgeDlg->memComments()); // its lines travel as "^"-pieces
    }
}
