// The start-up of the main window: the connection and the version check, then the record
// loaded by the start-up controller, each stage shown here as it arrives. Any step that ends
// the program returns false at once; no later step runs and the window is never shown.
#include "app/TfrmTavrel.h"

#include "app/StartupHooks.h"
#include "app/flowsheet/FlowsheetPage.h"
#include "app/logic/CommandLine.h"
#include "app/logic/HeaderText.h"
#include "app/logic/PieceText.h"
#include "app/pages/DemographicsPage.h"
#include "app/pages/ExitPage.h"
#include "app/pages/HeaderPanel.h"
#include "app/pages/PreferencesPage.h"
#include "base/MessageBox.h"
#include "base/Pieces.h"
#include "broker/SharedBroker.h"
#include "broker/Telvar.h"
#include "broker/Transport.h"
#include "foundation/remote/CallFailure.h"
#include "foundation/remote/CallLog.h"

#include <QTabWidget>

using namespace app;

bool TfrmTavrel::StartupEnded() const {
    return FStartupCalls.Ended();
}

bool TfrmTavrel::FormCreate() {
    FBuilding = true;
    try {
        ResetRunValues();
        StartInactivityTimer();
        if (!StepConnect() || !CheckVersion())
            return false;
        ReadPatientArgument();
        PrepareVisitDefaults();
        // The record's calls in their order; each stage is shown as it arrives.
        if (!FStartup.Run({FRun.PatientId, FFlow->PercentInGoalBox()->StartUpFlag()}))
            return false;

        StepReadyChecks();
        if (StartupHooks().ScreenReaderActive())
            SetStaticTextTabStopTrue();
        if (StartupEnded())
            return false;
    } catch (const std::exception& error) {
        // A failure the call layer hands on (the server refused a call): start-up cannot go on.
        ShowCallFailure(error, QStringLiteral("Tavrel Cannot Start"));
        return false;
    }

    raise();
    activateWindow();
    PrepareVisitEntry();
    OfferKeptVisit();
    FCreateProgress = kProgressLoaded;
    FBuilding = false;
    return true;
}

// What each stage of the loading puts into the window and the run state.
void TfrmTavrel::ShowStartupStage(TStartupStage stage, const TStartupLoad& load) {
    switch (stage) {
    case TStartupStage::Patient:
        ShowPatient(load.Patient);
        break;
    case TStartupStage::NotEnrolled:
        FRun.NewPatient = true;
        break;
    case TStartupStage::User:
        SetBrokerCallMenu(load.User.CallLogAllowed);
        FRun.UserId = load.User.Id;
        FRun.UserLetterName = load.User.LetterName;
        FRun.UserCommentName = load.User.CommentName;
        break;
    case TStartupStage::Clinics:
        FHeader->SetClinics(load.ClinicLines);
        FRun.ClinicId = load.ClinicId;
        FCreateProgress = kProgressClinics;
        break;
    case TStartupStage::Site:
        ApplySite(load.Site.Site);
        break;
    case TStartupStage::Indications:
        if (load.Site.Indications)
            FHeader->SetIndications(*load.Site.Indications);
        break;
    case TStartupStage::Hct:
        FCreateProgress = kProgressParameters;
        FDem->ShowHct(load.Hct);
        FRun.LastHctIsHgb = load.Hct.IsHgb;
        break;
    case TStartupStage::LocalInrs:
        ShowLocalInrs(load.LocalInrs);
        break;
    case TStartupStage::Address:
        FDem->ShowAddress(load.Address);
        FRun.LetterAddressLines = {load.Address.Street1, load.Address.Street2, load.Address.Street3,
                                   load.Address.City};
        break;
    case TStartupStage::Phones:
        FDem->ShowPhones(load.HomePhone, load.WorkPhone);
        FCreateProgress = kProgressHeader;
        break;
    case TStartupStage::RecordTop:
        LoadRecordTop(load.Top);
        break;
    case TStartupStage::Locked:
        ShowLockedRecord(load.Top);
        break;
    case TStartupStage::Flowsheet:
        FFlow->ShowFlowsheet(load.Flowsheet);
        ApplyPrefill();
        ApplyEntryInProgress();
        break;
    case TStartupStage::RecordReady:
        if (FRun.NewPatient)
            EnterNewPatientMode();
        FRun.LetterAddressee = LetterAddresseeOf(FRun.PatientName, FRun.PatientSex);
        break;
    case TStartupStage::OutsideInrs:
        ShowOutsideInrs(load.OutsideInrs);
        break;
    case TStartupStage::PercentInGoal:
        FPercentInGoalReply = load.PercentInGoal;
        FFlow->LoadPercentInGoal(FPercentInGoalReply);
        ShowControlQuality();
        UpdateNewEntry();
        break;
    case TStartupStage::ShowRate:
        FShowRateReply = load.ShowRate;
        FFlow->LoadShowRate(FShowRateReply);
        break;
    }
}

