// The INR goal and the indication chosen in the header, and the reminder of the Demographics
// page.
#include "app/TfrmTavrel.h"

#include "app/RemoteCalls.h"
#include "app/StartupHooks.h"
#include "app/flowsheet/FlowsheetPage.h"
#include "app/logic/RecordTop.h"
#include "app/logic/visit/GoalRange.h"
#include "app/logic/visit/IndicationList.h"
#include "app/logic/visit/Reminder.h"
#include "app/pages/DemographicsPage.h"
#include "app/pages/ExitPage.h"
#include "app/pages/HeaderPanel.h"
#include "app/pages/PageKit.h"
#include "base/MessageBox.h"
#include "base/ServerDate.h"
#include "encounter/TfrmVQELex.h"
#include "foundation/remote/CallFailure.h"

#include <QTimer>

#include <exception>

using namespace app;

namespace {

const QString kIndicationRequiredCaption = QStringLiteral("Indication Required");

} // namespace

void TfrmTavrel::WireGoalAndIndication() {
    connect(FHeader, &THeaderPanel::GoalChanged, this, &TfrmTavrel::GoalChanged);
    // The last INR is coloured by comparing it with the goal. The "other" item is not a range yet,
    // so the colour waits until a real goal is there.
    connect(FHeader, &THeaderPanel::GoalPicked, this, [this](const QString& goal) {
        if (goal != visit::kOtherGoalItem)
            ColourLastInrPanel();
    });
    connect(FHeader, &THeaderPanel::GoalLeft, this, &TfrmTavrel::GoalLeft);
    // The accepted range replaces the "other" item in the header. ShowGoalChange is called
    // directly, so the flowsheet gets the new goal without relying on the header's GoalChanged
    // signal.
    connect(FDem, &TDemographicsPage::OtherGoalAccepted, this, [this](const QString& range) {
        FHeader->SetGoalQuietly(range);
        ShowGoalChange(range);
        FHeader->FocusGoal();
    });
    connect(FDem, &TDemographicsPage::OtherGoalCancelled, this, [this] { FHeader->FocusGoal(); });
    connect(FHeader, &THeaderPanel::IndicationPicked, this, &TfrmTavrel::IndicationPicked);
    connect(FHeader, &THeaderPanel::IndicationLeft, this, &TfrmTavrel::IndicationLeft);

    connect(FDem, &TDemographicsPage::ReminderOpened, this, [] {
        if (StartupHooks().ScreenReaderActive())
            StartupHooks().Speak(QStringLiteral("Enter the date of the Reminder."));
    });
    connect(FDem, &TDemographicsPage::ReminderAccepted, this, &TfrmTavrel::ReminderAccepted);
    // With this state the record-top save sends ReminderSet as false, even if the page still holds
    // a text or a date.
    connect(FDem, &TDemographicsPage::ReminderCleared, this,
            [this] { FRun.ReminderState = TReminderState::Cleared; });
}

// Shared by a goal chosen in the header and a range accepted on the Demographics page, so both
// leave the flowsheet and the header in the same state.
void TfrmTavrel::ShowGoalChange(const QString& goal) {
    FFlow->SetGoal(goal);
    // The percent in goal, the TTR and the poor-control flag were worked out for the goal before.
    FFlow->GreyOutGoalFigures();
    FHeader->GreyOutPoorControl();
}

// Ignored while the window is being built. Picking the "other" item opens the range entry and also
// greys out the old figures at once; the item itself stands as the goal until a range is accepted.
void TfrmTavrel::GoalChanged(const QString& goal) {
    if (FBuilding)
        return;
    if (goal == visit::kOtherGoalItem)
        FDem->ShowOtherGoalRange(true);
    ShowGoalChange(goal);
}

void TfrmTavrel::GoalLeft() {
    if (FBuilding || FClosed)
        return;
    // Two cases are stopped: a new patient with no goal, and the "other" item left without a
    // range. An existing patient may leave the goal empty. While the range entry is open the
    // "other" item passes, since the user is still filling it in.
    const QString goal = FHeader->Goal();
    QString text;
    if (FRun.NewPatient && goal.isEmpty())
        text = visit::kGoalRequiredNewPatientText;
    else if (!FDem->OtherGoalRangeShown() && goal == visit::kOtherGoalItem)
        text = visit::kGoalOtherUnsetText;
    if (text.isEmpty())
        return;
    ShowMessageBox(text, visit::kGoalRequiredCaption, kMbWarning);
    // The focus is moved from the event loop, after the current leave handling has finished; set
    // directly, it could be overridden by the focus change still under way. The same is done for
    // the indication.
    QTimer::singleShot(0, this, [this] { FHeader->FocusGoal(); });
}

