// Completing the visit from the "Exit" page: the completion controller checks and saves from
// the pages' values; the window asks its dialogs when the controller needs them, and shows the
// outcome. A temporary save takes the same road. "File complication and &EXIT" files the
// complications alone.
#include "app/TfrmTavrel.h"

#include "app/CompletionWiring.h"
#include "app/RemoteCalls.h"
#include "app/StartupHooks.h"
#include "app/flowsheet/FlowsheetPage.h"
#include "app/pages/ConsultPanel.h"
#include "app/pages/DemographicsPage.h"
#include "app/pages/EnterInfoPage.h"
#include "app/pages/ExitPage.h"
#include "app/pages/HeaderPanel.h"
#include "app/pages/PageKit.h"
#include "app/pages/PreferencesPage.h"
#include "base/Clock.h"
#include "base/DateTexts.h"
#include "base/MessageBox.h"
#include "broker/BusyCursor.h"
#include "broker/SharedBroker.h"
#include "broker/Telvar.h"
#include "encounter/TfrmVQE.h"
#include "foundation/remote/CallFailure.h"
#include "foundation/remote/RemoteCall.h"

#include <exception>

using namespace app;

void TfrmTavrel::WireCompletion() {
    connect(FExit, &TExitPage::CompleteClicked, this, &TfrmTavrel::btnCompClick);
    connect(FExit, &TExitPage::TempSaveClicked, this, &TfrmTavrel::btnTempSaveClick);
    connect(FInfo, &TEnterInfoPage::FileComplicationClicked, this, &TfrmTavrel::btnFileCClick);
}

void TfrmTavrel::SetVQEDialog(TfrmVQE* dialog) {
    FVQEDlg = dialog;
}

TfrmVQE& TfrmTavrel::VQEDialog() {
    if (!FVQEDlg)
        FVQEDlg = new TfrmVQE(this);
    return *FVQEDlg;
}

void TfrmTavrel::SetVisitTypeCode() {
    const completion::TVisitType type =
        completion::SetVisitTypeCode(FExit->VisitKindChoice(), VisitTypeCodesOf(FSite), FRun.VisitCategory);
    FRun.VisitTypeCode = type.Code;
    FRun.VisitCategory = type.Category;
}

void TfrmTavrel::SetEClinic() {
    const completion::TEncounterPlace place =
        completion::SetEClinic(FExit->VisitKindChoice(), EncounterLocationsOf(FSite));
    FRun.EncounterLocation = place.Location;
    FRun.VisitCategory = place.Category;
}

void TfrmTavrel::btnTempSaveClick() {
    FRun.SaveMode = QStringLiteral("TEMPSAVE");
    FExit->CheckNoFile();
    btnCompClick();
}

void TfrmTavrel::btnCompClick() {
    // A second press while the first completion waits in one of its boxes, or after the program
    // was asked to end, does nothing.
    if (FCompleting || FClosed)
        return;
    // A filed visit is not sent again: only the consult choice was left, and the user is done.
    if (FVisitFiled) {
        ShowMessageBox(QStringLiteral("This visit is filed already; nothing is sent again.\r\n\r\n"
                                      "The program ends now. Pending consults not resolved with the note "
                                      "stay open on the server."),
                       QStringLiteral("Visit Filed"), kMbInformation);
        close();
        return;
    }
    FCompleting = true;
    FRun.CosignMode = 0;
    bool saved = false;
    if (CompletionChecks()) {
        const TCompletionResult::TOutcome outcome = SaveVisit();
        saved = outcome == TCompletionResult::TOutcome::Saved ||
                (outcome == TCompletionResult::TOutcome::ConnectionLost && ReconnectAndSave());
    }
    FCompleting = false;
    if (!saved || !SharedBrokerConnected())
        return;
    ForgetKeptVisit();
    // Pending consults a start note may resolve keep the window open for their choice.
    if (ConsultsPending()) {
        FVisitFiled = true;
        ShowVisitFiled();
        return;
    }
    // The closing steps do not run: the note is filed and the server ends the session's lock.
    FClosed = true;
    RequestTermination();
}

