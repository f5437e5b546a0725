// "&Save/Exit" of the preferences page (the record top is saved and the program ends at once,
// without the closing steps; the server ends this session's lock with the session), and the
// bridging comments dialog the page's two bridging boxes open.
#include "app/TfrmTavrel.h"

#include "app/RemoteCalls.h"
#include "app/dialogs/TBridgeCommentDlg.h"
#include "app/pages/PreferencesPage.h"
#include "base/MessageBox.h"
#include "base/Pieces.h"
#include "base/TextConvert.h"
#include "foundation/remote/CallFailure.h"
#include "foundation/remote/RemoteCall.h"

#include <exception>

using namespace app;

void TfrmTavrel::WirePreferences() {
    connect(FUp, &TPreferencesPage::SaveExitClicked, this, &TfrmTavrel::SaveAndExit);
    connect(FUp, &TPreferencesPage::BridgingClicked, this, [this](bool eligible) {
        // While the window is being created the dialog does not exist: nothing opens.
        if (!FBridgeDlg)
            return;
        if (!eligible) {
            FBridgeDlg->SetLines({});
            return;
        }
        if (FBridgeDlg->exec() != QDialog::Accepted)
            FBridgeDlg->SetLines({});
    });
    connect(FUp, &TPreferencesPage::BridgingViewClicked, this, [this] {
        if (!FBridgeDlg)
            return;
        if (!FRun.BridgingComments.isEmpty())
            FBridgeDlg->SetLines(FRun.BridgingComments);
        if (FBridgeDlg->exec() == QDialog::Accepted) {
            QStringList cleaned;
            for (const QString& line : FBridgeDlg->Lines())
                cleaned << CleanDisplayText(line, 8);
            FRun.BridgingComments = cleaned;
        } else {
            FBridgeDlg->SetLines(FRun.BridgingComments);
        }
    });
}

void TfrmTavrel::SaveAndExit() {
    if (ShowMessageBox(
            QStringLiteral("This will update heading information in the file and exit the program. No "
                           "flow sheet entry will be made. OK?"),
            QStringLiteral("Update Preferences & Exit"), kMbQuestionYesNo) != mbYes)
        return;
    ApplyPreferences();
    try {
        // A patient not yet enrolled has no record the server would take the record top into:
        // the patient is enrolled first, with the call completion makes.
        if (FRun.NewPatient) {
            CallLine(QStringLiteral("KDTV1 PTENTER"), {FRun.PatientId});
            FRun.NewPatient = false;
        }
        AddTop();
    } catch (const std::exception& error) {
        // Nothing was saved: the program stays open so nothing typed is lost.
        ShowCallFailure(error, QStringLiteral("Record Not Saved"));
        return;
    }
    if (FUp->Discharged()) {
        try {
            ClearFutureAppointments(FRun.PatientId, FRun.DischargeClinicName);
        } catch (const std::exception& error) {
            ShowCallFailure(error, QStringLiteral("Discharge Not Recorded"));
        }
    }
    // No flowsheet entry is made, as the user agreed: a visit kept from an earlier run goes too.
    ForgetKeptVisit();
    // The closing steps (unlock, pending-note question) do not run.
    FClosed = true;
    RequestTermination();
}
