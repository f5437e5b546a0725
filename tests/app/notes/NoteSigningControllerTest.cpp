// The note signing controller without a window: the real calls through the shared broker to the
// in-process server, the questions answered by scripted message boxes and a scripted chooser in
// place of the co-signer dialog; and the co-signer dialog on its own, reporting the choice.
#include "app/RemoteCalls.h"
#include "app/RunState.h"
#include "app/controllers/TBrokerNoteSigningCalls.h"
#include "app/controllers/TNoteSigningController.h"
#include "app/dialogs/TfrmCosign.h"
#include "base/Pieces.h"
#include "broker/SharedBroker.h"
#include "broker/Telvar.h"
#include "foundation/controls/KDListBox.h"
#include "foundation/remote/RemoteCall.h"
#include "gui/GuiHarness.h"
#include "server/TestServer.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace app;
using notes::TCosignChoice;
using notes::TCosignMode;
using notes::TCosignRequest;
using TSubmitCheck = TNoteSigningController::TSubmitCheck;
using TSubmitOutcome = TNoteSigningController::TSubmitOutcome;

// Drives the note signing controller with real remote calls to an in-process server and reads the
// results back from the server's database. Each test signs on with one of the code pairs below and
// then calls the controller, with scripted message boxes and a scripted chooser answering in place
// of the user. The fixture shares one server, one controller and one list of recorded chooser
// requests among its helpers, so SignOn has to come before the first controller call. A derived
// fixture adds the lab order cases, and the last test opens the co-signer dialog itself.
const QString kProvider = QStringLiteral("PROV1234;PROV1234!!");
const QString kPharmacist = QStringLiteral("pharm1234;pharm1234!!");
// Signature codes are separate from the sign-on pairs above: SignOn takes a pair, while these are
// what the user types to pass ConfirmSubmission and to sign in FileNote.
const QString kProviderCode = QStringLiteral("PAULA123");
const QString kPharmacistCode = QStringLiteral("PETE1234");

// googletest builds a new fixture object for each test, so FAsked starts empty and the server
// object is a new one every time.
class NoteSigningControllerTest : public ::testing::Test {
protected:
    // The application object must exist before SignOn, which hands qApp to the shared broker. The
    // members are already built when SetUp runs, so the server can be changed here, ahead of any
    // sign-on.
    void SetUp() override {
        EnsureGuiApplication();
        // The pharmacist of the demo works in two divisions; here in his default one only, so
        // the sign-on asks no division.
        FServer.Db().Exec("DELETE FROM user_divisions WHERE user_id = 11 AND is_default = 0");
    }
    // TearDown runs before the members are destroyed, so the remote call layer is reset while
    // FServer still exists.
    void TearDown() override { ResetRemoteCallLayer(); }

    // The reset comes first so that nothing of an earlier session carries over to the new codes.
    // The ASSERT_TRUE returns from this helper only: a failed connection is recorded as a failure,
    // but the calling test runs on.
    void SignOn(const QString& codes) {
        ResetRemoteCallLayer();
        EnsureSharedBroker(qApp).SetAccessVerifyCodes(codes);
        // The port is asked from the running server, not fixed, so the connection reaches this
        // fixture's own server.
        ASSERT_TRUE(ConnectFromCommandLine(
            QStringLiteral("KDTV ANTICOAGULATION CONTEXT"),
            {QStringLiteral("S=127.0.0.1"), QStringLiteral("P=") + QString::number(FServer.Port())}));
    }
    // The user id is not taken from the sign-on, so the caller must pass the one that belongs to
    // the codes: 10 with kProvider, 11 with kPharmacist. Location, visit time and category end up
    // joined in the note's visit string as 240;3261215.103;A.
    static TRunState Run(const QString& user) {
        TRunState run;
        run.PatientId = QStringLiteral("100");
        run.UserId = user;
        run.NoteTitle = QStringLiteral("ANTICOAGULATION CLINIC NOTE");
        run.EncounterLocation = QStringLiteral("240");
        run.VisitDateTime = QStringLiteral("3261215.103");
        run.VisitCategory = QStringLiteral("A");
        return run;
    }
    // The column text is pasted into the SQL, so a whole expression such as status || '/' || title
    // works as well as a plain name; only the id is bound as a parameter.
    std::string NoteField(const std::string& column, const QString& note) {
        return FServer.Db().QueryText("SELECT " + column + " FROM notes WHERE id = ?", note.toStdString());
    }
    // Counts notes of every status. A note marked as deleted still counts, which the failure test
    // uses to tell a note that was deleted again from one that was never created.
    std::int64_t Notes() {
        return FServer.Db().QueryInt("SELECT COUNT(*) FROM notes WHERE patient_id = ?", 100);
    }
    // A chooser that records what it was asked and answers as told.
    notes::TCosignChooser Chooser(TCosignChoice answer) {
        // The answer is copied into the closure, but FAsked is reached through this, so the
        // chooser must not be used after the fixture is gone.
        return [this, answer](const TCosignRequest& request) {
            FAsked.push_back(request);
            return answer;
        };
    }
    // Gives 0 also when there is no shared broker, so a zero says something about leftover
    // parameters only after a sign-on.
    static int BrokerParameters() { return SharedBroker() ? SharedBroker()->Param().Count() : 0; }

