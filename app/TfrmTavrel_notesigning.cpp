// Note signing and the lab orders of the next draw: the submission of the note with its
// signature check, the co-signer or ordering provider decision and its dialog, the order call,
// the filing of the pending note and the pending consults a start note may resolve.
#include "app/TfrmTavrel.h"

#include "app/NoteCalls.h"
#include "app/RemoteCalls.h"
#include "app/dialogs/TfrmCosign.h"
#include "app/logic/notes/NoteSigningRules.h"
#include "app/pages/ConsultPanel.h"
#include "app/pages/ExitPage.h"
#include "app/pages/NoteEditorGroup.h"
#include "app/pages/PreferencesPage.h"
#include "base/MessageBox.h"
#include "base/Pieces.h"
#include "broker/SharedBroker.h"
#include "broker/Telvar.h"
#include "broker/signon/SignOnCalls.h"
#include "foundation/remote/CallFailure.h"

using namespace app;

namespace {

// The server's sentence when it refused the call.
QString ErrorText(const std::exception& error) {
    return FailureSentence(error);
}

// The broker keeps a call's parameters until the next call: a signature code does not wait there.
void ForgetCallParameters() {
    if (TTelvar* broker = SharedBroker())
        broker->Param().Clear();
}

} // namespace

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

QString TfrmTavrel::CheckCosignature(const QString& noteTitle) {
    FRun.CosignerId.clear();
    QString answer;
    if (FRun.CosignMode == 1 && !noteTitle.isEmpty()) {
        answer = CallLine(QStringLiteral("NTQ REQUIRES COSIGNATURE"),
                          {noteTitle, QStringLiteral("0"), FRun.UserId});
    } else if (FRun.CosignMode == 2) {
        const auto holds = [](const QString& key) {
            return CallLine(QStringLiteral("KDWU HASKEY"), {key}) == u"1";
        };
        notes::TOrderKeys keys;
        keys.Kdes = holds(QStringLiteral("KDES"));
        keys.Kdelse = holds(QStringLiteral("KDELSE"));
        keys.Provider = holds(QStringLiteral("PROVIDER"));
        answer = notes::OrderProviderNeeded(keys);
    }
    if (answer != u"1")
        return answer;

    TfrmCosign* dialog = CosignDialog();
    const QString suggested = CallLine(QStringLiteral("KDWTPP GETDCOS"));
    if (!suggested.isEmpty())
        dialog->OfferDefault(PieceOf(suggested, u'^', 1), PieceOf(suggested, u'^', 2));
    dialog->PrepareForMode(FRun.CosignMode);
    dialog->exec();
    return answer;
}

void TfrmTavrel::OrderLab(const QString& patient, const QString& provider, const QString& test) {
    QString item;
    if (test == u"INR")
        item = FSite.InrOrderItem;
    else if (test == u"CBC")
        item = FSite.CbcOrderItem;
    const QString when =
        notes::OrderDateParameter(FExit->NextDrawDate(), FExit->DrawTimeShown(), FExit->DrawTime());
    QString reply;
    try {
        reply = CallBrokerLiterals(QStringLiteral("KDTV ORDER"),
                                   {patient, provider, FRun.EncounterLocation, item, when});
    } catch (const std::exception& error) {
        reply = QStringLiteral("0^") + ErrorText(error);
    }
    if (PieceOf(reply, u'^', 1) == u"0")
        ShowMessageBox(PieceOf(reply, u'^', 2), QStringLiteral("Order Failed!"), kMbErrorOkCancel);
}

// The note's locations are set and it is signed with the code kept from the submission; the
// code is forgotten as soon as the signing call has gone out. A start note may then resolve a
// pending consult. A failing call is thrown (the caller tells the user the note was not filed).
void TfrmTavrel::FileProgressNote() {
    if (FRun.NoteId.isEmpty())
        return;
    if (FRun.EncounterLocation.isEmpty())
        FRun.EncounterLocation = FSite.NoCreditLocation;
    const QString reply = UpdateNoteRecord(FRun.NoteId, {{QStringLiteral("(1205)"), FRun.EncounterLocation},
                                                         {QStringLiteral("(1211)"), FRun.EncounterLocation}});
    if (!notes::IsAcceptedReply(reply)) {
        ShowMessageBox(QStringLiteral("Problem encountered assigning a cosigner.\r\n"
                                      "Please check in Nuvrel for the status of this note."),
                       QStringLiteral("Problem Assigning Cosigner"), kMbWarning);
        return;
    }
    {
        TNoteEditorGroup* editor = FExit->NoteEditor();
        const QString code = editor->SignatureCode();
        editor->ClearSignature();
        // An empty code sends an empty parameter: a note saved without signature stays unsigned.
        const QString scrambled = code.isEmpty() ? QString() : signon::Scramble(code);
        try {
            CallLines(QStringLiteral("NTQ SIGN RECORD"), {FRun.NoteId, scrambled});
        } catch (...) {
            ForgetCallParameters();
            throw;
        }
        ForgetCallParameters();
    }
    FRun.NoteFiled = true;
    // A window that is closing has no room left for the consult choice; the consult stays
    // pending on the server for the next visit.
    if (FRun.NoteTitle == FSite.StartNoteTitle && !FClosed)
        LookUpPendingConsults();
}

