// Note signing and the lab orders of the next draw: the submission of the note with its
// signature check, the co-signer or ordering provider decision and its dialog, the order call,
// the filing of the pending note and the pending consults a start note may resolve.
#include "app/TfrmTavrel.h"

#include "app/NoteCalls.h"
#include "app/RemoteCalls.h"
#include "app/dialogs/TfrmCosign.h"
#include "app/pages/ConsultPanel.h"
#include "app/pages/ExitPage.h"
#include "app/pages/NoteEditorGroup.h"
#include "app/pages/PreferencesPage.h"
#include "base/MessageBox.h"
#include "base/Pieces.h"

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

notes::TCosignChooser TfrmTavrel::CosignChooser() {
    return [this](const notes::TCosignRequest& request) { return CosignDialog()->Choose(request); };
}

TLabOrderContext TfrmTavrel::LabOrderContext() const {
    return {FRun.PatientId, FRun.EncounterLocation, FSite.InrOrderItem, FSite.CbcOrderItem,
            FExit->LabOrderValues()};
}

QString TfrmTavrel::CheckCosignature(const QString& noteTitle) {
    FRun.CosignerId.clear();
    TNoteSigningController::TCosignOutcome outcome;
    if (FRun.CosignMode == 1) {
        outcome = FNoteSigning.ChooseCosigner(FRun.NoteId, FRun.UserId, noteTitle, CosignChooser());
        if (outcome.NoteDeleted)
            FRun.NoteId.clear();
    } else if (FRun.CosignMode == 2) {
        outcome = FNoteSigning.ChooseOrderingProvider(LabOrderContext(), CosignChooser());
    }
    FRun.CosignerId = outcome.PersonId;
    return outcome.Answer;
}

void TfrmTavrel::OrderLab(const QString& patient, const QString& provider, const QString& test) {
    TLabOrderContext orders = LabOrderContext();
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
        FNoteSigning.Submit(FRun, editor->NoteLines(), CosignChooser());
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
    if (FSite.ConsultResolution == 0)
        return;
    const QString service = FSite.ConsultResolution == 1 ? FSite.ConsultService : QString();
    const QStringList lines = CallLines(QStringLiteral("KDTVX CONSULT"), {FRun.PatientId, service});
    TConsultPanel* panel = FExit->ConsultPanel();
    if (lines.isEmpty() || lines.first() == u"0") {
        panel->ClearConsults();
        return;
    }
    panel->ShowConsults(lines);
    if (ShowMessageBox(QStringLiteral("There are pending anticoagulation consults.\r\n"
                                      "Do you want to resolve with the same note?"),
                       QStringLiteral("Pending Consult(s)"), kMbQuestionYesNo) == mbNo)
        return;
    if (FPages->currentWidget() != FExit)
        SetPageQuietly(FExit);
    panel->Open();
}

void TfrmTavrel::btnConsultClick() {
    TConsultPanel* panel = FExit->ConsultPanel();
    const QString consult = panel->ChosenConsult();
    if (consult.isEmpty()) {
        ShowMessageBox(QStringLiteral("Please highlight consult to complete"),
                       QStringLiteral("Choose Consult"), kMbWarning);
        return;
    }
    panel->Close();
    QString reply;
    try {
        reply = CallBrokerLiterals(QStringLiteral("KDTV CONCOMP"),
                                   {PieceOf(consult, u'^', 2), FRun.NoteId, FRun.UserId});
    } catch (const std::exception&) {
        reply.clear();
    }
    if (reply != u"1") {
        ShowMessageBox(QStringLiteral("Unable to complete consult."), QStringLiteral("Consult Incomplete"),
                       kMbWarning);
    } else {
        ShowMessageBox(QStringLiteral("Consult completed; alert sent."), QStringLiteral("Consult Complete"),
                       kMbWarning);
        FRun.NoteId.clear();
    }
    close();
}

void TfrmTavrel::btnCanConClick() {
    FExit->ConsultPanel()->Close();
    FRun.NoteId.clear();
    close();
}