    // As the first member it is in place before the server and the controller are built, and it is
    // undone after they are gone.
    TTempSettingsScope FSettings;
    TScriptedMessageBoxes FNoOtherBoxes; // a box no test expects fails it instead of waiting
    TTestServer FServer;
    TBrokerNoteSigningCalls FCalls;
    // Constructed from FCalls and therefore declared after it; destruction runs backwards and
    // removes the controller first.
    TNoteSigningController FController{FCalls};
    // Requests in the order the choosers were called. Nothing empties the list within a test, so a
    // loop that counts them must clear it.
    std::vector<TCosignRequest> FAsked;
};

// A wrong code, or No to saving unsigned, gives Retype; a discharge without its text or without
// confirmation gives Stop; the other rows give Go. All rows share one session. Only one of them
// sends a wrong code, so the lock that sets in after five is not reached.
TEST_F(NoteSigningControllerTest, TheSignatureCodeAndTheDischargeConfirmationDecideTheSubmission) {
    SignOn(kProvider);
    const struct {
        const char* Name;
        QString Code;
        bool Discharge;
        bool DischargeTextReady;
        QString Caption; // the box asked, empty: none
        // Read only when Caption is set; the rows without a box carry mbOK as a filler.
        TMessageButton Answer;
        TSubmitCheck Expected;
    } cases[] = {
        {"right code", kProviderCode, false, true, {}, mbOK, TSubmitCheck::Go},
        {"wrong code", QStringLiteral("WRONG99"), false, true, QStringLiteral("Invalid Signature Code"), mbOK,
         TSubmitCheck::Retype},
        {"no code, not unsigned",
         {},
         false,
         true,
         QStringLiteral("Save Without Signature?"),
         mbNo,
         TSubmitCheck::Retype},
        {"no code, saved unsigned",
         {},
         false,
         true,
         QStringLiteral("Save Without Signature?"),
         mbYes,
         TSubmitCheck::Go},
        {"discharge without its text", kProviderCode, true, false, {}, mbOK, TSubmitCheck::Stop},
        {"discharge not confirmed", kProviderCode, true, true, QStringLiteral("Confirm Discharge"), mbNo,
         TSubmitCheck::Stop},
        {"discharge confirmed", kProviderCode, true, true, QStringLiteral("Confirm Discharge"), mbYes,
         TSubmitCheck::Go},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new script for each row. For a row without a caption it stays empty, so a box that
        // comes up there fails the test.
        TScriptedMessageBoxes boxes;
        if (!c.Caption.isEmpty())
            boxes.Expect(c.Caption, c.Answer);
        int built = 0;
        // The callback stands for making the discharge text. It has to run once for a discharge
        // and not at all otherwise, and when it returns false the answer is Stop without the
        // confirmation box being shown.
        const TSubmitCheck check = FController.ConfirmSubmission(c.Code, c.Discharge, [&] {
            ++built;
            return c.DischargeTextReady;
        });
        EXPECT_EQ(check, c.Expected);
        EXPECT_EQ(boxes.Pending(), 0);
        EXPECT_EQ(built, c.Discharge ? 1 : 0);
        // The code never waits in the broker's parameters after its check.
        EXPECT_EQ(BrokerParameters(), 0);
    }
}

