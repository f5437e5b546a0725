// The patient header and the record top: how the start-up replies fill the window, and
// the preferences "Apply" that the loaded record runs.
#include "app/TfrmTavrel.h"

#include "app/dialogs/TBridgeCommentDlg.h"
#include "app/flowsheet/FlowsheetPage.h"
#include "app/logic/CommandLine.h"
#include "app/logic/HeaderText.h"
#include "app/logic/PieceText.h"
#include "app/logic/RecordTop.h"
#include "app/logic/visit/LastInrColour.h"
#include "app/logic/visit/PeopleSentence.h"
#include "app/pages/DemographicsPage.h"
#include "app/pages/EnterInfoPage.h"
#include "app/pages/ExitPage.h"
#include "app/pages/HeaderPanel.h"
#include "app/pages/PageKit.h"
#include "app/pages/PreferencesPage.h"
#include "base/Clock.h"
#include "base/DateTexts.h"
#include "base/MessageBox.h"

#include <QTabWidget>

using namespace app;

void TfrmTavrel::ShowPatient(const TPatientLoad& patient) {
    FRun.PatientId = patient.Id;
    FRun.PatientName = patient.Name;
    FRun.PatientSex = patient.Sex;
    FHeader->ShowPatient(FRun.PatientName, patient.Ssn);
    FRun.EntryDate = patient.EntryDate;
    FRun.ClinicId = patient.ClinicId;
    FRun.InitialClinicId = FRun.ClinicId;
    FRun.TimeoutSeconds = patient.TimeoutSeconds;
    FRun.VisitDateTime = patient.VisitDateTime;
    FRun.UnsignedNoteNotice = patient.UnsignedNoteNotice;
    // An entry date that cannot be read as a date leaves the draw date field alone. The
    // complication date below is set to today in either case.
    if (const QDate visit = ShortDateValue(FRun.EntryDate); visit.isValid())
        FInfo->SetDrawDate(visit);
    FInfo->SetComplicationDate(Today());
    FCreateProgress = kProgressPatient;
}

// Works from what the header shows at the moment of the call, so it has to run again after the
// goal or the last INR changes.
void TfrmTavrel::ColourLastInrPanel() {
    FHeader->ShowLastInrColour(visit::LastInrColour(FHeader->LastInrValue(), FHeader->Goal()));
}

// Lines 6 to 4 of the record top: what is shown before the chart is known to be free.
void TfrmTavrel::LoadRecordTop(const RecordTopLoad& top) {
    // The order matters in two places. The plain reminder text is stored before LoadReminder,
    // which replaces it with a fuller message when the reminder is due. The next draw is loaded
    // before the care dates, because a stop date can run the discharge handling, and SetDischarged
    // reads FRun.ScheduledDrawDate.
    LoadBridging(top);
    FDem->SetReminderText(top.ReminderLines.join(u'\n'));
    FRun.ReminderMessage = top.ReminderJoined;
    // Line 4, piece by piece; an empty piece leaves its field alone.
    LoadGoalAndIndication(top);
    LoadNextDraw(top);
    LoadCareDates(top);
    LoadCareArrangements(top);
    LoadFeeBasis(top);
    LoadReminder(top);
}

// Ticked by the program, so no dialog opens.
void TfrmTavrel::LoadBridging(const RecordTopLoad& top) {
    FUp->SetBridging(top.BridgingEligible, !top.BridgingComments.isEmpty());
    FRun.BridgingComments = top.BridgingComments;
    // The save sends the dialog's text: it must hold the loaded comments even when the
    // dialog is never opened, or saving the record would erase them.
    if (FBridgeDlg)
        FBridgeDlg->SetLines(top.BridgingComments);
}