// The signature code decides first: a wrong one is typed again, none asks whether the note is
// saved unsigned; a discharge note is confirmed, since it also ends the patient's enrolment.
bool TfrmTavrel::ConfirmSubmission() {
    TNoteEditorGroup* editor = FExit->NoteEditor();
    const QString code = editor->SignatureCode();
    QString check;
    try {
        check = CallLine(QStringLiteral("KDTV SIGCHECK"), {code});
        ForgetCallParameters();
    } catch (const std::exception& error) {
        // The server refused the check itself (too many wrong codes): its sentence says for how long.
        ForgetCallParameters();
        ShowCallFailure(error, QStringLiteral("Signature Checks Locked"));
        editor->ClearSignature();
        editor->FocusSignature();
        return false;
    }
    if (check != u"1" && !code.isEmpty()) {
        ShowMessageBox(QStringLiteral("Please retype your signature code"),
                       QStringLiteral("Invalid Signature Code"), kMbWarning);
        editor->ClearSignature();
        editor->FocusSignature();
        return false;
    }
    if (code.isEmpty() &&
        ShowMessageBox(QStringLiteral("Would you like to save your note without signing?"),
                       QStringLiteral("Save Without Signature?"), kMbQuestionYesNo) != mbYes) {
        editor->ClearSignature();
        editor->FocusSignature();
        return false;
    }
    if (FRun.NoteTitle != FSite.DischargeNoteTitle)
        return true;
    // A discharge note signed before its text was viewed gets that text first; a reason that
    // cannot make one stops the submission with its warning.
    if (!editor->DischargeTextBuilt() && !editor->ViewEdit())
        return false;
    return ShowMessageBox(QStringLiteral("Sending a Discharge note will also inactivate patient from "
                                         "anticoagulation clinic.  Send Note?"),
                          QStringLiteral("Confirm Discharge"), kMbQuestionYesNo) == mbYes;
}

void TfrmTavrel::CreateNote() {
    const QString visit = FRun.EncounterLocation + u';' + FRun.VisitDateTime + u';' + FRun.VisitCategory;
    FRun.NoteId = CreateNoteRecord(FRun.PatientId, FRun.NoteTitle,
                                   notes::NoteTextEntries(FExit->NoteEditor()->NoteLines()), visit);
    FRun.NoteFiled = false;
}

void TfrmTavrel::SubmitNote() {
    if (!ConfirmSubmission())
        return;
    TNoteEditorGroup* editor = FExit->NoteEditor();
    editor->ShowSignature(false);
    SetEClinic();
    try {
        CreateNote();
    } catch (const std::exception& error) {
        // Nothing was created: the text stays in the editor for another try.
        editor->ShowSignature(true);
        ShowMessageBox(QStringLiteral("The note was not saved on the server:\r\n") + ErrorText(error),
                       QStringLiteral("Note Not Saved"), kMbError);
        return;
    }
    FRun.CosignMode = 1;
    try {
        CheckCosignature(FRun.NoteTitle);
    } catch (const std::exception& error) {
        // Whether the note needs a co-signer is unknown: it is not left on the server half made.
        try {
            CallLine(QStringLiteral("NTQ DELETE RECORD"), {FRun.NoteId});
        } catch (const std::exception&) {
            // An unsigned note that cannot be deleted stays in the author's list on the server.
        }
        FRun.NoteId.clear();
        editor->ShowSignature(true);
        ShowMessageBox(QStringLiteral("The note was not saved on the server:\r\n") + ErrorText(error),
                       QStringLiteral("Note Not Saved"), kMbError);
        return;
    }
    if (FRun.NoteId.isEmpty()) {
        // Cancelled in the co-signer dialog: the note is gone, and with it the need for its
        // signature code. A discharge note so cancelled leaves the patient enrolled.
        editor->ClearSignature();
    } else if (FRun.NoteTitle == FSite.DischargeNoteTitle) {
        FUp->TickDischarged();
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
