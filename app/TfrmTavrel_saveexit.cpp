// "&Save/Exit" of the preferences page (the record top is saved and the program ends at once,
// without the closing steps; the server ends this session's lock with the session), and the
// bridging comments dialog the page's two bridging boxes open.
#include "app/TfrmTavrel.h"

#include "app/CompletionWiring.h"
#include "app/dialogs/TBridgeCommentDlg.h"
#include "app/pages/PreferencesPage.h"
#include "base/TextConvert.h"
#include "foundation/remote/RemoteCall.h"

#include <utility>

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
    TCompletionCalls calls = CompletionCallsOf(*this);
    // Here the record top goes without the completion's busy cursor.
    calls.SaveRecordTop = [this] {
        AddTop();
        return TCompletionCalls::TRecordTopSaved{FRun.NextDrawText, FRun.ComplexityLevel};
    };
    const TCompletionController controller(std::move(calls));
    if (!controller.ConfirmRecordSave())
        return;
    ApplyPreferences();
    const TCompletionController::TRecordSave saved =
        controller.SaveRecord(CompletionInputOf(*this, FSaveInterrupted));
    if (saved.Enrolled)
        FRun.NewPatient = false;
    if (!saved.Saved)
        return;
    // No flowsheet entry is made, as the user agreed: a visit kept from an earlier run goes too.
    ForgetKeptVisit();
    // The closing steps (unlock, pending-note question) do not run.
    FClosed = true;
    RequestTermination();
}
