// The completion controller without a window: its checks with scripted message boxes, and its
// save against the in-process server over a connection of the test's own, with the page values
// built here.
#include "app/controllers/TCompletionController.h"

#include "ServerCallsFixture.h"
#include "app/logic/RecordTop.h"
#include "app/logic/completion/VisitTiming.h"
#include "app/pages/PageKit.h"
#include "base/MessageBox.h"
#include "gui/GuiHarness.h"
#include "server/store/Database.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using app::ShortDateText;

namespace {

// Passed to the controller as today, so no result depends on the day the tests run. The visit's
// date and time in OfficeVisit and the lookups in flowsheet_entries are fixed texts and do not
// follow this constant.
const QDate kCompletionDay(2027, 1, 4);

// The codes and places all differ from each other, so a result shows which parameter was picked:
// 99441 with place 12 can only come from the simple phone visit.
SiteParameters CompletionSite() {
    SiteParameters site;
    site.PhoneSimpleCode = u"99441"_s;
    site.PhoneComplexCode = u"99442"_s;
    site.InitialOfficeCode = u"99203"_s;
    site.SubsequentOfficeCode = u"99212"_s;
    site.OrientationClassCode = u"99078"_s;
    site.LetterVisitCode = u"99499"_s;
    site.FaceToFaceLocation = u"11"_s;
    site.PhoneLocation = u"12"_s;
    site.NoCreditLocation = u"13"_s;
    site.EncounterCode = u"ANTICOAG"_s;
    return site;
}

// An ordinary completed office visit of demo patient 100 by the demo provider.
TCompletionInput OfficeVisit() {
    // This input passes every check without a message box. Each test changes only what it is
    // about, so a new required field must be filled here as well or the unrelated tests start to
    // fail.
    TCompletionInput in;
    in.Run.PatientId = u"100"_s;
    in.Run.UserId = u"10"_s;
    in.Run.UserCommentName = u"PAULA PROVIDER"_s;
    in.Run.ClinicId = u"101;AC"_s;
    in.Run.SaveMode = u"SAVE"_s;
    in.Run.VisitDateTime = u"3270104.1000"_s;
    in.Run.EntryDate = ShortDateText(kCompletionDay);
    in.Run.PillStrength = 5;
    in.Run.VisitTypeCode = u"99212"_s;
    in.Run.VisitCategory = u"A"_s;
    in.Run.EncounterLocation = u"11"_s;
    in.Site = CompletionSite();
    in.Info.Comments = {u"INR in goal."_s, u"No change."_s};
    in.Info.Milligrams.fill(u"5"_s);
    // The total has to agree with the daily doses set above: seven days of 5 mg make 35.
    in.Info.WeeklyTotal = u"35"_s;
    in.Info.RecordWeeklyTotal = true;
    in.Exit.VisitKind = {completion::TVisitKind::SubsequentOffice, false};
    in.Exit.DiagnosisCode = u"Z79.01"_s;
    // Two weeks ahead, January 18, 2027, and so clear of both the past date refusal and the
    // temporary save's limit.
    in.Exit.NextDrawDate = kCompletionDay.addDays(14);
    in.LastInrValue = u"2.4"_s;
    in.LastInrDate = ShortDateText(kCompletionDay);
    in.IndicationText = u"ATRIAL FIBRILLATION"_s;
    in.Goal = u"2.0-3.0"_s;
    in.ClinicText = u"ANTICOAG CLINIC"_s;
    return in;
}

struct TCheckCase {
    const char* Name;
    // A plain function pointer, so the lambdas in the table cannot capture anything. They can
    // still use kCompletionDay, because it is a constant at namespace scope.
    void (*Change)(TCompletionInput&);
    // The captions in the order the boxes must appear, each with the button the script presses.
    std::vector<std::pair<QString, TMessageButton>> Boxes;
    bool Passed;
    TCompletionCheck::TFocus Focus;
};

TEST(CompletionControllerChecks, EachCheckStopsInItsOrderAndReportsWhatTheWindowShows) {
    EnsureGuiApplication();
    using F = TCompletionCheck::TFocus;
    // Each row after the first breaks the complete visit in one respect, and the expected boxes
    // show where the checks stop. The past draw date also clears the last INR date, which brings
    // the no show question first; answering Yes does not prevent the refusal of the date. Only the
    // missing clinic and the missing indication code name a field to focus.
    const std::vector<TCheckCase> cases = {
        {"all filled in", [](TCompletionInput&) {}, {}, true, F::None},
        {"past draw date",
         [](TCompletionInput& in) {
             in.Exit.NextDrawDate = kCompletionDay.addDays(-1);
             in.LastInrDate.clear();
         },
         {{u"Possible No Show"_s, mbYes}, {u"Invalid Date"_s, mbOK}},
         false,
         F::None},
        {"no comments, not filed",
         [](TCompletionInput& in) { in.Info.Comments.clear(); },
         {{u"No Comments Listed"_s, mbNo}},
         false,
         F::None},
        {"no clinic",
         [](TCompletionInput& in) { in.ClinicText.clear(); },
         {{u"No Clinic Selected"_s, mbOK}},
         false,
         F::Clinic},
        {"no indication code",
         [](TCompletionInput& in) { in.Exit.DiagnosisCode.clear(); },
         {{u"Incomplete Encounter Information"_s, mbOK}},
         false,
         F::Indication},
        {"no visit kind",
         [](TCompletionInput& in) { in.Exit.VisitKind.Kind = completion::TVisitKind::None; },
         {{u"Incomplete Encounter Information"_s, mbOK}},
         false,
         F::None},
    };
    // Built without any calls: the checks must manage with the input, the day and the message
    // boxes, and reach no server.
    const TCompletionController controller({});
    for (const TCheckCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh input for every row, so that one row's change does not carry over into the next.
        TCompletionInput in = OfficeVisit();
        c.Change(in);
        TScriptedMessageBoxes boxes;
        for (const auto& [caption, answer] : c.Boxes)
            boxes.Expect(caption, answer);
        const TCompletionCheck check = controller.Check(in, kCompletionDay);
        EXPECT_EQ(check.Passed, c.Passed);
        EXPECT_EQ(check.Focus, c.Focus);
        // Only a temporary save moves the next draw date, so none of these rows may report one to
        // show.
        EXPECT_FALSE(check.NextDrawShown.has_value());
    }
}

TEST(CompletionControllerChecks, TheirDecisionsComeBackAsValues) {
    EnsureGuiApplication();
    const TCompletionController controller({});
    {
        // A missed appointment answered Yes counts although the date is then refused.
        TCompletionInput in = OfficeVisit();
        in.Exit.NextDrawDate = kCompletionDay.addDays(-1);
        in.LastInrDate.clear();
        TScriptedMessageBoxes boxes;
        boxes.Expect(u"Possible No Show"_s, mbYes).Expect(u"Invalid Date"_s, mbOK);
        // The timing code is read from a check that did not pass, so the controller must fill it
        // in before it stops at the date.
        EXPECT_EQ(controller.Check(in, kCompletionDay).VisitTimingCode, completion::kMissedAppointment);
    }
    {
        // A temporary save draws today at the latest; the phone visit takes the phone place.
        TCompletionInput in = OfficeVisit();
        // OfficeVisit draws on January 18, which a temporary save pulls back to January 4 after
        // telling the user. The cleared place is filled with the phone location, and the office
        // values 99212 and "A" give way to 99441 and "T".
        in.Run.SaveMode = u"TEMPSAVE"_s;
        in.Run.EncounterLocation.clear();
        in.Exit.VisitKind.Kind = completion::TVisitKind::PhoneSimple;
        TScriptedMessageBoxes boxes;
        boxes.Expect(u"Next Appointment Date"_s, mbOK);
        const TCompletionCheck check = controller.Check(in, kCompletionDay);
        EXPECT_TRUE(check.Passed);
        EXPECT_EQ(check.NextDrawShown, kCompletionDay);
        EXPECT_EQ(check.VisitTypeCode, u"99441"_s);
        EXPECT_EQ(check.EncounterLocation, u"12"_s);
        EXPECT_EQ(check.VisitCategory, u"T"_s);
    }
}

// The calls of the save over the test's own connection; the window's own steps are recorded.
class CompletionControllerSave : public TServerCallsFixture {
protected:
    TCompletionCalls Calls() {
        TCompletionCalls calls;
        calls.Call = [this](const QString& procedure, const QStringList& literals) {
            return Call(procedure, literals);
        };
        calls.SendList = [this](const QString& procedure, const QStringList& items) {
            QList<QPair<QString, QString>> numbered;
            // List items are keyed by their position from 0, as text: two items go out under "0"
            // and "1".
            for (qsizetype i = 0; i < items.size(); ++i)
                numbered << qMakePair(QString::number(i), items[i]);
            CallWithList(procedure, numbered);
        };
        calls.ClearFutureAppointments = [this](const QString& patient, const QString& clinic) {
            Call(u"KDTV1 TERASE"_s, {patient, clinic});
        };
        calls.Connected = [this] { return Connected(); };
        calls.PlaceOrders = [this](bool, bool) {
            // Recorded among the procedures, so a test can count how often orders were placed.
            Procedures << u"orders"_s;
            return OrderingProvider;
        };
        calls.AskConditions = [](const QString&) -> std::optional<QString> { return u"^SC~1"_s; };
        // Sends a record top with fixed values instead of those of the test's input. What it
        // returns feeds the rest of the save: the text of the next draw and the complexity that
        // the entry has to use.
        calls.SaveRecordTop = [this] {
            app::AddTopInput top;
            top.PatientId = u"100"_s;
            top.Goal = u"2.0-3.0"_s;
            top.NextDrawDate = ShortDateText(kCompletionDay.addDays(14));
            top.UserId = u"10"_s;
            top.ClinicId = u"101;AC"_s;
            CallWithList(u"KDTV1 ADDTOP"_s, app::AddTopItems(top));
            return TCompletionCalls::TRecordTopSaved{app::NextDrawTextFor(top), ComplexityAfterTop};
        };
        calls.FileNote = [this] {
            // The hook runs before the note is recorded, so if it throws, the exception leaves
            // this call and no "note" is listed.
            if (OnFileNote)
                OnFileNote();
            Procedures << u"note"_s;
        };
        return calls;
    }