// Five wrong codes lock the user's signature checks: the next check is refused by the server,
// whose sentence is shown, and a code typed meanwhile does not sign the note created before: the
// note stays pending and the failure is reported, not taken for a signing.
TEST_F(NoteSigningControllerTest, LockedSignatureChecksRefuseTheCheckAndLeaveTheNotePending) {
    SignOn(kProvider);
    TRunState run = Run(QStringLiteral("10"));
    // The note is submitted before the wrong codes are sent, because the test needs a pending note
    // at the moment the lock sets in. The empty choice would cancel the submission if a co-signer
    // were asked for, so the Submitted outcome also shows that nobody was.
    const auto submission = FController.Submit(run, {QStringLiteral("INR in goal.")}, Chooser({}));
    ASSERT_EQ(submission.Outcome, TSubmitOutcome::Submitted);
    {
        TScriptedMessageBoxes boxes;
        // The box comes up once for each of the five wrong codes, so it is scripted with Always
        // instead of five Expect lines.
        boxes.Always(QStringLiteral("Invalid Signature Code"), mbOK);
        // With the discharge flag false the text callback is not called, so an empty one can be
        // passed.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(FController.ConfirmSubmission(QStringLiteral("WRONG99"), false, {}),
                      TSubmitCheck::Retype);
    }
    {
        TScriptedMessageBoxes boxes;
        boxes.Expect(QStringLiteral("Signature Checks Locked"), mbOK,
                     QStringLiteral("Too many wrong electronic signature codes"));
        // The right code is refused too. The result is Retype, the same as for a wrong code, so
        // only the box tells the user which of the two it was.
        EXPECT_EQ(FController.ConfirmSubmission(kProviderCode, false, {}), TSubmitCheck::Retype);
        EXPECT_EQ(boxes.Pending(), 0);
        EXPECT_EQ(BrokerParameters(), 0);
    }
    int taken = 0;
    // FileNote has to throw here. Any return, even false, runs into ADD_FAILURE, because false is
    // the answer for refused locations and not for a refused signing.
    try {
        FController.FileNote(submission.NoteId, run.EncounterLocation, [&] {
            ++taken;
            return kProviderCode;
        });
        ADD_FAILURE() << "a refused signing was taken for a filed note";
    } catch (const std::exception& error) {
        EXPECT_NE(std::string(error.what()).find("stays unsigned"), std::string::npos) << error.what();
    }
    // The code was fetched, so the locations had been accepted and it was the signing that failed.
    // It was fetched once, so there was no second try with the same code.
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(NoteField("status", submission.NoteId), "unsigned");
    EXPECT_EQ(BrokerParameters(), 0);
}

TEST_F(NoteSigningControllerTest, AProvidersNoteIsCreatedWithoutACosignerAndSignedWhenFiled) {
    SignOn(kProvider);
    const std::int64_t before = Notes();
    const TRunState run = Run(QStringLiteral("10"));
    // The tab checks how text is expanded on the way to the server: INR fills three columns and
    // five blanks bring the number to column 8, as the stored line below shows.
    const QStringList lines{QStringLiteral("Interim Progress Note"), QStringLiteral("INR\t2.5")};
    // The chooser would name person 11, so a needless question would show up twice: as an entry in
    // FAsked and as a co-signer id in the result.
    const auto submission = FController.Submit(run, lines, Chooser({true, QStringLiteral("11")}));
    EXPECT_EQ(submission.Outcome, TSubmitOutcome::Submitted);
    EXPECT_TRUE(submission.Created);
    EXPECT_TRUE(submission.CosignerId.isEmpty());
    EXPECT_TRUE(FAsked.empty()); // nobody had to be chosen
    ASSERT_EQ(Notes(), before + 1);
    EXPECT_EQ(
        NoteField("status || '/' || title || '/' || author_id || '/' || visit_string", submission.NoteId),
        "unsigned/ANTICOAGULATION CLINIC NOTE/10/240;3261215.103;A");
    // The inner query sorts by line_no before the lines are joined, since group_concat by itself
    // promises no order.
    EXPECT_EQ(FServer.Db().QueryText("SELECT group_concat(text, '|') FROM (SELECT text FROM note_text_lines "
                                     "WHERE note_id = ? ORDER BY line_no)",
                                     submission.NoteId.toStdString()),
              "Interim Progress Note|INR     2.5");

    // The location given here is 241 while the run was submitted with 240. Finding 241 in both
    // location columns proves that FileNote stores its own argument and not the location of the
    // submission.
    EXPECT_TRUE(FController.FileNote(submission.NoteId, QStringLiteral("241"), [] { return kProviderCode; }));
    EXPECT_EQ(NoteField("status || '/' || signed_by || '/' || location || '/' || visit_location",
                        submission.NoteId),
              "signed/10/241/241");
    EXPECT_EQ(BrokerParameters(), 0);
}

