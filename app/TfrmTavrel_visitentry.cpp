// Visit entry: the outside lab result against the header's last INR (newest or a past entry),
// the new entry panel's commands that touch the header, and the dosing grid's strength kept in
// the run state.
#include "app/TfrmTavrel.h"

#include "app/StartupHooks.h"
#include "app/controllers/TEntryEditController.h"
#include "app/flowsheet/FlowsheetPage.h"
#include "app/logic/visit/OutsideLab.h"
#include "app/pages/DemographicsPage.h"
#include "app/pages/EnterInfoPage.h"
#include "app/pages/ExitPage.h"
#include "app/pages/HeaderPanel.h"
#include "app/pages/PageKit.h"
#include "base/Clock.h"
#include "base/MessageBox.h"
#include "broker/SharedBroker.h"
#include "broker/Telvar.h"

using namespace app;

// Connects the signals of the enter-info page and the flowsheet's edit request to the handlers
// below, which pass the visit between the outside lab panel, the new entry panel and the header's
// last INR. The two panels may be finished in either order: EntryAccepted and OutsideLabEntered in
// FRun record which one is done, and the handler of the second shows the entry as complete.
// ClearInr keeps the value it takes off the header in FRun, where OutsideLabOk reads it too.
void TfrmTavrel::WireVisitEntry() {
    // Both strengths are copied to FRun because other code reads them there: a clinic change
    // replaces a new patient's strength only when the remembered one is not above 0, and the
    // recovery file keeps PillStrength.
    connect(FInfo, &TEnterInfoPage::PillStrengthChanged, this, [this](float strength, float remembered) {
        FRun.PillStrength = strength;
        FRun.RememberedPillStrength = remembered;
    });
    connect(FInfo, &TEnterInfoPage::OutsideLabOkClicked, this, &TfrmTavrel::OutsideLabOk);
    connect(FFlow, &TFlowsheetPage::EditSaveRequested, this, &TfrmTavrel::SaveEntryEdit);
    connect(FInfo, &TEnterInfoPage::OutsideLabCancelClicked, this, &TfrmTavrel::OutsideLabCancel);
    connect(FInfo, &TEnterInfoPage::HistoricalYesClicked, this, &TfrmTavrel::HistoricalYes);
    connect(FInfo, &TEnterInfoPage::HistoricalNoClicked, this, &TfrmTavrel::HistoricalNo);
    connect(FInfo, &TEnterInfoPage::EntryOkClicked, this, &TfrmTavrel::EntryOk);
    connect(FInfo, &TEnterInfoPage::EntryCancelClicked, this, [this] {
        FInfo->ClearEntry();
        // Without this reset, a later OK on the outside lab would treat the cleared entry as
        // accepted and show it as complete.
        FRun.EntryAccepted = false;
    });
    connect(FInfo, &TEnterInfoPage::ClearInrClicked, this, &TfrmTavrel::ClearInr);
    connect(FInfo, &TEnterInfoPage::MissedApptClicked, this, [this] {
        FRun.VisitTimingCode = 3;
        // The INR is always cleared here, never restored.
        FInfo->SetClearInrOffersUndo(false);
        ClearInr();
        ShowMessageBox(QStringLiteral("Missed appointment flag set."), QStringLiteral("Flag Set"),
                       kMbInformation);
    });
}

// Must run after the start-up stages, which fill the run and site values handed over here, and
// before OfferKeptVisit, which takes the baseline that typed values are compared with.
void TfrmTavrel::PrepareVisitEntry() {
    FInfo->SetDosingContext({FRun.NewPatient, FRun.LastDailySchedule,
                             static_cast<float>(FSite.DefaultPillStrength), FRun.RememberedPillStrength});
    FInfo->SetScreenReaderActive(StartupHooks().ScreenReaderActive());
    FInfo->SetWindowLoaded(true);
}

