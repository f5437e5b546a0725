// The Utilities page: the record-unlock tool (any user can release a stuck lock) and the
// clinic-wide reports, asked of the server for the window's clinic. A call the server refuses
// is told in a box of its own; the page stays as it was.
#include "app/TfrmTavrel.h"

#include "app/RemoteCalls.h"
#include "app/logic/PieceText.h"
#include "app/pages/ClinicReportTexts.h"
#include "app/pages/UtilitiesPage.h"
#include "base/MessageBox.h"
#include "foundation/remote/CallFailure.h"

using namespace app;

void TfrmTavrel::ShowUnlockList() {
    QStringList patients;
    if (!RunShowingFailure(QStringLiteral("Patient List Unavailable"),
                           [&] { patients = CallLines(QStringLiteral("KDTV1 GETPT")); }))
        return;
    FStat->ShowUnlockList(patients);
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
    QString reply;
    if (!RunShowingFailure(QStringLiteral("Record Not Unlocked"),
                           [&] { reply = CallLine(QStringLiteral("KDTV1 UNLOCK"), {patient}); }))
        return;
    FStat->HideUnlockList();
    const TUnlockOutcome outcome = UnlockOutcome(name, reply);
    ShowMessageBox(outcome.Text, outcome.Caption, outcome.Released ? kMbInformation : kMbWarning);
}

void TfrmTavrel::RunClinicReport(TClinicReport report) {
    const QString days = FStat->DaysOf(report);
    if (ReportTakesDays(report)) {
        if (const std::optional<QString> problem = DayCountProblem(days)) {
            ShowMessageBox(*problem, QString::fromUtf16(kDayCountCaption), kMbWarning);
            FStat->FocusDays(report);
            return;
        }
    }
    const QString clinic = ReportClinic(FRun.ClinicId);
    QStringList reply;
    const auto ask = [&] {
        switch (report) {
        case TClinicReport::PercentInGoal:
            reply = CallLines(QStringLiteral("KDTV2 ALLGOAL"), {days, clinic});
            break;
        case TClinicReport::ClinicLoad:
            reply = CallLines(QStringLiteral("KDTV2 PTAPPT"), {clinic});
            break;
        case TClinicReport::LostToFollowUp:
            reply = CallLines(QStringLiteral("KDTV2 NOACT"), {days, clinic});
            break;
        case TClinicReport::PoorControl:
            reply = CallLines(QStringLiteral("KDTV2 POORCTL"), {clinic});
            break;
        }
    };
    // A refused report leaves the results of the one before in place.
    if (!RunShowingFailure(QStringLiteral("Report Not Available"), ask))
        return;
    FStat->BeginReport(report);
    FStat->ShowReport(report, FSite.ClinicName, days, reply);
}