// A pharmacist's note needs a co-signer: the chooser is offered the default one; the person
// chosen is written to the note, a cancelled choice deletes it.
TEST_F(NoteSigningControllerTest, APharmacistsNoteNamesTheChosenCosignerOrIsDeletedWithoutOne) {
    SignOn(kPharmacist);
    const struct {
        const char* Name;
        TCosignChoice Answer;
        TSubmitOutcome Outcome;
        const char* Stored; // status / cosigner of the created note
    } cases[] = {
        {"chosen", {true, QStringLiteral("10")}, TSubmitOutcome::Submitted, "unsigned/10"},
        {"cancelled", {}, TSubmitOutcome::Cancelled, "deleted/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The list survives from one row to the next and has to be emptied for the count of
        // exactly one request below.
        FAsked.clear();
        TScriptedMessageBoxes boxes; // none is expected
        const auto submission =
            FController.Submit(Run(QStringLiteral("11")), {QStringLiteral("Seen.")}, Chooser(c.Answer));
        EXPECT_EQ(submission.Outcome, c.Outcome);
        // Created stays true for the cancelled row as well: it tells that the note was made on the
        // server, not that it still stands.
        EXPECT_TRUE(submission.Created);
        // For the cancelled row the expected id is empty, so the default co-signer that was
        // offered must not be reported as chosen.
        EXPECT_EQ(submission.CosignerId, c.Answer.PersonId);
        ASSERT_EQ(FAsked.size(), 1u);
        EXPECT_EQ(FAsked.front().Mode, TCosignMode::NoteCosigner);
        EXPECT_EQ(FAsked.front().DefaultId, QStringLiteral("10"));
        EXPECT_EQ(FAsked.front().DefaultName, QStringLiteral("PROVIDER,PAULA"));
        // A cancelled submission returns no note id, so the note is found as the newest one of the
        // patient. This works for both rows, as each creates one note.
        const QString id = QString::fromStdString(
            FServer.Db().QueryText("SELECT MAX(id) FROM notes WHERE patient_id = ?", "100"));
        EXPECT_EQ(submission.NoteId, c.Outcome == TSubmitOutcome::Submitted ? id : QString());
        // In SQL a NULL operand makes the whole joined text NULL. COALESCE turns a missing
        // co-signer into an empty text, which gives "deleted/" for the cancelled row.
        EXPECT_EQ(NoteField("status || '/' || COALESCE(cosigner_id, '')", id), c.Stored);
    }
}

// A note whose co-signer question fails is not left half made; a failed creation leaves nothing.
TEST_F(NoteSigningControllerTest, AFailedSubmissionLeavesNoNoteOnTheServer) {
    SignOn(kPharmacist);
    // Leaves out the deleted notes that Notes() includes. The two counts together separate "never
    // created" from "created and deleted again".
    const auto live = [this] {
        return FServer.Db().QueryInt(
            "SELECT COUNT(*) FROM notes WHERE patient_id = ? AND status <> 'deleted'", 100);
    };
    const std::int64_t before = Notes();
    const std::int64_t liveBefore = live();
    {
        // The title is refused: nothing is created.
        TRunState run = Run(QStringLiteral("11"));
        run.NoteTitle.clear();
        TScriptedMessageBoxes boxes;
        boxes.Expect(QStringLiteral("Note Not Saved"), mbOK,
                     QStringLiteral("The note title (parameter 2) is empty."));
        const auto submission = FController.Submit(run, {QStringLiteral("Seen.")}, Chooser({}));
        EXPECT_EQ(submission.Outcome, TSubmitOutcome::NotSaved);
        // Created is what distinguishes this failure for the caller; the outcome is NotSaved here
        // and in the next case alike.
        EXPECT_FALSE(submission.Created);
        EXPECT_EQ(boxes.Pending(), 0);
    }
    // Deleted notes would be counted too, so an equal count means that no note row was written at
    // all.
    EXPECT_EQ(Notes(), before);
    {
        // The chooser's own search fails as the co-signer is asked for: the note is deleted again.
        TScriptedMessageBoxes boxes;
        boxes.Expect(QStringLiteral("Note Not Saved"), mbOK,
                     QStringLiteral("The note was not saved on the server"));
        // The chooser throws in the middle of Submit, when the note already exists on the server.
        // Submit has to catch this, delete the note and report it with the box, instead of letting
        // the exception reach the caller.
        const auto submission = FController.Submit(
            Run(QStringLiteral("11")), {QStringLiteral("Seen.")}, [](const TCosignRequest&) -> TCosignChoice {
                throw std::runtime_error("The co-signer list is not available.");
            });
        EXPECT_EQ(submission.Outcome, TSubmitOutcome::NotSaved);
        // The id is empty although a note was created, which leaves the caller nothing to file
        // later.
        EXPECT_TRUE(submission.NoteId.isEmpty());
        EXPECT_EQ(boxes.Pending(), 0);
    }
    EXPECT_EQ(Notes(), before + 1); // created, then deleted again
    EXPECT_EQ(live(), liveBefore);
}

// FileNote sets the locations first and asks the callback for the code only afterwards. Marking
// the note as deleted directly in the database makes that first step fail, so the result is a box
// and false, and the code is never fetched.
TEST_F(NoteSigningControllerTest, RefusedLocationsLeaveTheNotePendingWithItsCodeUnread) {
    SignOn(kProvider);
    const auto submission =
        FController.Submit(Run(QStringLiteral("10")), {QStringLiteral("Seen.")}, Chooser({}));
    ASSERT_EQ(submission.Outcome, TSubmitOutcome::Submitted);
    TScriptedMessageBoxes boxes;
    boxes.Expect(QStringLiteral("Problem Assigning Cosigner"), mbOK);
    bool taken = false;
    // The note was deleted meanwhile: its locations are refused before any signing.
    FServer.Db().Exec("UPDATE notes SET status = 'deleted' WHERE id = " + submission.NoteId.toStdString());
    EXPECT_FALSE(FController.FileNote(submission.NoteId, QStringLiteral("240"), [&] {
        taken = true;
        return kProviderCode;
    }));
    EXPECT_FALSE(taken);
    EXPECT_EQ(boxes.Pending(), 0);
}

// The consults a start note may resolve follow the clinic's way of resolving them; one resolved
// with the note is complete on the server, and a second try is told as failed.
TEST_F(NoteSigningControllerTest, PendingConsultsFollowTheClinicAndAreResolvedWithTheNote) {
    FServer.Db().Exec("INSERT INTO consults(patient_id, service, title, requested_at, status) VALUES "
                      "(100, 'ANTICOAGULATION CONSULT', 'Manage warfarin', '2026-12-01', 'pending'), "
                      "(100, 'CARDIOLOGY', 'Rate control', '2026-12-02', 'pending')");
    SignOn(kProvider);
    const QString service = QStringLiteral("ANTICOAGULATION CONSULT");
    // With the two consults inserted above, resolution 0 finds none, 1 finds one and 2 finds both.
    const struct {
        int Resolution;
        int Found;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Resolution);
        EXPECT_EQ(FController.PendingConsults(QStringLiteral("100"), c.Resolution, service).size(), c.Found);
    }
    // No consult was inserted for patient 102, so even resolution 2, which found both of the
    // others, finds nothing here.
    EXPECT_TRUE(FController.PendingConsults(QStringLiteral("102"), 2, service).isEmpty());

    // An entry is a record with its pieces separated by ^, and the second piece is the consult's
    // id, as the query further down reads it. The whole record, not the id, goes to
    // CheckConsultChosen and CompleteConsult.
    const QString consult = FController.PendingConsults(QStringLiteral("100"), 1, service).value(0);
    const auto submission =
        FController.Submit(Run(QStringLiteral("10")), {QStringLiteral("Seen.")}, Chooser({}));
    // The note is signed first, so the consult is completed with a note that is already filed.
    // Without the ASSERT the checks below would fail for the wrong reason.
    ASSERT_TRUE(FController.FileNote(submission.NoteId, QStringLiteral("240"), [] { return kProviderCode; }));
    TScriptedMessageBoxes boxes;
    boxes.Expect(QStringLiteral("Choose Consult"), mbOK,
                 QStringLiteral("Please highlight consult to complete"));
    // An empty choice is refused with a box. The real choice on the next line has to pass
    // silently, as only one box is scripted.
    EXPECT_FALSE(FController.CheckConsultChosen({}));
    EXPECT_TRUE(FController.CheckConsultChosen(consult));
    boxes.Expect(QStringLiteral("Consult Complete"), mbOK);
    EXPECT_TRUE(FController.CompleteConsult(consult, submission.NoteId, QStringLiteral("10")));
    EXPECT_EQ(FServer.Db().QueryText("SELECT status || '/' || note_id FROM consults WHERE id = ?",
                                     PieceOf(consult, u'^', 2).toStdString()),
              "complete/" + submission.NoteId.toStdString());
    boxes.Expect(QStringLiteral("Consult Incomplete"), mbOK, QStringLiteral("Unable to complete consult."));
    EXPECT_FALSE(FController.CompleteConsult(consult, submission.NoteId, QStringLiteral("10")));
    EXPECT_EQ(boxes.Pending(), 0);
}