// A correction of a past entry is written at once; "KDTV1 LOG" carries a list with subscripts of
// its own, so the parameters are filled on the broker directly.
void TfrmTavrel::SaveEntryEdit(const TEntryEditRequest& request) {
    TEntryEditCalls calls;
    calls.Log = [](const QList<QPair<QString, QString>>& items, const QString& flag) {
        TTelvar& broker = EnsureSharedBroker();
        // The broker is shared with other calls, so earlier results are emptied before this one is
        // filled in.
        broker.Results().clear();
        broker.SetClearParameters(true);
        broker.SetClearResults(true);
        broker.SetRemoteProcedure(QStringLiteral("KDTV1 LOG"));
        // Parameters go by position: 0 is the subscripted list, 1 the flag as a literal.
        TParamRecord& list = broker.Param()[0];
        list.PType = TParamType::list;
        for (const auto& [subscript, value] : items)
            list.Mult.Set(subscript, value);
        TParamRecord& second = broker.Param()[1];
        second.PType = TParamType::literal;
        second.Value = flag;
        broker.Call();
    };
    const TEntryEditController controller(std::move(calls));
    const TEntryEditResult result =
        controller.Save({request, FRun.PatientId, FRun.UserId, FRun.UserCommentName}, Now());
    // With any other outcome the flowsheet is left as it was.
    if (result.Outcome == TEntryEditResult::TOutcome::Saved)
        FFlow->ShowSavedEdit(result.Saved);
}

void TfrmTavrel::OutsideLabOk() {
    const TOutsideLabValues lab = FInfo->OutsideLab();
    // A problem ends the method before the header or the run state is touched, so the user can
    // correct the fields and press OK again.
    if (const auto problem =
            visit::OutsideLabProblem(lab.Location, lab.Inr, lab.Hct, lab.DrawDate, Today())) {
        ShowMessageBox(problem->Text, problem->Caption, kMbWarning);
        return;
    }
    visit::TOutsideInrInput in;
    in.HeaderInrDate = ShortDateValue(FHeader->LastInrDate());
    in.HeaderInrValue = FHeader->LastInrValue();
    // ClearInr may have emptied the header, so the cleared INR is passed along beside the header's
    // own.
    in.ClearedInrDate = ShortDateValue(FRun.ClearedInrDate);
    in.ClearedInrValue = FRun.ClearedInrValue;
    in.PreviousInrDate = FRun.PreviousInrDate;
    in.PreviousInrValue = FRun.PreviousInrValue;
    in.DrawDate = lab.DrawDate;
    in.OutsideInr = lab.Inr;
    in.TempSaved = FRun.RecordStatus == u"TEMPSAVE";
    const visit::TOutsideInrOutcome out = visit::DecideOutsideInr(in);
    FRun.PreviousInrDate = out.PreviousInrDate;
    FRun.PreviousInrValue = out.PreviousInrValue;
    FHeader->ShowLastInr(out.HeaderValue, ShortDateText(out.HeaderDate));
    if (out.UncheckInrOrder)
        FExit->UncheckInrOrder();
    FInfo->ShowHistoricalQuestion(out.AskHistorical);
    FRun.OutsideLabEntered = true;

    // The INR part is already applied here; any answer but Yes drops only the outside Hct and
    // leaves the header's INR and OutsideLabEntered as set above.
    if (visit::AskReplaceNewerHct(lab.Hct, ShortDateValue(FDem->HctDate()), lab.DrawDate)) {
        if (ShowMessageBox(visit::kNewerHctText, visit::kNewerHctCaption, kMbQuestionYesNo) != mbYes) {
            FInfo->ClearOutsideHct();
            return;
        }
        FDem->ReplaceHct(lab.Hct, ShortDateText(lab.DrawDate));
    }

    // An open historical question comes first, because HistoricalYes or HistoricalNo then carries
    // the visit on. Otherwise an entry already accepted is complete, and one not yet accepted gets
    // its page next.
    if (FInfo->HistoricalQuestionShown()) {
        FInfo->FocusHistoricalYes();
    } else if (FRun.EntryAccepted) {
        FInfo->ShowEntryComplete();
    } else {
        UpdateNewEntry();
        FInfo->SelectSubPage(TInfoSubPage::NewEntry);
    }
    ColourLastInrPanel();
}

