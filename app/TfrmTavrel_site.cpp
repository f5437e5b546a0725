// The clinic's parameter set, the indication list and the clinic change.
#include "app/TfrmTavrel.h"

#include "app/RemoteCalls.h"
#include "app/flowsheet/DoseArithmetic.h"
#include "app/logic/PieceText.h"
#include "app/pages/EnterInfoPage.h"
#include "app/pages/ExitPage.h"
#include "app/pages/HeaderPanel.h"
#include "base/MessageBox.h"
#include "foundation/controls/KDComboBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimeEdit>

using namespace app;

bool TfrmTavrel::LoadSiteParameters(const QString& clinicId) {
    // 1
    const QStringList record = CallLines(QStringLiteral("KDTVSET GET"), {clinicId, FRun.VisitDateTime});
    if (!IsClinicSetUp(record)) {
        ShowMessageBox(QStringLiteral("Tavrel Parameters must be set prior to using this program."),
                       QStringLiteral("Configuration Required"), kMbError);
        return false;
    }
    // 2
    FSite = ParseSiteParameters(record);
    FRun.DischargeClinicName = FSite.ClinicName;
    FICD10Active = FSite.ICD10Active;
    ApplySiteParameters();
    // 10
    LoadIndications();
    return true;
}

void TfrmTavrel::ApplySiteParameters() {
    // 3: a selection made by the program runs no clinic change.
    if (!FSite.ClinicName.isEmpty()) {
        TKDComboBox* site = FHeader->cbxSite;
        for (int i = 0; i < site->Count(); ++i) {
            if (Pc(site->Record(i), 1) == FSite.ClinicName) {
                site->SetItemIndex(i);
                break;
            }
        }
    }

    // 4: encounter data
    const bool credit = FSite.EncounterCreditEnabled == u"1";
    EnableChildControls(FExit->gbxPCE, credit);
    FExit->ckbNone->setChecked(!credit);
    if (!credit)
        FSite.NoCreditLocation = FSite.FaceToFaceLocation;

    // 5: lab orders; a present item leaves its box as it is.
    if (FSite.InrOrderItem.isEmpty()) {
        FExit->ckbOrderINR->setChecked(false);
        FExit->ckbOrderINR->setEnabled(false);
    }
    if (FSite.CbcOrderItem.isEmpty())
        FExit->ckbOrderCBC->setEnabled(false);

    // 6: draw time
    if (FSite.AppointmentTimeEnabled()) {
        FExit->dtpAppTime->show();
        FExit->dtpAppTime->setEnabled(true);
        FExit->gbxNextDraw->setFixedWidth(220 + FExit->dtpAppTime->sizeHint().width() + 10);
    } else {
        FExit->dtpAppTime->setEnabled(false);
        FExit->dtpAppTime->hide();
        FExit->gbxNextDraw->setFixedWidth(220);
    }

    // 7: automatic primary indication
    const bool autoPrimary = !FSite.AutoPrimaryIndicationCode.isEmpty();
    FHeader->lblAutoPrimCap->setVisible(autoPrimary);
    FHeader->lblAutoPrim->setVisible(autoPrimary);
    if (autoPrimary) {
        FHeader->lblAutoPrim->setText(FSite.AutoPrimaryIndicationText);
        FHeader->lblIndic->setText(QStringLiteral("Add'l Indication:"));
        FExit->lblICD->setText(QStringLiteral("Add'l Indication:"));
    } else {
        FHeader->lblIndic->setText(QStringLiteral("Primary Indication:"));
        FExit->lblICD->setText(FICD10Active ? QStringLiteral("Primary ICD-10:")
                                            : QStringLiteral("Primary ICD-9:"));
    }

    // 8: automatic secondary indication
    const bool autoSecondary = !FSite.AutoSecondaryIndicationCode.isEmpty();
    FHeader->lblAutoSecCap->setVisible(autoSecondary);
    FHeader->lblAutoSec->setVisible(autoSecondary);
    FHeader->lblAutoSec->setText(autoSecondary ? FSite.AutoSecondaryIndicationText : QString());

    // 9
    if (FRun.NewPatient && !FHeader->lblIndic->text().startsWith(u'*'))
        FHeader->lblIndic->setText(QStringLiteral("* ") + FHeader->lblIndic->text());
}

void TfrmTavrel::LoadIndications() {
    const QStringList reply = CallLines(QStringLiteral("KDTVSET INDICS"), {FRun.VisitDateTime});
    const std::optional<QStringList> items =
        IndicationItemsFrom(reply, FSite.AutoPrimaryIndicationCode, FSite.AutoSecondaryIndicationCode);
    if (!items) {
        ShowMessageBox(QStringLiteral("KDTV INDICATIONS FOR CARE Parameter is corrupt.\r\nContact IRM."),
                       QStringLiteral("Configuration Required"), kMbError);
        return;
    }
    const QString text = FHeader->cbxIndic->Text();
    FHeader->cbxIndic->SetItems(*items);
    if (!text.isEmpty())
        FHeader->cbxIndic->SetTextAutoComplete(text);
}

void TfrmTavrel::cbxSiteChange() {
    TKDComboBox* site = FHeader->cbxSite;
    if (FBuilding || site->ItemIndex() < 0)
        return;
    // 1
    FRun.ClinicId = Pc(site->Record(site->ItemIndex()), 2);
    FRun.ClinicChanged = FRun.ClinicId != FRun.InitialClinicId;
    // 2: a clinic that is not set up cannot be used for this visit.
    if (!LoadSiteParameters(FRun.ClinicId)) {
        close();
        return;
    }
    // 3
    FRun.VisitDateTime = CallLine(QStringLiteral("KDTV APPTMTCH"), {FRun.PatientId, FRun.ClinicId});
    // 4
    if (FRun.NewPatient) {
        if (!(FRun.RememberedPillStrength > 0))
            FRun.PillStrength = static_cast<float>(FSite.DefaultPillStrength);
        ShowPillStrength(FRun.PillStrength);
        TDayTexts milligrams;
        for (int day = 0; day < DaysInWeek; ++day)
            milligrams[day] = FInfo->edtCM[day]->text();
        const TDoseColumn tablets = TabletsFromMilligrams(milligrams, FRun.PillStrength);
        if (tablets.Computed) {
            for (int day = 0; day < DaysInWeek; ++day)
                FInfo->edtCT[day]->setText(tablets.Days[day]);
            FInfo->edtTotT->setText(tablets.Total);
        }
    }
}

bool TfrmTavrel::CheckClinicSelected() {
    if (!FHeader->cbxSite->Text().isEmpty())
        return true;
    ShowMessageBox(QStringLiteral("Must have a Clinic selected to proceed."),
                   QStringLiteral("Clinic Required"), kMbWarning);
    FHeader->cbxSite->setFocus();
    return false;
}