// The ordering provider: asked for only when the user's keys need one; the ticked orders are
// placed under the person chosen, none when the choice is cancelled.
class OrderingProviderTest : public NoteSigningControllerTest {
protected:
    // Lists the patient's orders as item/provider/user, separated by blanks, for example
    // "501/10/11". With no orders group_concat gives NULL, which COALESCE turns into an empty
    // text.
    std::string Orders() {
        return FServer.Db().QueryText("SELECT COALESCE(group_concat(item_id || '/' || provider_id || '/' || "
                                      "ordered_by, ' '), '') FROM orders WHERE patient_id = ?",
                                      "100");
    }
    // The item ids of the two tests are 501 and 502. With Inr ticked and Cbc not, exactly one
    // order, for 501, may come out of this context.
    static TLabOrderContext Context() {
        TLabOrderContext context{
            QStringLiteral("100"), QStringLiteral("240"), QStringLiteral("501"), QStringLiteral("502"), {}};
        context.Page.Inr = true;
        context.Page.Cbc = false;
        // A fixed date, found again at the end as the first ten characters of the order's due
        // time, 2027-01-25.
        context.Page.DrawDate = QDate(2027, 1, 25);
        return context;
    }
};

TEST_F(OrderingProviderTest, AProviderWhoMayOrderAloneIsNotAsked) {
    const std::string before = Orders();
    SignOn(kProvider);
    // The answer "0" with an empty person means that nobody had to be asked. No order is placed
    // either, although the INR is ticked in the context.
    const auto outcome = FController.ChooseOrderingProvider(Context(), Chooser({true, QStringLiteral("10")}));
    EXPECT_EQ(outcome.Answer, QStringLiteral("0"));
    EXPECT_TRUE(outcome.PersonId.isEmpty());
    EXPECT_TRUE(FAsked.empty());
    EXPECT_EQ(Orders(), before);
}