void TfrmTavrel::OutsideLabCancel() {
    // Only lab data already accepted with OK needs a confirmation; fields merely typed are cleared
    // without asking.
    if (FRun.OutsideLabEntered &&
        ShowMessageBox(QStringLiteral("Cancel outside INR data?"), QStringLiteral("Update Cancelled"),
                       kMbQuestionYesNo) != mbYes)
        return;
    FInfo->ClearOutsideLab();
    FInfo->ShowEntryComplete();
}

void TfrmTavrel::HistoricalYes() {
    // Cancel withdraws the outside INR and the historical mark and returns to the draw date,
    // leaving the header untouched.
    if (ShowMessageBox(visit::kPastInrText, visit::kPastInrCaption, kMbInfoOkCancel) == mbCancel) {
        FInfo->FocusDrawDate();
        FInfo->ClearOutsideInr();
        FRun.HistoricalEntry = false;
        FExit->ShowHistoricalEntry(false);
        FInfo->ShowHistoricalQuestion(false);
        return;
    }
    const TOutsideLabValues lab = FInfo->OutsideLab();
    FRun.HistoricalEntry = true;
    FExit->ShowHistoricalEntry(true);
    FHeader->SetLastInrCaption(QStringLiteral("Old INR:"));
    FHeader->ShowLastInr(lab.Inr, ShortDateText(lab.DrawDate));
    FInfo->ShowHistoricalQuestion(false);
    UpdateNewEntry();
    FInfo->SelectSubPage(TInfoSubPage::NewEntry);
    ColourLastInrPanel();
}

void TfrmTavrel::HistoricalNo() {
    OutsideLabCancel();
    FExit->ShowHistoricalEntry(false);
    FInfo->ShowHistoricalQuestion(false);
}

void TfrmTavrel::EntryOk() {
    FRun.EntryAccepted = true;
    FInfo->AcceptComments();
    // A location without OutsideLabEntered means the lab panel was begun but not confirmed, so the
    // user is sent there, and OutsideLabOk then completes the visit.
    if (FRun.OutsideLabEntered)
        FInfo->ShowEntryComplete();
    else if (!FInfo->OutsideLab().Location.isEmpty())
        FInfo->SelectSubPage(TInfoSubPage::OutsideLab);
    else
        FInfo->ShowEntryComplete();
}

// Clears the header's last INR, or restores it when an undo is on offer. For example, 2.4 is
// stored and cleared; a missed appointment then clears again, but the empty header does not
// overwrite the stored 2.4, so the next click brings 2.4 back.
void TfrmTavrel::ClearInr() {
    if (!FInfo->ClearInrOffersUndo()) {
        // Value and date are checked separately, so an empty one never replaces what was stored
        // for the undo.
        if (!FHeader->LastInrValue().isEmpty())
            FRun.ClearedInrValue = FHeader->LastInrValue();
        if (!FHeader->LastInrDate().isEmpty())
            FRun.ClearedInrDate = FHeader->LastInrDate();
        FHeader->ShowLastInr(QString(), QString());
        FInfo->ShowEntrySummary(QString(), QString(), FRun.EntryDate);
        FInfo->SetClearInrOffersUndo(true);
    } else {
        FHeader->ShowLastInr(FRun.ClearedInrValue, FRun.ClearedInrDate);
        FInfo->ShowEntrySummary(FRun.ClearedInrValue, FRun.ClearedInrDate, FRun.EntryDate);
        FInfo->SetClearInrOffersUndo(false);
    }
}