void TfrmTavrel::ShowVisitFiled() {
    const bool choosing = FExit->ConsultPanel()->isVisible();
    ShowMessageBox(QStringLiteral("The visit is filed: the record, the flowsheet entry") +
                       (FRun.NoteFiled ? QStringLiteral(" and the progress note") : QString()) +
                       QStringLiteral(" are saved.\r\n\r\nLeft: the pending consult(s) of this patient. ") +
                       (choosing ? QStringLiteral("Choose the consult to resolve with the note and press OK, "
                                                  "or press Cancel to leave them open.")
                                 : QStringLiteral("They stay open on the server; close the window to end.")),
                   QStringLiteral("Visit Filed"), kMbInformation);
}

bool TfrmTavrel::ReconnectAndSave() {
    for (;;) {
        const QString question = QStringLiteral(
            "The connection to the server was lost while the visit was being saved.\r\n\r\n"
            "Everything you typed is still in the window. Retry connects again (sign on "
            "when asked) and saves the visit; what was saved already is not stored twice.\r\n\r\n"
            "Cancel ends the program. What you typed for this patient is kept on this "
            "computer and offered when the program next starts for the patient.");
        if (ShowMessageBox(question, QStringLiteral("Connection Lost"), kMbWarning | 5) != mbRetry)
            break;
        if (!ReconnectBroker()) {
            const TTelvar* broker = SharedBroker();
            ShowMessageBox(QStringLiteral("The server could not be reached.\r\n\r\n") +
                               (broker ? broker->TelvarError() : QString()),
                           QStringLiteral("Connection Lost"), kMbError);
            continue;
        }
        switch (SaveVisit()) {
        case TCompletionResult::TOutcome::Saved:
            return true;
        case TCompletionResult::TOutcome::ConnectionLost:
            continue;
        case TCompletionResult::TOutcome::Stopped:
        case TCompletionResult::TOutcome::Failed:
            return false;
        }
    }
    KeepTypedVisit();
    ShowMessageBox(QString::fromLatin1(kLostConnectionText), QString::fromLatin1(kLostConnectionCaption),
                   kMbError);
    FClosed = true;
    RequestTermination();
    return false;
}

// Every check that can stop the completion before anything is sent; the window then shows
// what they decided.
bool TfrmTavrel::CompletionChecks() {
    const TCompletionController controller(CompletionCallsOf(*this));
    const TCompletionCheck check = controller.Check(CompletionInputOf(*this, FSaveInterrupted), Today());
    FRun.VisitTimingCode = check.VisitTimingCode;
    FRun.VisitTypeCode = check.VisitTypeCode;
    FRun.VisitCategory = check.VisitCategory;
    FRun.EncounterLocation = check.EncounterLocation;
    if (check.NextDrawShown)
        FExit->ShowNextDraw(*check.NextDrawShown);
    switch (check.Focus) {
    case TCompletionCheck::TFocus::None:
        break;
    case TCompletionCheck::TFocus::Clinic:
        SelectPage(FDem, false);
        FHeader->FocusClinic();
        break;
    case TCompletionCheck::TFocus::Indication:
        FHeader->FocusIndication();
        break;
    }
    return check.Passed;
}

// The window changes only once the server has taken the save: a failed one leaves everything
// as the user entered it, and the next try starts from what the user sees.
TCompletionResult::TOutcome TfrmTavrel::SaveVisit() {
    using TOutcome = TCompletionResult::TOutcome;
    const TCompletionController controller(CompletionCallsOf(*this));
    const TCompletionResult result = controller.Save(CompletionInputOf(*this, FSaveInterrupted), Today());
    if (result.Relocked)
        FLocked = true;
    FRun.EncounterLocation = result.EncounterLocation;
    switch (result.Outcome) {
    case TOutcome::Saved:
        FInfo->SetComments(result.Comments);
        if (result.LastInrShown)
            FHeader->ShowLastInr(*result.LastInrShown, FHeader->LastInrDate());
        FRun.EntryDate = result.EntryDate;
        FSaveInterrupted = false;
        break;
    case TOutcome::Failed:
    case TOutcome::ConnectionLost:
        FSaveInterrupted = true;
        break;
    case TOutcome::Stopped:
        break;
    }
    return result.Outcome;
}

void TfrmTavrel::btnFileCClick() {
    if (FClosed)
        return;
    const TCompletionController controller(CompletionCallsOf(*this));
    if (!controller.FileComplications(CompletionInputOf(*this, FSaveInterrupted), Today()))
        return;
    // The user chose to file the complications alone: a visit kept from an earlier run goes too.
    ForgetKeptVisit();
    FClosed = true;
    RequestTermination();
}