// Keeps the diagnosis code on the Exit page in step with the chosen indication. A list line is
// "name^code": for "Flutter^I48.92" the first piece is not "Other", so the second piece, I48.92,
// becomes the diagnosis code.
void TfrmTavrel::IndicationPicked() {
    if (FBuilding || IndicChanging)
        return;
    const QString line = FHeader->IndicationLine();
    if (line.isEmpty())
        return;
    // Blocks re-entry while the list is rebuilt and keeps IndicationLeft from warning while the
    // lookup has the focus. Each way out below must reset it, or later picks and leave checks
    // would be ignored.
    IndicChanging = true;
    if (line.section(u'^', 0, 0) != u"Other") {
        FExit->SetDiagnosisCode(line.section(u'^', 1, 1));
        IndicChanging = false;
        return;
    }
    // "Other": the diagnosis is looked up in the server's lexicon.
    const double date = ServerDateValue(FRun.VisitDateTime);
    const QString answer = LookupLexiconCode(12, false, date, QString(), FICD10Active, this);
    const std::optional<QString> item = visit::IndicationItemFromLookup(answer);
    // No usable answer clears the diagnosis code, so the code of an earlier pick does not remain
    // beside "Other". If the item is found but InsertIndication returns nothing, both the list and
    // the code stay as they are.
    if (!item) {
        FExit->SetDiagnosisCode(QString());
    } else if (const auto inserted = visit::InsertIndication(FHeader->Indications(), *item)) {
        FHeader->SetIndicationsSelecting(inserted->Items, inserted->NewIndex);
        FExit->SetDiagnosisCode(item->section(u'^', 1, 1));
    }
    IndicChanging = false;
}

void TfrmTavrel::IndicationLeft() {
    if (FBuilding || FClosed || IndicChanging)
        return;
    const QString label = FICD10Active ? QStringLiteral("ICD-10-CM") : QStringLiteral("ICD-9-CM");
    const QString text = FHeader->IndicationText();
    QString message;
    // A new patient needs some text. Otherwise the check applies only with encounter data enabled,
    // and then a text without a diagnosis code is not enough: "Flutter" with an empty code is
    // warned about, but passes when encounter data is off.
    if (FRun.NewPatient && text.isEmpty())
        message = QStringLiteral("Indication is required for New Patients.\r\nPlease choose a valid ") +
                  label + QStringLiteral(" indication...");
    else if (FExit->EncounterDataEnabled() &&
             (text.isEmpty() || text == u"Other" || FExit->DiagnosisCode().isEmpty()))
        message = QStringLiteral("No specific indication entered.\r\nPlease choose a valid ") + label +
                  QStringLiteral(" indication...");
    if (message.isEmpty())
        return;
    ShowMessageBox(message, kIndicationRequiredCaption, kMbWarning);
    QTimer::singleShot(0, this, [this] { FHeader->FocusIndication(); });
}

// The state is set before any question is asked, so answering No still leaves the reminder to go
// with the record-top save. Only an existing patient whose user chooses to exit now has it sent at
// once.
void TfrmTavrel::ReminderAccepted() {
    FRun.ReminderState = TReminderState::Set;
    ShowMessageBox(QStringLiteral("Reminder Set"), QStringLiteral("Reminder Complete"), kMbInformation);
    // A new patient's reminder goes with the record-top save at completion.
    if (FRun.NewPatient)
        return;
    if (ShowMessageBox(visit::kExitNowText, visit::kExitNowCaption, kMbQuestionYesNo) != mbYes)
        return;
    // The line breaks are changed in a temporary copy, so the text on the page is untouched if the
    // call fails. The window closes only when the call returns without throwing.
    try {
        CallLine(QStringLiteral("KDTV2 REMIND"),
                 {FRun.PatientId, ShortDateText(FDem->ReminderDate()),
                  JoinLinesForPiece(QString(FDem->ReminderText()).replace(u'\n', QStringLiteral("\r\n")))});
    } catch (const std::exception& error) {
        // Not on file: the window stays open, so the reminder can still go with the visit.
        ShowCallFailure(error, QStringLiteral("Reminder Not Saved"));
        return;
    }
    close();
}