void TfrmTavrel::LoadGoalAndIndication(const RecordTopLoad& top) {
    if (!top.Goal.isEmpty()) {
        FHeader->SetGoalQuietly(top.Goal);
        FFlow->SetGoal(top.Goal);
    }
    // Either piece is enough to fill both fields, so a code without a name still reaches the Exit
    // page, with the indication text then set to empty.
    if (!top.IndicationName.isEmpty() || !top.IndicationCode.isEmpty()) {
        FHeader->SetIndicationText(top.IndicationName);
        FExit->OfferDiagnosisCode(top.IndicationCode);
    }
}

void TfrmTavrel::LoadNextDraw(const RecordTopLoad& top) {
    if (top.NextDraw.isEmpty())
        return;
    const QDate date = ShortDateValue(top.NextDraw);
    const QTime time = TimeOfDateTimeText(top.NextDraw);
    if (date.isValid()) {
        // A date without a readable time is stored as midnight, so the scheduled date is still
        // available to SetDischarged.
        FRun.ScheduledDrawDate = QDateTime(date, time.isValid() ? time : QTime(0, 0));
        FExit->ShowNextDraw(date);
    }
    // Midnight stands for "no time given" and is not shown. A draw at 10:30 shows its time if the
    // site has appointment times enabled; one at 00:00 shows the date alone.
    if (FSite.AppointmentTimeEnabled() && time.isValid() && time != QTime(0, 0))
        FExit->ShowDrawTime(time);
}

void TfrmTavrel::LoadCareDates(const RecordTopLoad& top) {
    if (!top.StartDate.isEmpty())
        FUp->SetStartDate(top.StartDate);
    if (!top.StopDate.isEmpty())
        FUp->ShowStopDate(top.StopDate); // "Inactive" runs the discharge handling
    if (!top.Duration.isEmpty())
        FUp->SetDuration(top.Duration);
    if (!top.OrientationDate.isEmpty())
        FUp->SetOrientationDate(top.OrientationDate);
}

// Agreement, complexity, answering-machine permission and morning meds.
void TfrmTavrel::LoadCareArrangements(const RecordTopLoad& top) {
    // "Y" ticks the box on the Preferences page, while "N" only changes the header line. With any
    // other value neither is touched here.
    if (top.SignedAgreement == u"Y")
        FUp->SetSignedAgreement(true);
    else if (top.SignedAgreement == u"N")
        FHeader->ShowAgreement(QStringLiteral("NO signed agreement."));
    if (!top.Complexity.isEmpty())
        ApplyComplexity(WholeNumber(top.Complexity, 0));
    // ApplyPreferences reads the whole Preferences page, not just this tick. The agreement and the
    // complexity must therefore be on the page already, or the page's earlier values would
    // overwrite them in FRun.
    if (WholeNumber(top.MessagePermission, 0) == 2) {
        FUp->SetMessageMachine(true);
        ApplyPreferences();
    }
    if (WholeNumber(top.MorningMeds, 0) == 1) {
        FUp->SetMorningMeds(true);
        ApplyPreferences();
    }
    if (!top.RecordStatus.isEmpty())
        FRun.RecordStatus = top.RecordStatus;
}

// An empty piece keeps the kind FRun already has. The page is refreshed in either case, and a
// missing expiry date reaches it as an invalid date.
void TfrmTavrel::LoadFeeBasis(const RecordTopLoad& top) {
    if (!top.FeeBasis.isEmpty())
        FRun.FeeBasisKind = WholeNumber(top.FeeBasis, 0);
    FInfo->ShowFeeBasis(FRun.FeeBasisKind, ShortDateValue(top.FeeBasisExpires),
                        ShortDateValue(top.StandingOrderExpires));
}

// A reminder dated today or earlier is due: it is announced when the window is activated.
void TfrmTavrel::LoadReminder(const RecordTopLoad& top) {
    // Without a valid date the reminder state is not touched, though LoadRecordTop has already put
    // the text on the page.
    const QDate reminder = ShortDateValue(top.ReminderDate);
    if (!reminder.isValid())
        return;
    FDem->ShowReminderDate(reminder);
    FRun.ReminderState = TReminderState::Set;
    // Today counts as due. If today is 10 May, a reminder for 10 May becomes Due and gets the
    // announcement with the patient's name, while one for 11 May stays Set and keeps the plain
    // text.
    if (reminder <= Today()) {
        FRun.ReminderMessage = QStringLiteral("Anticoagulation Reminder message for ") + FRun.PatientName +
                               QStringLiteral(": ") + QStringLiteral("\r\n") + top.ReminderJoined;
        FRun.ReminderState = TReminderState::Due;
    }
}

