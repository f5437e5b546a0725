// The record-top save "KDTV1 ADDTOP": one list parameter built from the window's controls
// and record state.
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
#include "foundation/controls/KDComboBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimeEdit>

using namespace app;

namespace {

// Memo text with the CR LF line breaks the save joins on.
QString MemoText(const QPlainTextEdit* memo) {
    return memo->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
}

} // namespace

QList<QPair<QString, QString>> TfrmTavrel::AddTopItemsNow() {
    AddTopInput in;
    in.PatientId = FRun.PatientId;
    in.Goal = FHeader->cbxINRGoal->currentText();
    in.Indication = FHeader->cbxIndic->Text();
    in.DiagnosisCode = FExit->edtICD9->text();
    in.NextDrawDate = ShortDateText(FExit->dtpNextApp->date());
    // The picker counts as shown when the clinic uses draw times, whichever page is in front.
    if (!FExit->dtpAppTime->isHidden())
        in.DrawTime = DrawTimeTextFrom(FExit->dtpAppTime->time().toString(QStringLiteral("h:mm:ss AP")));
    in.StartDate = FUp->edtStart->text();
    in.StopDate = FUp->edtStop->text();
    in.Duration = FUp->edtDuration->text();
    in.SignedAgreement = FUp->ckbAgree->isChecked();
    in.OrientationDate = FUp->edtOrient->text();
    in.Discharged = FUp->ckbDC->isChecked();
    in.ComplexityLevel = FRun.ComplexityLevel;
    in.MessagePermission = FRun.MessagePermission;
    in.MorningMeds = FRun.MorningMeds;
    in.RecordStatus = FRun.RecordStatus;
    in.FeeBasisKind = FRun.FeeBasisKind;
    in.UserId = FRun.UserId;
    in.NextDayCallback = FExit->ckbCallback->isChecked();
    in.SpecialInstructions = MemoText(FUp->memSpecial);
    in.SpecialInstructionsChanged = FRun.SpecialInstructionsChanged;
    in.Risks = MemoText(FUp->memRisks);
    in.RisksChanged = FRun.RisksChanged;
    in.People = MemoText(FUp->memPeople);
    in.PeopleChanged = FRun.PeopleChanged;
    in.ReminderSet = FRun.ReminderState == TReminderState::Set;
    in.ReminderText = MemoText(FDem->memReminder);
    in.ReminderDate = ShortDateText(FDem->dtpReminder->date());
    in.BridgingEligible = FUp->ckbBridge->isChecked();
    in.BridgingComments =
        FBridgeDlg ? FBridgeDlg->Text() : FRun.BridgingComments.join(QStringLiteral("\r\n"));
    in.ClinicId = FRun.ClinicId;

    FRun.DrawTimeText = in.DrawTime;
    FRun.NextDrawText = NextDrawTextFor(in);
    FRun.SignedAgreement = in.SignedAgreement ? QStringLiteral("Y") : QStringLiteral("N");
    if (in.Discharged)
        FRun.ComplexityLevel = 2;
    return AddTopItems(in);
}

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
