// The record-top save "KDTV1 ADDTOP": one list parameter built from what the pages show
// and the record state.
#include "app/TfrmTavrel.h"

#include "app/dialogs/TBridgeCommentDlg.h"
#include "app/logic/RecordTop.h"
#include "app/pages/DemographicsPage.h"
#include "app/pages/ExitPage.h"
#include "app/pages/HeaderPanel.h"
#include "app/pages/PageKit.h"
#include "app/pages/PreferencesPage.h"
#include "broker/SharedBroker.h"
#include "broker/Telvar.h"

using namespace app;

namespace {

// Memo text with the CR LF line breaks the save joins on.
QString WithCrLf(QString text) {
    // Expects bare LF line ends, as in "a\nb", which becomes "a\r\nb"; text that already holds CR
    // LF would end up with a doubled CR. The parameter is a copy, so the caller's string stays as
    // it was.
    return text.replace(u'\n', QStringLiteral("\r\n"));
}

} // namespace

// More than a read: besides collecting the values it settles the Preferences page and writes the
// draw texts, the agreement and possibly the complexity level back to FRun.
QList<QPair<QString, QString>> TfrmTavrel::AddTopItemsNow() {
    // Has to come first. If the Preferences page is still open, this moves its choices into FRun,
    // and the complexity, message permission, morning meds and PeopleChanged values read below
    // would otherwise be stale.
    SettlePreferences();
    AddTopInput in;
    in.PatientId = FRun.PatientId;
    in.Goal = FHeader->Goal();
    in.Indication = FHeader->IndicationText();
    in.DiagnosisCode = FExit->DiagnosisCode();
    in.NextDrawDate = ShortDateText(FExit->NextDrawDate());
    if (FExit->DrawTimeShown())
        in.DrawTime = DrawTimeTextFrom(FExit->DrawTime().toString(QStringLiteral("h:mm:ss AP")));
    in.StartDate = FUp->StartDate();
    in.StopDate = FUp->StopDate();
    in.Duration = FUp->Duration();
    in.SignedAgreement = FUp->SignedAgreement();
    in.OrientationDate = FUp->OrientationDate();
    in.Discharged = FUp->Discharged();
    in.ComplexityLevel = FRun.ComplexityLevel;
    in.MessagePermission = FRun.MessagePermission;
    in.MorningMeds = FRun.MorningMeds;
    in.RecordStatus = FRun.RecordStatus;
    in.FeeBasisKind = FRun.FeeBasisKind;
    in.UserId = FRun.UserId;
    in.NextDayCallback = FExit->NextDayCallback();
    in.SpecialInstructions = WithCrLf(FUp->SpecialInstructions());
    in.SpecialInstructionsChanged = FRun.SpecialInstructionsChanged;
    in.Risks = WithCrLf(FUp->Risks());
    in.RisksChanged = FRun.RisksChanged;
    in.People = WithCrLf(FUp->People());
    in.PeopleChanged = FRun.PeopleChanged;
    in.PeoplePermission = FUp->PeopleAllowed();
    // Only Set counts. A reminder that LoadReminder has marked Due gives false here, just as a
    // Cleared one does.
    in.ReminderSet = FRun.ReminderState == TReminderState::Set;
    in.ReminderText = WithCrLf(FDem->ReminderText());
    in.ReminderDate = ShortDateText(FDem->ReminderDate());
    in.BridgingEligible = FUp->BridgingEligible();
    in.BridgingComments =
        FBridgeDlg ? FBridgeDlg->Text() : FRun.BridgingComments.join(QStringLiteral("\r\n"));
    in.ClinicId = FRun.ClinicId;

    FRun.DrawTimeText = in.DrawTime;
    FRun.NextDrawText = NextDrawTextFor(in);
    FRun.SignedAgreement = in.SignedAgreement ? QStringLiteral("Y") : QStringLiteral("N");
    // The input already holds its own copy of the level, so this changes the run state but not the
    // items of this save.
    if (in.Discharged)
        FRun.ComplexityLevel = 2;
    return AddTopItems(in);
}

// The items are built before the shared broker is prepared, because building them can open a
// message box through ApplyPeople.
void TfrmTavrel::AddTop() {
    const QList<QPair<QString, QString>> items = AddTopItemsNow();
    TTelvar& broker = EnsureSharedBroker();
    broker.SetClearParameters(true);
    broker.SetRemoteProcedure(QStringLiteral("KDTV1 ADDTOP"));
    TParamRecord& list = broker.Param()[0];
    list.PType = TParamType::list;
    for (const auto& [subscript, value] : items)
        list.Mult.Set(subscript, value);
    broker.Call();
}
