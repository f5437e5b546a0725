#pragma once
// Submitting and signing the visit's progress note, and the lab orders placed under a chosen
// provider: the signature check, the note's creation, its co-signer, its filing. It asks its
// questions through the message boxes and the co-signer chooser it is given, and returns what
// the window is to show and keep; it changes no window itself.
#include "app/RunState.h"
#include "app/controllers/INoteSigningCalls.h"
#include "app/logic/notes/CosignChoice.h"
#include "app/pages/ExitOrderValues.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace app {

// Where and what the lab orders of the next draw are placed for.
struct TLabOrderContext {
    QString PatientId;
    QString Location; // the encounter location
    QString InrItem;  // the clinic's order items
    QString CbcItem;
    TLabOrderValues Page;
};

class TNoteSigningController final {
public:
    explicit TNoteSigningController(INoteSigningCalls& calls) : FCalls(calls) {}
    TNoteSigningController(const TNoteSigningController&) = delete;
    TNoteSigningController& operator=(const TNoteSigningController&) = delete;

    // Go: the note may be created. Retype: the signature is to be typed again (cleared and
    // focused). Stop: the user stopped; the editor stays as it is.
    enum class TSubmitCheck { Go, Retype, Stop };
    // The signature code decides first: a wrong one is typed again, none asks whether the note
    // is saved unsigned. A discharge note is confirmed, since it also ends the patient's
    // enrolment; dischargeTextReady makes its text when it was never viewed (false: stop).
    TSubmitCheck ConfirmSubmission(const QString& code, bool discharge,
                                   const std::function<bool()>& dischargeTextReady);

    enum class TSubmitOutcome {
        NotSaved,  // nothing is left on the server; the text stays for another try
        Cancelled, // the co-signer was not named: the note was deleted again
        Submitted, // the note waits on the server to be filed
    };
    struct TSubmission {
        TSubmitOutcome Outcome = TSubmitOutcome::NotSaved;
        bool Created = false; // the note was created (and kept or deleted after)
        QString NoteId;       // the note kept on the server; empty unless Submitted
        QString CosignerId;   // the co-signer named for it
    };
    // Creates the run's note (its title and visit from the run) with these lines and names its
    // co-signer when the server wants one. A failure is told here and answered NotSaved.
    TSubmission Submit(const TRunState& run, const QStringList& lines, const notes::TCosignChooser& choose);

    // What the co-signer question came to. Answer: "1" when the chooser was asked, "0" when
    // nobody had to be chosen, empty when the question was not asked.
    struct TCosignOutcome {
        QString Answer;
        QString PersonId;         // the person chosen
        bool NoteDeleted = false; // the co-signer was not named and the note was deleted
    };
    // The co-signer of the user's note just created; a chosen one is written to the note, a
    // cancelled choice deletes the note. A failing question call is thrown.
    TCosignOutcome ChooseCosigner(const QString& noteId, const QString& userId, const QString& title,
                                  const notes::TCosignChooser& choose);
    // The provider the lab orders are placed under, when the user's keys need one; the ticked
    // orders are placed under the chosen provider. A failing question call is thrown.
    TCosignOutcome ChooseOrderingProvider(const TLabOrderContext& orders,
                                          const notes::TCosignChooser& choose);

    // Places one order ("INR" or "CBC") for the next draw; a refusal is told to the user.
    void OrderLab(const TLabOrderContext& orders, const QString& provider, const QString& test);

    // Sets the pending note's locations and signs it with the code takeSignatureCode hands over
    // (read and forgotten just before the signing call). False (after the warning) when the
    // locations were refused; a failing signing call, or a code the server refused to sign
    // with, is thrown: the note stays pending.
    bool FileNote(const QString& noteId, const QString& location,
                  const std::function<QString()>& takeSignatureCode);

    // The pending consults a start note may resolve, as the clinic resolves them (0: none looked
    // up, 1: of its consult service, 2: of any service); empty when there is none. A failing call
    // is thrown.
    QStringList PendingConsults(const QString& patientId, int resolution, const QString& service);
    // Whether the user resolves the pending consults with the note just filed.
    bool AskResolveConsults();
    // "&OK" of the consult list: false (after the warning) when no consult is highlighted.
    bool CheckConsultChosen(const QString& consult);
    // Resolves the consult (a line of the list; its second piece names it) with the note and tells the user
    // how it went; true when it was resolved.
    bool CompleteConsult(const QString& consult, const QString& noteId, const QString& userId);

private:
    notes::TCosignChoice Choose(notes::TCosignMode mode, const notes::TCosignChooser& choose);
    void DeleteCancelledNote(const QString& noteId);

    INoteSigningCalls& FCalls;
};

} // namespace app
