// The clinic's parameter set, the indication list and the clinic change.
#include "app/TfrmTavrel.h"

#include "app/RemoteCalls.h"
#include "app/flowsheet/DoseArithmetic.h"
#include "app/logic/PieceText.h"
#include "app/pages/EnterInfoPage.h"
#include "app/pages/ExitPage.h"
#include "app/pages/HeaderPanel.h"
#include "base/MessageBox.h"
#include "foundation/remote/CallFailure.h"

using namespace app;

bool TfrmTavrel::LoadSiteParameters(const QString& clinicId) {
    return FStartup.LoadSite(clinicId, FRun.VisitDateTime).has_value();
}

// The clinic's parameter set as the start-up or a clinic change loaded it.
void TfrmTavrel::ApplySite(const SiteParameters& site) {
    FSite = site;
    FRun.DischargeClinicName = FSite.ClinicName;
    FICD10Active = FSite.ICD10Active;
    ApplySiteParameters();
}

void TfrmTavrel::ApplySiteParameters() {
    // A selection made by the program runs no clinic change.
    FHeader->SelectClinicNamed(FSite.ClinicName);
    ApplyEncounterCredit();
    ApplyLabOrderItems();
    ApplyDrawTimes();
    // The clinic's automatic indications; a new patient's indication caption stays marked.
    FHeader->ShowAutoIndications(
        FSite.AutoPrimaryIndicationCode.isEmpty() ? QString() : FSite.AutoPrimaryIndicationText,
        FSite.AutoSecondaryIndicationCode.isEmpty() ? QString() : FSite.AutoSecondaryIndicationText,
        FRun.NewPatient);
    FExit->ShowIndicationCaption(!FSite.AutoPrimaryIndicationCode.isEmpty(), FICD10Active);
}

// Without encounter credit the visit is filed at the location for visits without credit.
void TfrmTavrel::ApplyEncounterCredit() {
    const bool credit = FSite.EncounterCreditEnabled == u"1";
    FExit->ShowEncounterCredit(credit);
    if (!credit)
        FSite.NoCreditLocation = FSite.FaceToFaceLocation;
}

void TfrmTavrel::ApplyLabOrderItems() {
    FExit->ShowLabOrderItems(!FSite.InrOrderItem.isEmpty(), !FSite.CbcOrderItem.isEmpty());
}

void TfrmTavrel::ApplyDrawTimes() {
    FExit->ShowDrawTimes(FSite.AppointmentTimeEnabled());
}

void TfrmTavrel::cbxSiteChange() {
    const QString clinicId = FHeader->ClinicId();
    if (FBuilding || clinicId.isEmpty())
        return;
    const QString previousClinic = FRun.ClinicId;
    const QString previousName = FSite.ClinicName;
    FRun.ClinicId = clinicId;
    FRun.ClinicChanged = FRun.ClinicId != FRun.InitialClinicId;
    // A clinic that is not set up cannot be used for this visit.
    bool loaded = false;
    const bool answered = RunShowingFailure(QStringLiteral("Clinic Not Changed"), [&] {
        loaded = LoadSiteParameters(FRun.ClinicId);
        if (loaded)
            FRun.VisitDateTime = CallLine(QStringLiteral("KDTV APPTMTCH"), {FRun.PatientId, FRun.ClinicId});
    });
    // A refused parameter set leaves the visit with the clinic it had.
    if (!answered && FSite.ClinicName == previousName) {
        FRun.ClinicId = previousClinic;
        FRun.ClinicChanged = FRun.ClinicId != FRun.InitialClinicId;
        FHeader->SelectClinicNamed(previousName);
        return;
    }
    if (answered && !loaded) {
        close();
        return;
    }
    // A new patient's proposed tablets follow the new clinic's default strength, unless the
    // record remembered a strength of its own.
    if (FRun.NewPatient) {
        if (!(FRun.RememberedPillStrength > 0))
            FRun.PillStrength = static_cast<float>(FSite.DefaultPillStrength);
        ShowPillStrength(FRun.PillStrength);
        FInfo->SetTablets(TabletsFromMilligrams(FInfo->Milligrams(), FRun.PillStrength));
    }
}

bool TfrmTavrel::CheckClinicSelected() {
    if (!FHeader->ClinicText().isEmpty())
        return true;
    ShowMessageBox(QStringLiteral("Must have a Clinic selected to proceed."),
                   QStringLiteral("Clinic Required"), kMbWarning);
    FHeader->FocusClinic();
    return false;
}
