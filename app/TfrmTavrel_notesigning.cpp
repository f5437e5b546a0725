// Note signing and the lab orders of the next draw, as the window wires them: the signing
// controller checks, creates, names the co-signer or ordering provider (through the co-signer
// dialog), orders, files and resolves consults; the window reads the note editor and the Exit
// page for it and shows what it answers.
#include "app/TfrmTavrel.h"

#include "app/dialogs/TfrmCosign.h"
#include "app/pages/ConsultPanel.h"
#include "app/pages/ExitPage.h"
#include "app/pages/NoteEditorGroup.h"
#include "app/pages/PreferencesPage.h"

using namespace app;

void TfrmTavrel::WireNoteSigning() {
    OnFileNote = [this] { FileProgressNote(); };
    connect(FExit->ConsultPanel(), &TConsultPanel::OkClicked, this, &TfrmTavrel::btnConsultClick);
    connect(FExit->ConsultPanel(), &TConsultPanel::CancelClicked, this, &TfrmTavrel::btnCanConClick);
}

void TfrmTavrel::SetCosignDialog(TfrmCosign* dialog) {
    FCosignDlg = dialog;
}

TfrmCosign* TfrmTavrel::CosignDialog() {
    if (!FCosignDlg)
        FCosignDlg = new TfrmCosign(this);
    return FCosignDlg;
}

namespace {

// The co-signer dialog asked by the controller.
notes::TCosignChooser CosignChooser(TfrmTavrel* window) {
    return [window](const notes::TCosignRequest& request) { return window->CosignDialog()->Choose(request); };
}

TLabOrderContext LabOrderContext(const TfrmTavrel& window) {
    return {window.Run().PatientId, window.Run().EncounterLocation, window.Site().InrOrderItem,
            window.Site().CbcOrderItem, window.ExitPage()->LabOrderValues()};
}

} // namespace

QString TfrmTavrel::CheckCosignature(const QString& noteTitle) {
    FRun.CosignerId.clear();
    TNoteSigningController::TCosignOutcome outcome;
    if (FRun.CosignMode == 1) {
        outcome = FNoteSigning.ChooseCosigner(FRun.NoteId, FRun.UserId, noteTitle, CosignChooser(this));
        if (outcome.NoteDeleted)
            FRun.NoteId.clear();
    } else if (FRun.CosignMode == 2) {
        outcome = FNoteSigning.ChooseOrderingProvider(LabOrderContext(*this), CosignChooser(this));
    }
    FRun.CosignerId = outcome.PersonId;
    return outcome.Answer;
}

void TfrmTavrel::OrderLab(const QString& patient, const QString& provider, const QString& test) {
    TLabOrderContext orders = LabOrderContext(*this);
    orders.PatientId = patient;
    FNoteSigning.OrderLab(orders, provider, test);
}

// The note's locations are set and it is signed with the code kept from the submission; the
// code is forgotten as soon as the signing call has gone out. A start note may then resolve a
// pending consult. A failing call is thrown (the caller tells the user the note was not filed).
void TfrmTavrel::FileProgressNote() {
    if (FRun.NoteId.isEmpty())
        return;
    if (FRun.EncounterLocation.isEmpty())
        FRun.EncounterLocation = FSite.NoCreditLocation;
    TNoteEditorGroup* editor = FExit->NoteEditor();
    const auto takeCode = [editor] {
        const QString code = editor->SignatureCode();
        editor->ClearSignature();
        return code;
    };
    if (!FNoteSigning.FileNote(FRun.NoteId, FRun.EncounterLocation, takeCode))
        return;
    FRun.NoteFiled = true;
    // A window that is closing has no room left for the consult choice; the consult stays
    // pending on the server for the next visit.
    if (FRun.NoteTitle == FSite.StartNoteTitle && !FClosed)
        LookUpPendingConsults();
}

void TfrmTavrel::SubmitNote() {
    TNoteEditorGroup* editor = FExit->NoteEditor();
    const auto check = FNoteSigning.ConfirmSubmission(
        editor->SignatureCode(), FRun.NoteTitle == FSite.DischargeNoteTitle,
        [editor] { return editor->DischargeTextBuilt() || editor->ViewEdit(); });
    if (check == TNoteSigningController::TSubmitCheck::Retype) {
        editor->ClearSignature();
        editor->FocusSignature();
    }
    if (check != TNoteSigningController::TSubmitCheck::Go)
        return;
    editor->ShowSignature(false);
    SetEClinic();
    const TNoteSigningController::TSubmission submission =
        FNoteSigning.Submit(FRun, editor->NoteLines(), CosignChooser(this));
    if (submission.Created) {
        FRun.CosignMode = 1;
        FRun.NoteFiled = false;
        FRun.CosignerId = submission.CosignerId;
        FRun.NoteId = submission.NoteId;
    }
    switch (submission.Outcome) {
    case TNoteSigningController::TSubmitOutcome::NotSaved:
        editor->ShowSignature(true); // the text stays in the editor for another try
        return;
    case TNoteSigningController::TSubmitOutcome::Cancelled:
        // The note is gone, and with it the need for its signature code. A discharge note so
        // cancelled leaves the patient enrolled.
        editor->ClearSignature();
        break;
    case TNoteSigningController::TSubmitOutcome::Submitted:
        if (FRun.NoteTitle == FSite.DischargeNoteTitle)
            FUp->TickDischarged();
        break;
    }
    CloseNoteEditorAfterSubmission();
}

bool TfrmTavrel::ConsultsPending() const {
    return FExit->ConsultPanel()->ConsultCount() > 0;
}

void TfrmTavrel::LookUpPendingConsults() {
    const QStringList lines =
        FNoteSigning.PendingConsults(FRun.PatientId, FSite.ConsultResolution, FSite.ConsultService);
    TConsultPanel* panel = FExit->ConsultPanel();
    if (lines.isEmpty()) {
        panel->ClearConsults();
        return;
    }
    panel->ShowConsults(lines);
    if (!FNoteSigning.AskResolveConsults())
        return;
    if (FPages->currentWidget() != FExit)
        SetPageQuietly(FExit);
    panel->Open();
}

void TfrmTavrel::btnConsultClick() {
    TConsultPanel* panel = FExit->ConsultPanel();
    const QString consult = panel->ChosenConsult();
    if (!FNoteSigning.CheckConsultChosen(consult))
        return;
    panel->Close();
    if (FNoteSigning.CompleteConsult(consult, FRun.NoteId, FRun.UserId))
        FRun.NoteId.clear();
    close();
}

void TfrmTavrel::btnCanConClick() {
    FExit->ConsultPanel()->Close();
    FRun.NoteId.clear();
    close();
}