// Lines 3, 2 and 1: persons, risks and special instructions.
void TfrmTavrel::LoadRecordTexts(const RecordTopLoad& top) {
    // The memos are filled before the three flags are reset. The other way round, a change signal
    // raised by the filling could mark a text as edited, and the record-top save passes these
    // flags on.
    FUp->SetPeople(top.People.join(u'\n'));
    FUp->SetRisks(top.Risks.join(u'\n'));
    FUp->SetSpecialInstructions(top.SpecialInstructions.join(u'\n'));
    // Filling the memos is not an edit by the user.
    FRun.PeopleChanged = false;
    FRun.RisksChanged = false;
    FRun.SpecialInstructionsChanged = false;
}

// A level outside 0 to 2 is ignored as a whole: 3 changes neither the pages nor FRun.
void TfrmTavrel::ApplyComplexity(int level) {
    if (level < 0 || level > 2)
        return;
    FHeader->ShowComplexity(level);
    FUp->ShowComplexity(level); // level 2 runs the discharge handling
    // Stored last, so the requested level stands even if the discharge handling has written its
    // own. SetDischarged knows only 0 and 2, and would lose a level 1.
    FRun.ComplexityLevel = level;
}

// Undoing a discharge sets the level to 0; the level held before the discharge is not restored.
void TfrmTavrel::SetDischarged(bool discharged) {
    FUp->ShowDischarged(discharged, Today());
    FHeader->ShowComplexity(discharged ? 2 : 0);
    // The two flags tell the Exit page whether the site has an INR and a CBC order item set up.
    // The date is that of the scheduled draw, or today when none was loaded.
    FExit->ShowDischarged(discharged, !FSite.InrOrderItem.isEmpty(), !FSite.CbcOrderItem.isEmpty(),
                          FRun.ScheduledDrawDate.isValid() ? FRun.ScheduledDrawDate.date() : Today());
    FRun.ComplexityLevel = discharged ? 2 : 0;
}

// Empty digits mean nothing to apply, so an earlier choice stays. Otherwise the Preferences page,
// the Exit page and FRun are changed together.
void TfrmTavrel::ApplyNoDrawDays(const QString& digits) {
    if (digits.isEmpty())
        return;
    FUp->ShowNoDrawDays(digits);
    FExit->ShowNoDrawDays(NoDrawTextFor(digits));
    FRun.NoDrawDays = digits;
}

// Carries the Preferences page over to FRun and the header. The persons come last because that
// step can open a message box; by then the other choices are stored.
void TfrmTavrel::ApplyPreferences() {
    ApplyMorningMeds();
    ApplyMessagePermission();
    ApplyComplexityChoice();
    ApplyAgreement();
    ApplyPeople();
}

// Covers a save made while the Preferences page is still in front, with choices not yet applied.
// With another page in front it does nothing.
void TfrmTavrel::SettlePreferences() {
    if (FPages->currentWidget() == FUp)
        ApplyPreferences();
}

void TfrmTavrel::ApplyMorningMeds() {
    FRun.MorningMeds = FUp->MorningMeds() ? QStringLiteral("1") : QStringLiteral("0");
    FInfo->ShowMorningMeds(FUp->MorningMeds());
}

// "2" allows messages on the machine and "1" does not; LoadCareArrangements ticks the box again
// only for 2.
void TfrmTavrel::ApplyMessagePermission() {
    const bool machine = FUp->MessageMachine();
    FRun.MessagePermission = machine ? QStringLiteral("2") : QStringLiteral("1");
    FHeader->ShowMessagePermission(MessagePermissionText(machine));
}