// Three attempts in one session: cancelled, refused for want of the record lock, and accepted.
// Their order matters, because once the lock is held the second attempt would succeed.
TEST_F(OrderingProviderTest, APharmacistsOrdersArePlacedUnderTheChosenProviderOnly) {
    const std::string before = Orders();
    const TLabOrderContext context = Context();
    SignOn(kPharmacist);
    auto outcome = FController.ChooseOrderingProvider(context, Chooser({}));
    // The answer is "1" because the pharmacist needs a provider, and it stays so when he cancels;
    // only the empty PersonId tells the cancellation.
    EXPECT_EQ(outcome.Answer, QStringLiteral("1"));
    ASSERT_EQ(FAsked.size(), 1u);
    EXPECT_EQ(FAsked.back().Mode, TCosignMode::OrderingProvider);
    EXPECT_TRUE(outcome.PersonId.isEmpty());
    EXPECT_EQ(Orders(), before);

    {
        // The server refuses an order for a record this session has not locked: it is told.
        TScriptedMessageBoxes boxes;
        boxes.Expect(QStringLiteral("Order Failed!"), mbOK, QStringLiteral("record lock"));
        outcome = FController.ChooseOrderingProvider(context, Chooser({true, QStringLiteral("10")}));
        EXPECT_EQ(boxes.Pending(), 0);
        EXPECT_EQ(Orders(), before);
    }
    // The parameter is patient^user, and a reply that begins with 1 grants the lock. Without it
    // the last attempt would be refused like the one before, hence the ASSERT.
    ASSERT_EQ(CallLine(QStringLiteral("KDTV1 LOCK"), {QStringLiteral("100^11")}).left(1),
              QStringLiteral("1"));
    outcome = FController.ChooseOrderingProvider(context, Chooser({true, QStringLiteral("10")}));
    EXPECT_EQ(outcome.PersonId, QStringLiteral("10"));
    // The new order is added after the earlier ones. The condition keeps a leading blank out of
    // the expected text when there were none before.
    EXPECT_EQ(Orders(), before.empty() ? "501/10/11" : before + " 501/10/11");
    EXPECT_EQ(FServer.Db()
                  .QueryText("SELECT due FROM orders WHERE patient_id = ? ORDER BY id DESC", "100")
                  .substr(0, 10),
              "2027-01-25");
}

