/*
 * Takes a visit's note from the signature check to the signed note, with co-signer, lab orders and
 * consults alongside. ConfirmSubmission decides whether to go on, Submit creates the note and
 * settles its co-signer, and FileNote signs it under the id Submit gave back. Server replies are
 * text in pieces split by '^', and which first piece means refusal differs from call to call. Many
 * failures are shown to the user here, but FileNote lets exceptions out, so its caller needs a
 * handler.
 */
#include "app/controllers/TNoteSigningController.h"

#include "app/logic/notes/NoteSigningRules.h"
#include "base/MessageBox.h"
#include "base/Pieces.h"
#include "broker/signon/SignOnCalls.h"
#include "foundation/remote/CallFailure.h"

#include <stdexcept>

namespace app {

namespace {

void ShowNoteNotSaved(const std::exception& error) {
    ShowMessageBox(QStringLiteral("The note was not saved on the server:\r\n") + FailureSentence(error),
                   QStringLiteral("Note Not Saved"), kMbError);
}

} // namespace

// The result tells the caller where to go back to: Retype comes from the signature questions, Stop
// from the discharge questions. The signature is settled first, so nobody is asked about a
// discharge with a code that was turned down.
TNoteSigningController::TSubmitCheck
TNoteSigningController::ConfirmSubmission(const QString& code, bool discharge,
                                          const std::function<bool()>& dischargeTextReady) {
    QString check;
    try {
        // The check runs for an empty code as well, so a call that fails here also holds up a note
        // meant to be saved unsigned.
        check = FCalls.CheckSignature(code);
    } catch (const std::exception& error) {
        // The server refused the check itself (too many wrong codes): its sentence says for how long.
        ShowCallFailure(error, QStringLiteral("Signature Checks Locked"));
        return TSubmitCheck::Retype;
    }
    // An empty code is not treated as a wrong one: "abc" answered with "0" is turned back here,
    // while "" with the same answer goes on to the question below.
    if (check != u"1" && !code.isEmpty()) {
        ShowMessageBox(QStringLiteral("Please retype your signature code"),
                       QStringLiteral("Invalid Signature Code"), kMbWarning);
        return TSubmitCheck::Retype;
    }
    if (code.isEmpty() &&
        ShowMessageBox(QStringLiteral("Would you like to save your note without signing?"),
                       QStringLiteral("Save Without Signature?"), kMbQuestionYesNo) != mbYes)
        return TSubmitCheck::Retype;
    if (!discharge)
        return TSubmitCheck::Go;
    // A reason that cannot make a discharge text stops the submission with its own warning.
    if (dischargeTextReady && !dischargeTextReady())
        return TSubmitCheck::Stop;
    return ShowMessageBox(QStringLiteral("Sending a Discharge note will also inactivate patient from "
                                         "anticoagulation clinic.  Send Note?"),
                          QStringLiteral("Confirm Discharge"), kMbQuestionYesNo) == mbYes
               ? TSubmitCheck::Go
               : TSubmitCheck::Stop;
}

TNoteSigningController::TSubmission TNoteSigningController::Submit(const TRunState& run,
                                                                   const QStringList& lines,
                                                                   const notes::TCosignChooser& choose) {
    TSubmission submission;
    // The order of the three parts is fixed and an empty part keeps its semicolon: location "12",
    // no date and category "A" give "12;;A".
    const QString visit = run.EncounterLocation + u';' + run.VisitDateTime + u';' + run.VisitCategory;
    try {
        submission.NoteId =
            FCalls.CreateNote(run.PatientId, run.NoteTitle, notes::NoteTextEntries(lines), visit);
    } catch (const std::exception& error) {
        ShowNoteNotSaved(error); // nothing was created
        return submission;
    }
    // Created stays true even when the note is deleted again below; NoteId is what gets emptied
    // then, so callers should look at Outcome and NoteId before using the note.
    submission.Created = true;
    TCosignOutcome cosign;
    try {
        // What can throw out of this call is the co-signature question, the default co-signer
        // lookup or the chooser itself. Failures of the update and of the deletion are dealt with
        // inside it.
        cosign = ChooseCosigner(submission.NoteId, run.UserId, run.NoteTitle, choose);
    } catch (const std::exception& error) {
        // Whether the note needs a co-signer is unknown: it is not left on the server half made.
        try {
            FCalls.DeleteNote(submission.NoteId);
        } catch (const std::exception&) {
            // An unsigned note that cannot be deleted stays in the author's list on the server.
        }
        submission.NoteId.clear();
        ShowNoteNotSaved(error);
        return submission;
    }
    submission.CosignerId = cosign.PersonId;
    if (cosign.NoteDeleted) {
        submission.NoteId.clear();
        submission.Outcome = TSubmitOutcome::Cancelled;
    } else {
        submission.Outcome = TSubmitOutcome::Submitted;
    }
    return submission;
}

notes::TCosignChoice TNoteSigningController::Choose(notes::TCosignMode mode,
                                                    const notes::TCosignChooser& choose) {
    notes::TCosignRequest request;
    request.Mode = mode;
    // A suggestion such as "57^NAME" preselects id "57" and name "NAME", as pieces count from 1.
    // An empty one leaves the request without a default.
    const QString suggested = FCalls.DefaultCosigner();
    if (!suggested.isEmpty()) {
        request.DefaultId = PieceOf(suggested, u'^', 1);
        request.DefaultName = PieceOf(suggested, u'^', 2);
    }
    // Calling an empty std::function would throw, so a missing chooser gives a default choice
    // instead.
    return choose ? choose(request) : notes::TCosignChoice{};
}

TNoteSigningController::TCosignOutcome
TNoteSigningController::ChooseCosigner(const QString& noteId, const QString& userId, const QString& title,
                                       const notes::TCosignChooser& choose) {
    TCosignOutcome outcome;
    // Without a title the server is not asked, and the note goes on with no co-signer.
    if (title.isEmpty())
        return outcome;
    outcome.Answer = FCalls.RequiresCosignature(title, userId);
    if (outcome.Answer != u"1")
        return outcome;
    const notes::TCosignChoice choice = Choose(notes::TCosignMode::NoteCosigner, choose);
    if (!choice.Chosen) {
        // Without a co-signer the just created note cannot stand.
        DeleteCancelledNote(noteId);
        // Set even when the server refused the deletion: the user has been told by then, and the
        // submission still ends as cancelled.
        outcome.NoteDeleted = true;
        return outcome;
    }
    // Stored before the update is sent, so the chosen person is reported back even when the
    // server's reply is not accepted and the user only gets the warning.
    outcome.PersonId = choice.PersonId;
    QString reply;
    try {
        reply = FCalls.UpdateNote(
            noteId, {{QStringLiteral("(1202)"), userId}, {QStringLiteral("(1208)"), choice.PersonId}});
    } catch (const std::exception&) {
        reply.clear(); // not accepted: the user is told below to check the note
    }
    if (!notes::IsAcceptedReply(reply))
        ShowMessageBox(
            QStringLiteral("Unrecognized co-signer.\r\nPlease check in Nuvrel for the status of this note."),
            QStringLiteral("Problem Identifying Cosigner"), kMbWarning);
    return outcome;
}

void TNoteSigningController::DeleteCancelledNote(const QString& noteId) {
    if (noteId.isEmpty())
        return;
    try {
        const QString reply = FCalls.DeleteNote(noteId);
        // Here a leading "1" means refusal, with the reason in the second piece: "1^reason" shows
        // "reason". Orders and signing use a leading "0" for that.
        if (PieceOf(reply, u'^', 1) == u"1")
            ShowMessageBox(QStringLiteral("Unable to delete note: ") + PieceOf(reply, u'^', 2),
                           QStringLiteral("Deletion not Permitted"), kMbWarning);
    } catch (const std::exception& error) {
        ShowMessageBox(QStringLiteral("Unable to delete note: ") + FailureSentence(error),
                       QStringLiteral("Deletion not Permitted"), kMbWarning);
    }
}

TNoteSigningController::TCosignOutcome
TNoteSigningController::ChooseOrderingProvider(const TLabOrderContext& orders,
                                               const notes::TCosignChooser& choose) {
    notes::TOrderKeys keys;
    keys.Kdes = FCalls.HoldsKey(QStringLiteral("KDES"));
    keys.Kdelse = FCalls.HoldsKey(QStringLiteral("KDELSE"));
    keys.Provider = FCalls.HoldsKey(QStringLiteral("PROVIDER"));
    TCosignOutcome outcome;
    outcome.Answer = notes::OrderProviderNeeded(keys);
    // Answer goes back with the outcome so the caller can tell the cases apart: anything but "1"
    // means no provider was asked for, while "1" with an empty PersonId means the choice was
    // cancelled.
    if (outcome.Answer != u"1")
        return outcome;
    // Without a provider no order is placed.
    const notes::TCosignChoice choice = Choose(notes::TCosignMode::OrderingProvider, choose);
    if (!choice.Chosen)
        return outcome;
    outcome.PersonId = choice.PersonId;
    // The two orders are independent: OrderLab reports its own failure and returns, so a failed
    // INR order does not hold back the CBC order.
    if (orders.Page.Inr)
        OrderLab(orders, choice.PersonId, QStringLiteral("INR"));
    if (orders.Page.Cbc)
        OrderLab(orders, choice.PersonId, QStringLiteral("CBC"));
    return outcome;
}

void TNoteSigningController::OrderLab(const TLabOrderContext& orders, const QString& provider,
                                      const QString& test) {
    QString item;
    if (test == u"INR")
        item = orders.InrItem;
    else if (test == u"CBC")
        item = orders.CbcItem;
    const QString when =
        notes::OrderDateParameter(orders.Page.DrawDate, orders.Page.DrawTimeShown, orders.Page.DrawTime);
    QString reply;
    try {
        reply = FCalls.OrderLab({orders.PatientId, provider, orders.Location, item, when});
    } catch (const std::exception& error) {
        // An exception is put into the form of a refused reply, so one message below serves both:
        // "timeout" becomes "0^timeout" and the second piece is shown.
        reply = QStringLiteral("0^") + FailureSentence(error);
    }
    if (PieceOf(reply, u'^', 1) == u"0")
        ShowMessageBox(PieceOf(reply, u'^', 2), QStringLiteral("Order Failed!"), kMbErrorOkCancel);
}

bool TNoteSigningController::FileNote(const QString& noteId, const QString& location,
                                      const std::function<QString()>& takeSignatureCode) {
    // The location is filed before the signature code is asked for. A reply that is not accepted
    // ends the filing with false, after the warning, and the note is not signed.
    const QString reply = FCalls.UpdateNote(
        noteId, {{QStringLiteral("(1205)"), location}, {QStringLiteral("(1211)"), location}});
    if (!notes::IsAcceptedReply(reply)) {
        ShowMessageBox(QStringLiteral("Problem encountered assigning a cosigner.\r\n"
                                      "Please check in Nuvrel for the status of this note."),
                       QStringLiteral("Problem Assigning Cosigner"), kMbWarning);
        return false;
    }
    const QString code = takeSignatureCode ? takeSignatureCode() : QString();
    // An empty code sends an empty parameter: a note saved without signature stays unsigned, as
    // the user chose. A code the server would not sign with (its checks locked since the
    // submission, the note changed elsewhere) leaves the note pending and is a failure.
    const QString signing = FCalls.SignNote(noteId, code.isEmpty() ? QString() : signon::Scramble(code));
    // The reason is everything after the first '^', so "0^a^b" throws "a^b". Unlike the false
    // above, this failure has not been shown to the user yet; the exception leaves that to the
    // caller.
    if (!code.isEmpty() && PieceOf(signing, u'^', 1) == u"0")
        throw std::runtime_error(signing.section(u'^', 1).toStdString());
    return true;
}

QStringList TNoteSigningController::PendingConsults(const QString& patientId, int resolution,
                                                    const QString& service) {
    // Zero skips the server call altogether, 1 limits the search to the given service, and other
    // values send an empty service.
    if (resolution == 0)
        return {};
    const QStringList lines = FCalls.PendingConsults(patientId, resolution == 1 ? service : QString());
    // A first line of "0" means there are none, just like an empty list, so callers need only test
    // for an empty result.
    if (lines.isEmpty() || lines.first() == u"0")
        return {};
    return lines;
}

bool TNoteSigningController::AskResolveConsults() {
    // Only an explicit No declines; the other questions in this class go ahead only on an explicit
    // Yes.
    return ShowMessageBox(QStringLiteral("There are pending anticoagulation consults.\r\n"
                                         "Do you want to resolve with the same note?"),
                          QStringLiteral("Pending Consult(s)"), kMbQuestionYesNo) != mbNo;
}

bool TNoteSigningController::CheckConsultChosen(const QString& consult) {
    if (!consult.isEmpty())
        return true;
    ShowMessageBox(QStringLiteral("Please highlight consult to complete"), QStringLiteral("Choose Consult"),
                   kMbWarning);
    return false;
}

bool TNoteSigningController::CompleteConsult(const QString& consult, const QString& noteId,
                                             const QString& userId) {
    QString reply;
    try {
        // The consult is the chosen line and its second piece is what the server gets: "A^B^C"
        // sends "B".
        reply = FCalls.CompleteConsult(PieceOf(consult, u'^', 2), noteId, userId);
    } catch (const std::exception&) {
        reply.clear();
    }
    // The whole reply must be "1", not just its first piece. A call that threw left the reply
    // empty, so it ends in the same warning as a refusal.
    if (reply != u"1") {
        ShowMessageBox(QStringLiteral("Unable to complete consult."), QStringLiteral("Consult Incomplete"),
                       kMbWarning);
        return false;
    }
    ShowMessageBox(QStringLiteral("Consult completed; alert sent."), QStringLiteral("Consult Complete"),
                   kMbWarning);
    return true;
}

} // namespace app