void TfrmTavrel::ResetRunValues() {
    FRun.PatientId.clear();
    FRun.DrawTimeText.clear();
    FLetterText.clear();
    FTabCutWarn = false;
    FDosageWarn = false;
    IndicChanging = false;
    FCreateProgress = kProgressStarted;
}

// The callbacks capture this window, so it must exist for as long as the timer can call them. The
// interval is set later, in StepPatient.
void TfrmTavrel::StartInactivityTimer() {
    StartupHooks().StartInactivityTimer([this] { TimeOutAction(); }, [this] { return TimeoutCondition(); });
    SetCallLogLimit(50);
    FCreateProgress = kProgressConnecting;
}

// The id read here is only a proposal: StepPatient sends it and replaces it with the id the server
// answers.
void TfrmTavrel::ReadPatientArgument() {
    FRun.PatientId = PatientIdFromArguments(StartupHooks().Arguments());
}

// The window stays above the others until the user first works in it.
void TfrmTavrel::PrepareVisitDefaults() {
    KeepAbove(true);
    FRun.MorningMeds = QStringLiteral("0");
    FRun.MessagePermission = QStringLiteral("0");
    FRun.SaveMode = QStringLiteral("SAVE");
    FRun.VisitCategory = QStringLiteral("A");
    FRun.VisitIndicationText.clear();
    FPages->setCurrentWidget(FDem);
}

// The loaded record's colour for the last INR, and no missed-appointment letter without a
// scheduled draw.
void TfrmTavrel::StepReadyChecks() {
    if (!FHeader->Goal().isEmpty())
        ColourLastInrPanel();
    if (!FRun.ScheduledDrawDate.isValid())
        FExit->EnableMissedAppointmentLetter(false);
}

bool TfrmTavrel::StepConnect() {
    // The connect shows most of its failures itself; the same text is not shown twice.
    QString shownByConnect;
    TMessageBoxHandler previous = SetMessageBoxHandler({});
    SetMessageBoxHandler([&shownByConnect, &previous](const TMessageBoxRequest& request) {
        shownByConnect = request.Text;
        return previous ? previous(request) : ShowStandardMessageBox(request);
    });
    bool connected = false;
    try {
        connected = StartupHooks().Connect(QString::fromUtf16(kTavrelContext));
    } catch (...) {
        SetMessageBoxHandler(previous);
        throw;
    }
    SetMessageBoxHandler(previous);
    if (!connected) {
        // Left alone, the sign-on (or the server choice) was closed by the inactivity timer: the
        // user cancelled nothing, and no call failed.
        if (StartupHooks().InactivityTimedOut()) {
            ShowMessageBox(QString::fromUtf16(kSignOnTimedOutText),
                           QString::fromUtf16(kSignOnTimedOutCaption), kMbError);
            return false;
        }
        if (const TTelvar* broker = SharedBroker();
            broker && !broker->TelvarError().isEmpty() && broker->TelvarError() != shownByConnect)
            ShowMessageBox(broker->TelvarError(), QStringLiteral("Error"), kMbError);
        return false;
    }
    if (TTelvar* broker = SharedBroker())
        broker->Transport().CountWidth = std::max(broker->Transport().CountWidth, 4);
    return true;
}

void TfrmTavrel::ShowLocalInrs(const std::optional<QStringList>& lines) {
    if (!lines)
        return;
    FLocalInrLines = *lines;
    const QString line = LineAt(FLocalInrLines, 0);
    FHeader->ShowLastInr(Pc(line, 1), Pc(line, 3));
    FFlow->LoadLocalInrs(FLocalInrLines);
}

// The chart is this run's now: the rest of the record top, and the persons' permission that a
// loaded list of persons means.
void TfrmTavrel::ShowLockedRecord(const RecordTopLoad& top) {
    ApplyNoDrawDays(top.NoDrawDays);
    LoadRecordTexts(top);
    FLocked = true;
    if (!Pc(FUp->People(), 1, u'\n').isEmpty()) {
        FUp->SetPeopleAllowed(true);
        ApplyPreferences();
    }
}

void TfrmTavrel::ShowOutsideInrs(const std::optional<QStringList>& outside) {
    if (!outside) {
        TFlowsheetPage::ShowOutsideInrError();
        return;
    }
    const TOutsideInrMerge merge =
        FFlow->MergeOutsideInrs(*outside, FHeader->LastInrDate(), FHeader->LastInrValue());
    if (merge.OutsideInrDate)
        FRun.OutsideInrDate = *merge.OutsideInrDate;
    if (merge.OutsideInrNewer)
        FRun.OutsideInrNewer = *merge.OutsideInrNewer;
    if (merge.HeaderInrDate || merge.HeaderInrValue)
        FHeader->ShowLastInr(merge.HeaderInrValue.value_or(FHeader->LastInrValue()),
                             merge.HeaderInrDate.value_or(FHeader->LastInrDate()));
}