    // Counts by the visit's date and time, the same text as in the input, so a repeated save that
    // stored a second entry would give 2.
    std::int64_t EntriesOfVisit(const std::string& visit) {
        return Count("SELECT COUNT(*) FROM flowsheet_entries WHERE visit_datetime = ?", visit);
    }

    // Empty unless a test sets it; then it runs in the middle of the save, at the moment the note
    // is filed.
    std::function<void()> OnFileNote;
    QString OrderingProvider;
    int ComplexityAfterTop = 0;
};

TEST_F(CompletionControllerSave, ARefusedEntryLeavesNothingToApplyAndTheRetrySendsTheSameEntry) {
    const TCompletionController controller(Calls());
    TCompletionInput in = OfficeVisit();
    // A copy from before the save, to show that a failed save does not add its own line to the
    // caller's comments.
    const TCompletionInput before = in;

    // Only inserts into the flowsheet entries are refused, so the steps before it really are
    // stored. That is why the expected box lists the encounter data and the record as saved and
    // the entry alone as not saved.
    Server.Db().Exec("CREATE TRIGGER refuse_entry BEFORE INSERT ON flowsheet_entries BEGIN SELECT "
                     "RAISE(ABORT, 'the disk is full'); END");
    TCompletionResult first;
    {
        TScriptedMessageBoxes boxes;
        boxes.Expect(u"Visit Not Saved"_s, mbOK,
                     u"Saved: the encounter data, the record (goal, indication, next draw, preferences)."
                     "\r\nNot saved: the flowsheet entry."_s);
        first = controller.Save(in, kCompletionDay);
    }
    EXPECT_EQ(first.Outcome, TCompletionResult::TOutcome::Failed);
    // Nothing for the window to show: the comments, the header and the entry date stay.
    EXPECT_TRUE(first.Comments.isEmpty());
    EXPECT_FALSE(first.LastInrShown.has_value());
    EXPECT_TRUE(first.EntryDate.isEmpty());
    EXPECT_EQ(in.Info.Comments, before.Info.Comments);
    EXPECT_EQ(EntriesOfVisit("3270104.1000"), 0);
    // The failed save must still return the items it tried to send. Without this check the
    // comparison with the retry could pass on two empty lists.
    ASSERT_FALSE(first.EntryItems.isEmpty());

    // The window asks for the lock again after a failure; the same values make the same entry.
    Server.Db().Exec("DROP TRIGGER refuse_entry");
    in.Relock = true;
    // Cleared so that the first procedure listed is the first one of the retry, which has to be
    // the lock.
    Procedures.clear();
    const TCompletionResult second = controller.Save(in, kCompletionDay);
    EXPECT_EQ(second.Outcome, TCompletionResult::TOutcome::Saved);
    EXPECT_TRUE(second.Relocked);
    // Equal items mean the retry was built from the same values and did not pick up anything from
    // the failed attempt, such as a second visit line in the comments.
    EXPECT_EQ(second.EntryItems, first.EntryItems);
    EXPECT_EQ(Procedures.first(), u"KDTV1 LOCK"_s);
    EXPECT_EQ(EntriesOfVisit("3270104.1000"), 1);
    // What the window shows now: the comments with the visit's line under them.
    ASSERT_EQ(second.Comments.size(), before.Info.Comments.size() + 1);
    // The two typed comments keep their order at the top, and the added line, which names the
    // user, comes last.
    EXPECT_EQ(second.Comments.mid(0, 2), before.Info.Comments);
    EXPECT_TRUE(second.Comments.last().contains(u"PAULA PROVIDER"_s)) << second.Comments.last().toStdString();
    EXPECT_EQ(second.EntryDate, ShortDateText(kCompletionDay));
}

TEST_F(CompletionControllerSave, AConnectionLostAtTheNoteIsLeftToTheCallerAndTheRetryStoresOneEntry) {
    const TCompletionController controller(Calls());
    TCompletionInput in = OfficeVisit();
    in.Run.NoteId = u"77"_s;
    in.Exit.InrOrder = true;
    // Stopping the server here lets all earlier steps of the save go through; the call that
    // follows is the one that meets the lost connection.
    OnFileNote = [this] {
        Server.Stop();
        Call(u"NTQ SIGN RECORD"_s, {u"77"_s, {}});
    };
    TCompletionResult first;
    {
        // No box: the caller offers the reconnection.
        TScriptedMessageBoxes boxes;
        // The script expects no box at all, and the check after it confirms that the controller
        // stayed silent.
        first = controller.Save(in, kCompletionDay);
        EXPECT_TRUE(boxes.Shown().isEmpty());
    }
    EXPECT_EQ(first.Outcome, TCompletionResult::TOutcome::ConnectionLost);
    EXPECT_TRUE(first.Comments.isEmpty());
    EXPECT_EQ(Procedures.filter(u"orders"_s).size(), 1);

    // The order matters: the server must be up before the sign-on, and the retry needs the
    // signed-on connection. The hook is removed too, or the second save would stop the server
    // again.
    Server.Restart();
    SignOn();
    OnFileNote = nullptr;
    in.Relock = true;
    const TCompletionResult second = controller.Save(in, kCompletionDay);
    EXPECT_EQ(second.Outcome, TCompletionResult::TOutcome::Saved);
    EXPECT_EQ(second.EntryItems, first.EntryItems);
    // An entry that the first attempt had already stored must not be doubled by the retry.
    EXPECT_EQ(EntriesOfVisit("3270104.1000"), 1);
}

TEST_F(CompletionControllerSave, ComplicationsAreFiledAloneAfterTheOkAndARefusalKeepsTheProgramOpen) {
    const TCompletionController controller(Calls());
    TCompletionInput in = OfficeVisit();
    // Counts anew at each call, and the tests below compare with the number at the start, so
    // complications already in the demo data do no harm.
    const auto complications = [this] {
        return Count("SELECT COUNT(*) FROM complications WHERE patient_id = 100");
    };
    const std::int64_t before = complications();
    {
        TScriptedMessageBoxes boxes;
        // With no complication filled in there is nothing to file: the user is told so and the
        // result is false.
        boxes.Expect(u"No Changes Made"_s, mbOK);
        EXPECT_FALSE(controller.FileComplications(in, kCompletionDay));
    }
    in.Info.ComplicationCode = 1;
    in.Info.ComplicationDate = kCompletionDay;
    in.Info.ComplicationsText = u"MB:nosebleed^Minor Bleed^^^"_s;
    {
        TScriptedMessageBoxes boxes;
        // Cancel ends the filing without a further box, unlike the refusal by the database below.
        boxes.Expect(u"File Complications Only"_s, mbCancel);
        EXPECT_FALSE(controller.FileComplications(in, kCompletionDay));
    }
    Server.Db().Exec("CREATE TRIGGER refuse_complication BEFORE INSERT ON complications BEGIN SELECT "
                     "RAISE(ABORT, 'the disk is full'); END");
    {
        TScriptedMessageBoxes boxes;
        // The user agrees, the insert is refused, and a second box reports it. The false result
        // tells the caller that the program may not close yet.
        boxes.Expect(u"File Complications Only"_s, mbOK).Expect(u"Complication Not Filed"_s, mbOK);
        EXPECT_FALSE(controller.FileComplications(in, kCompletionDay));
    }
    // One comparison covers all three attempts: nothing to file, cancelled and refused.
    EXPECT_EQ(complications(), before);
    Server.Db().Exec("DROP TRIGGER refuse_complication");
    Procedures.clear();
    {
        TScriptedMessageBoxes boxes;
        boxes.Expect(u"File Complications Only"_s, mbOK);
        EXPECT_TRUE(controller.FileComplications(in, kCompletionDay));
    }
    EXPECT_EQ(complications(), before + 1);
    // The whole list is compared, so the record is unlocked after the complication is filed and no
    // visit step, such as an entry or an order, slips in between.
    EXPECT_EQ(Procedures, (QStringList{u"KDTV3 COMPENT"_s, u"KDTV1 UNLOCK"_s}));
}

TEST_F(CompletionControllerSave, SaveExitSavesTheRecordTopAloneAndARefusalSavesNothing) {
    TCompletionCalls calls = Calls();
    int recordTops = 0;
    // Copied before the member is replaced. The wrapper calls this copy; going through the member
    // again would make it call itself.
    const auto saveRecordTop = calls.SaveRecordTop;
    calls.SaveRecordTop = [&] {
        ++recordTops;
        return saveRecordTop();
    };
    const TCompletionController controller(std::move(calls));
    TCompletionInput in = OfficeVisit();
    in.Discharged = true;
    in.Run.DischargeClinicName = u"ANTICOAGULATION CLINIC"_s;

    // Refuses the update of the record top, the first thing this save has to get through.
    Server.Db().Exec("CREATE TRIGGER refuse_top BEFORE UPDATE ON record_tops BEGIN SELECT "
                     "RAISE(ABORT, 'the disk is full'); END");
    {
        TScriptedMessageBoxes boxes;
        boxes.Expect(u"Record Not Saved"_s, mbOK);
        EXPECT_FALSE(controller.SaveRecord(in).Saved);
    }
    // The future appointments may be cleared only once the record is stored. After a refusal they
    // must still be there.
    EXPECT_FALSE(Procedures.contains(u"KDTV1 TERASE"_s));
    Server.Db().Exec("DROP TRIGGER refuse_top");
    {
        TScriptedMessageBoxes boxes;
        const TCompletionController::TRecordSave saved = controller.SaveRecord(in);
        EXPECT_TRUE(saved.Saved);
        EXPECT_FALSE(saved.Enrolled);
    }
    // The counter goes up before the server is called, so the refused attempt counts as well: one
    // for each SaveRecord.
    EXPECT_EQ(recordTops, 2);
    // A discharge clears the appointments after today; no entry is made.
    EXPECT_EQ(Procedures.filter(u"KDTV1 TERASE"_s).size(), 1);
    EXPECT_FALSE(Procedures.contains(u"KDTV1 COMPTEST"_s));
}

TEST_F(CompletionControllerSave, TheEntryTakesWhatTheOrdersAndTheRecordTopDecidedDuringTheSave) {
    const TCompletionController controller(Calls());
    TCompletionInput in = OfficeVisit();
    // Complex before; the ordering provider is chosen only when the orders are placed, and the
    // record top of a discharge leaves the patient no longer complex.
    in.Run.ComplexityLevel = 1;
    // Differs from the ordering provider and from the user, so a mix-up of the three would be
    // visible in the encounter text checked below.
    in.Run.CosignerId = u"99"_s;
    in.Exit.InrOrder = true;
    in.Discharged = true;
    // Set after the controller was built and unknown to the input, so the value can only reach the
    // encounter through what PlaceOrders returns.
    OrderingProvider = u"11"_s;
    // The input still says 1. If the entry used that older value, the comments would contain the
    // complex patient line.
    ComplexityAfterTop = 2;
    const TCompletionResult result = controller.Save(in, kCompletionDay);
    ASSERT_EQ(result.Outcome, TCompletionResult::TOutcome::Saved);
    // Takes the second literal of the call up to its first bar: the ordering provider 11, then the
    // user 10. If the call was never made, both lookups give empty values and the comparison fails
    // cleanly.
    EXPECT_EQ(Literals.value(u"KDTVX VQESET"_s).value(1).section(u'|', 0, 0), u"11~10"_s);
    EXPECT_FALSE(result.Comments.join(u'\n').contains(u"COMPLEX PATIENT"_s))
        << result.Comments.join(u'|').toStdString();
}

} // namespace