// The dialog reports the person chosen and nothing when cancelled, however it was cancelled,
// even after an entry was taken.
TEST_F(NoteSigningControllerTest, TheCosignerDialogReportsItsChoice) {
    SignOn(kPharmacist);
    // One dialog object serves all the runs below, so a choice kept from the first, confirmed run
    // would show up as a wrong answer in the cancelled ones.
    TfrmCosign dialog;
    const TCosignRequest request{TCosignMode::OrderingProvider, QStringLiteral("10"),
                                 QStringLiteral("PROVIDER,PAULA")};
    {
        // The driver has to be in place before Choose is called, because Choose returns only after
        // the modal dialog has closed. Done() is checked afterwards, since the expectations inside
        // count for nothing if the dialog never came up.
        auto driver = DriveNextModal<TfrmCosign>(QStringLiteral("frmCosign"), [](TfrmCosign* shown) {
            EXPECT_EQ(shown->windowTitle(), QStringLiteral("Choose a Provider for the Order(s)."));
            auto* name = shown->findChild<QLineEdit*>(QStringLiteral("edtCoSign"));
            EXPECT_EQ(name->text(), QStringLiteral("PROVIDER,PAULA"));
            EXPECT_EQ(shown->lbCoSign()->ItemID(), QStringLiteral("10"));
            // The first Enter takes the entry from the list and the second one confirms the
            // dialog, so both are needed for a choice.
            QTest::keyClick(name, Qt::Key_Return);
            QTest::keyClick(name, Qt::Key_Return);
        });
        const TCosignChoice choice = dialog.Choose(request);
        EXPECT_TRUE(driver->Done());
        EXPECT_TRUE(choice.Chosen);
        EXPECT_EQ(choice.PersonId, QStringLiteral("10"));
    }
    const struct {
        const char* Name;
        std::function<void(TfrmCosign*)> Cancel;
    } cancels[] = {
        {"Cancel button",
         [](TfrmCosign* d) { d->findChild<QPushButton*>(QStringLiteral("butXCoSign"))->click(); }},
        {"Escape", [](TfrmCosign* d) { QTest::keyClick(d, Qt::Key_Escape); }},
    };
    for (const auto& c : cancels) {
        SCOPED_TRACE(c.Name);
        // The row is captured by reference; the driver is used and destroyed within the same pass
        // of the loop, while the row still exists.
        auto driver = DriveNextModal<TfrmCosign>(QStringLiteral("frmCosign"), [&c](TfrmCosign* shown) {
            EXPECT_EQ(shown->findChild<QPushButton*>(QStringLiteral("butXCoSign"))->text(),
                      QStringLiteral("&Cancel Note"));
            // An entry taken and then given up is no choice.
            QTest::keyClick(shown->findChild<QLineEdit*>(QStringLiteral("edtCoSign")), Qt::Key_Return);
            c.Cancel(shown);
        });
        // A default is offered here too, so the empty PersonId below shows that cancelling does
        // not fall back to it.
        const TCosignChoice choice = dialog.Choose(
            {TCosignMode::NoteCosigner, QStringLiteral("10"), QStringLiteral("PROVIDER,PAULA")});
        EXPECT_TRUE(driver->Done());
        EXPECT_FALSE(choice.Chosen);
        EXPECT_TRUE(choice.PersonId.isEmpty());
    }
}

} // namespace
