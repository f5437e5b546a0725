// The start-up sequence of the main window: every remote procedure in the order it is
// called, and what each reply decides. Any step that ends the program returns false at
// once; no later step runs and the window is never shown.
#include "app/TfrmTavrel.h"

#include "app/RemoteCalls.h"
#include "app/StartupHooks.h"
#include "app/flowsheet/FlowsheetPage.h"
#include "app/logic/CommandLine.h"
#include "app/logic/HeaderText.h"
#include "app/logic/PieceText.h"
#include "app/pages/DemographicsPage.h"
#include "app/pages/EnterInfoPage.h"
#include "app/pages/ExitPage.h"
#include "app/pages/HeaderPanel.h"
#include "app/pages/PageKit.h"
#include "app/pages/PreferencesPage.h"
#include "base/Clock.h"
#include "base/MessageBox.h"
#include "broker/SharedBroker.h"
#include "broker/Telvar.h"
#include "broker/Transport.h"
#include "foundation/remote/CallFailure.h"
#include "foundation/remote/CallLog.h"
#include "foundation/remote/RemoteCall.h"

#include <QTabWidget>

using namespace app;

// After a lost connection the call layer has told the user and asked the program to end,
// and a time-out may have closed the window while a box was open: either way start-up must
// not go on.
bool TfrmTavrel::StartupEnded() const {
    const TTelvar* broker = SharedBroker();
    return FClosed || !broker || !broker->Connected();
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
        if (!StepPatient() || StartupEnded())
            return false;
        if (!StepPatientCheck() || StartupEnded())
            return false;
        StepUser();
        if (!StepClinics() || StartupEnded())
            return false;
        FCreateProgress = kProgressClinics;
        if (!LoadSiteParameters(FRun.ClinicId) || StartupEnded())
            return false;
        FCreateProgress = kProgressParameters;

        StepHct();
        StepLocalInrs();
        StepAddressAndPhones();
        if (StartupEnded())
            return false;
        FCreateProgress = kProgressHeader;

        // An enrolled patient's record top and history; a new patient is enrolled instead.
        if (!FRun.NewPatient) {
            if (!StepRecordTop())
                return false;
            StepFlowsheet();
        }
        if (StartupEnded())
            return false;
        if (FRun.NewPatient)
            EnterNewPatientMode();
        FRun.LetterAddressee = LetterAddresseeOf(FRun.PatientName, FRun.PatientSex);
        StepOutsideInrs();
        StepPercentInGoal();
        UpdateNewEntry();
        StepShowRate();
        if (StartupEnded())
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

void TfrmTavrel::ResetRunValues() {
    FRun.PatientId.clear();
    FRun.DrawTimeText.clear();
    FLetterText.clear();
    FTabCutWarn = false;
    FDosageWarn = false;
    IndicChanging = false;
    FCreateProgress = kProgressStarted;
}

void TfrmTavrel::StartInactivityTimer() {
    StartupHooks().StartInactivityTimer([this] { TimeOutAction(); }, [this] { return TimeoutCondition(); });
    SetCallLogLimit(50);
    FCreateProgress = kProgressConnecting;
}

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

void TfrmTavrel::StepUser() {
    SetBrokerCallMenu();
    const QString user = CallLine(QStringLiteral("KDTV PROVIDER"));
    FRun.UserId = Pc(user, 1);
    FRun.UserLetterName = Pc(user, 2);
    FRun.UserCommentName = Pc(user, 3);
}

void TfrmTavrel::StepHct() {
    LoadHct(CallLine(QStringLiteral("KDTV HCT"), {FRun.PatientId}));
}

void TfrmTavrel::StepPercentInGoal() {
    const QString flag = FFlow->PercentInGoalBox()->StartUpFlag();
    FPercentInGoalReply = CallLine(QStringLiteral("KDTV1 PCGOAL"), {FRun.PatientId, flag});
    FFlow->LoadPercentInGoal(FPercentInGoalReply);
    ShowControlQuality();
}

void TfrmTavrel::StepShowRate() {
    FShowRateReply = CallLine(QStringLiteral("KDTV2 SHOWRATE"), {FRun.PatientId});
    FFlow->LoadShowRate(FShowRateReply);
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
        if (StartupHooks().InactivityTimedOut && StartupHooks().InactivityTimedOut()) {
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

bool TfrmTavrel::StepPatient() {
    const QString reply = CallLine(QStringLiteral("KDTV PATIENT"), {FRun.PatientId});
    FRun.PatientId = Pc(reply, 1);
    if (FRun.PatientId.isEmpty() || FRun.PatientId == u"0") {
        ShowMessageBox(QStringLiteral("No patient selected in your name.\r\n"
                                      "Please sign into Nuvrel and then activate this tool."),
                       QStringLiteral("No Patient Selected"), kMbError);
        return false;
    }
    LoadPatientHeader(reply);
    if (const QDate visit = ShortDateValue(FRun.EntryDate); visit.isValid())
        FInfo->SetDrawDate(visit);
    FInfo->SetComplicationDate(Today());
    StartupHooks().SetInactivityInterval(FRun.TimeoutSeconds * 1000);
    FCreateProgress = kProgressPatient;
    return true;
}

bool TfrmTavrel::StepPatientCheck() {
    const int check = WholeNumber(CallLine(QStringLiteral("KDTV1 PTCHECK"), {FRun.PatientId}), 999);
    if (check == 1) {
        FRun.NewPatient = true;
        const int answer = ShowMessageBox(QStringLiteral("Patient is NOT in Anticoagulation database.\r\n"
                                                         "Add patient to file and continue?"),
                                          QStringLiteral("New Anticoagulation Patient"), kMbQuestionYesNo);
        // A time-out while the question was open has closed the window already.
        return answer == mbYes && !FClosed;
    }
    if (check == 99) {
        ShowMessageBox(QStringLiteral("Tavrel parameters must be set\r\nbefore patient data can be added"),
                       QStringLiteral("Configuration Required"), kMbError);
        return false;
    }
    return !FClosed;
}

bool TfrmTavrel::StepClinics() {
    const QStringList clinics = CallLines(QStringLiteral("KDTVSET GETCLINS"));
    if (LineAt(clinics, 0) == u"0") {
        ShowMessageBox(QStringLiteral("Tavrel Parameters must be set\r\nprior to using this program."),
                       QStringLiteral("Configuration Required"), kMbError);
        return false;
    }
    // Line 1 is a header.
    FHeader->SetClinics(clinics.mid(1));
    if (FHeader->ClinicCount() == 1)
        FRun.ClinicId = FHeader->ClinicId();
    return true;
}

void TfrmTavrel::StepLocalInrs() {
    try {
        FLocalInrLines = CallLines(QStringLiteral("KDTV INR"), {FRun.PatientId});
        LoadLastInr(FLocalInrLines);
        FFlow->LoadLocalInrs(FLocalInrLines);
    } catch (const EBrokerError&) {
        ShowMessageBox(QStringLiteral("A problem was encountered communicating with the server."),
                       QStringLiteral("Connection Error"), kMbError);
    }
}

void TfrmTavrel::StepAddressAndPhones() {
    const AddressLines address = AddressLinesFrom(CallLine(QStringLiteral("KDTV3 PTADR"), {FRun.PatientId}));
    FDem->ShowAddress(address);
    FRun.LetterAddressLines = {address.Street1, address.Street2, address.Street3, address.City};
    const QString phones = CallLine(QStringLiteral("KDTV3 PTFONE"), {FRun.PatientId});
    FDem->ShowPhones(HomePhoneText(phones), WorkPhoneText(phones));
    ClearBrokerResults();
}

void TfrmTavrel::ClearBrokerResults() {
    if (TTelvar* broker = SharedBroker()) {
        broker->Results().clear();
        broker->SetClearParameters(true);
        broker->SetClearResults(true);
    }
}

bool TfrmTavrel::StepRecordTop() {
    const QStringList top = CallLines(QStringLiteral("KDTV1 ACDATA"), {FRun.PatientId, FRun.VisitDateTime});
    if (StartupEnded())
        return false;
    if (!LoadRecordTop(top))
        return false;
    CallLines(QStringLiteral("KDTV1 LOCK"), {FRun.PatientId + u'^' + FRun.UserId});
    FLocked = true;
    // A loaded list of persons means the patient gave the permission.
    if (!Pc(FUp->People(), 1, u'\n').isEmpty()) {
        FUp->SetPeopleAllowed(true);
        ApplyPreferences();
    }
    return !StartupEnded();
}

void TfrmTavrel::StepFlowsheet() {
    ClearBrokerResults();
    FFlow->LoadFlowsheet(CallLines(QStringLiteral("KDTV1 FLOWTT"), {FRun.PatientId}), Now());
    ApplyPrefill();
    ApplyEntryInProgress();
}

void TfrmTavrel::StepOutsideInrs() {
    try {
        const QStringList outside = CallLines(QStringLiteral("KDTV1 OUTINR"), {FFlow->RecentInrList()});
        const TOutsideInrMerge merge =
            FFlow->MergeOutsideInrs(outside, FHeader->LastInrDate(), FHeader->LastInrValue());
        if (merge.OutsideInrDate)
            FRun.OutsideInrDate = *merge.OutsideInrDate;
        if (merge.OutsideInrNewer)
            FRun.OutsideInrNewer = *merge.OutsideInrNewer;
        if (merge.HeaderInrDate || merge.HeaderInrValue)
            FHeader->ShowLastInr(merge.HeaderInrValue.value_or(FHeader->LastInrValue()),
                                 merge.HeaderInrDate.value_or(FHeader->LastInrDate()));
    } catch (const EBrokerError&) {
        TFlowsheetPage::ShowOutsideInrError();
    }
}