// A negative choice means that no level is selected, and FRun keeps the one it has. Discharged
// outranks the choice: level 1 chosen with Discharged ticked is stored as 2.
void TfrmTavrel::ApplyComplexityChoice() {
    if (const int chosen = FUp->ChosenComplexity(); chosen >= 0) {
        FRun.ComplexityLevel = chosen;
        FHeader->ShowComplexity(chosen);
    }
    if (FUp->Discharged())
        FRun.ComplexityLevel = 2;
}

void TfrmTavrel::ApplyAgreement() {
    const bool agreement = FUp->SignedAgreement();
    FRun.SignedAgreement = agreement ? QStringLiteral("Y") : QStringLiteral("N");
    FHeader->ShowAgreement(AgreementText(agreement));
}

// Without permission, or with an empty memo, the changed flag is dropped, so the save does not
// report an edit of the persons. An empty memo also takes the permission tick away.
void TfrmTavrel::ApplyPeople() {
    if (!FUp->PeopleAllowed()) {
        FRun.PeopleChanged = false;
        return;
    }
    FHeader->ShowPeopleLine();
    const QString people = FUp->People();
    if (people.isEmpty()) {
        FUp->SetPeopleAllowed(false);
        FRun.PeopleChanged = false;
        return;
    }
    // When no sentence can be made from the memo, the header text is cleared and the user is
    // warned, but the permission, the changed flag and the last good sentence in FRun stay as they
    // were.
    const std::optional<QString> sentence = visit::PeopleSentence(visit::MemoLines(people));
    if (!sentence) {
        FHeader->SetPeopleText({});
        ShowMessageBox(visit::kIdentifyPersonsText, visit::kIdentifyPersonsCaption, kMbWarning);
        return;
    }
    FRun.PeopleSentence = *sentence;
    FHeader->SetPeopleText(visit::kPeopleLinePrefix + *sentence);
}

void TfrmTavrel::ShowPillStrength(float strength) {
    FRun.PillStrength = strength;
    FInfo->ShowPillStrength(strength);
}

// Fills the entry page from the newest flowsheet entry, with the site's default pill strength
// passed along. With no prefill the page and FRun stay untouched.
void TfrmTavrel::ApplyPrefill() {
    const std::optional<TNewestEntryPrefill> prefill =
        FFlow->Prefill(static_cast<float>(FSite.DefaultPillStrength));
    if (!prefill)
        return;
    FInfo->ShowOutsideLab(prefill->OutsideLabLocation, prefill->LabPhone, prefill->LabFax);
    if (prefill->SelectOutsideLabPage)
        FInfo->SelectSubPage(TInfoSubPage::OutsideLab);

    FRun.LastDailySchedule = prefill->LastDailySchedule;
    FInfo->SetDoses({prefill->Tablets, prefill->TotalTablets},
                    {prefill->Milligrams, prefill->TotalMilligrams});
    ShowPillStrength(prefill->PillStrength);
    // The remembered strength and the timing code below are optional: when the entry gives none,
    // FRun keeps its present value rather than being cleared.
    if (prefill->RememberedPillStrength)
        FRun.RememberedPillStrength = *prefill->RememberedPillStrength;
    FInfo->SetDosingCaption(prefill->DosingCaption);
    if (prefill->EntryTimingCode)
        FRun.EntryTimingCode = *prefill->EntryTimingCode;
}

// Resumes an unfinished entry by bringing its page to the front and marking it in the header. It
// needs FRun.RecordStatus, so the record top has to be loaded first.
void TfrmTavrel::ApplyEntryInProgress() {
    const std::optional<TEntryInProgress> entry = FFlow->EntryInProgress(FRun.RecordStatus);
    if (!entry)
        return;
    FPages->setCurrentWidget(FInfo);
    if (entry->VisitTimingCode)
        FRun.VisitTimingCode = *entry->VisitTimingCode;
    FInfo->ShowEntryInProgress(*entry);
    FHeader->ShowIncompleteEntry();
}
