// The Utilities page: the record-unlock tool (any user can release a stuck lock) and the
// clinic-wide reports, asked of the server for the window's clinic.
#include "app/TfrmTavrel.h"

#include "app/RemoteCalls.h"
#include "app/pages/ClinicReportTexts.h"
#include "app/pages/UtilitiesPage.h"

using namespace app;

void TfrmTavrel::ShowUnlockList() {
    FStat->ShowUnlockList(CallLines(QStringLiteral("KDTV1 GETPT")));
}

void TfrmTavrel::UnlockSelected() {
    const QString patient = FStat->ChosenPatientId();
    if (patient.isEmpty())
        return;
    CallLines(QStringLiteral("KDTV1 UNLOCK"), {patient});
    FStat->HideUnlockList();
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
    }
    FStat->ShowReport(report, FSite.ClinicName, days, reply);
}
