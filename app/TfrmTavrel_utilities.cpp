// The Utilities page: the record-unlock tool (any user can release a stuck lock) and the
// clinic-wide reports, asked of the server for the window's clinic.
#include "app/TfrmTavrel.h"

#include "app/RemoteCalls.h"
#include "app/pages/ClinicReportTexts.h"
#include "app/pages/UtilitiesPage.h"
#include "base/MessageBox.h"

using namespace app;

void TfrmTavrel::ShowUnlockList() {
    FStat->ShowUnlockList(CallLines(QStringLiteral("KDTV1 GETPT")));
}

void TfrmTavrel::UnlockSelected() {
    const QString patient = FStat->ChosenPatientId();
    if (patient.isEmpty())
        return;
    // The record this window holds is released only when the user means it: another user could
    // then open it while this visit is still being entered.
    if (patient == FRun.PatientId &&
        ShowMessageBox(QStringLiteral("This is the record you have open in this window. Unlocking it "
                                      "lets another user open it while you are still working in it."
                                      "\r\n\r\nUnlock it anyway?"),
                       QStringLiteral("Unlock Own Record"), kMbQuestionYesNo | kMbDefaultSecond) != mbYes)
        return;
    const QString name = FStat->ChosenPatientName();
    CallLines(QStringLiteral("KDTV1 UNLOCK"), {patient});
    FStat->HideUnlockList();
    ShowMessageBox(QStringLiteral("The record of ") + name + QStringLiteral(" is unlocked."),
                   QStringLiteral("Record Unlocked"), kMbInformation);
}

void TfrmTavrel::RunClinicReport(TClinicReport report) {
    FStat->BeginReport(report);
    const QString clinic = ReportClinic(FRun.ClinicId);
    QString days;
    QStringList reply;
    switch (report) {
    case TClinicReport::PercentInGoal:
        days = FStat->PercentDays();
        reply = CallLines(QStringLiteral("KDTV2 ALLGOAL"), {days, clinic});
        break;
    case TClinicReport::ClinicLoad:
        reply = CallLines(QStringLiteral("KDTV2 PTAPPT"), {clinic});
        break;
    case TClinicReport::LostToFollowUp:
        days = FStat->LostDays();
        reply = CallLines(QStringLiteral("KDTV2 NOACT"), {days, clinic});
        break;
    case TClinicReport::PoorControl:
        reply = CallLines(QStringLiteral("KDTV2 POORCTL"), {clinic});
        break;
    }
    FStat->ShowReport(report, FSite.ClinicName, days, reply);
}
