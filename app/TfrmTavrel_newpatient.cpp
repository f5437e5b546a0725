// New-patient mode: the run enrols the patient. The fields enrolment needs are yellow and
// their captions begin with "* ".
#include "app/TfrmTavrel.h"

#include "app/flowsheet/DoseArithmetic.h"
#include "app/flowsheet/FlowsheetPage.h"
#include "app/logic/PieceText.h"
#include "app/pages/DemographicsPage.h"
#include "app/pages/EnterInfoPage.h"
#include "app/pages/ExitPage.h"
#include "app/pages/HeaderPanel.h"
#include "app/pages/PageKit.h"
#include "app/pages/PreferencesPage.h"
#include "foundation/controls/KDComboBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

using namespace app;

namespace {

const QStringList& NewPatientInstructions() {
    static const QStringList lines = {
        QString(),
        QStringLiteral("Items in Yellow & tagged with an asterisk (*) on each tab should be addressed."),
        QString(),
        QStringLiteral("Go to the Pt Preferences tab to enter background information and Special "),
        QStringLiteral("Instructions/Risks."),
        QString(),
        QStringLiteral("To enter flow sheet data for this visit, complete the fields in the Enter "),
        QStringLiteral("Information tab, including the warfarin pill strength/daily dosing.  Then proceed "),
        QStringLiteral("to Exit tab to finish the visit."),
        QString(),
        QStringLiteral(
            "Exit by choosing either 'Temp Save'  or 'Complete Visit'.  Temp Save will allow for "),
        QStringLiteral("the information to be completed/changed at a later time; Complete Visits are "),
        QStringLiteral("finished flowsheet entries."),
        QString(),
        QStringLiteral("From the EXIT tab you can print letters, order labs, and complete VQE data.  "),
        QStringLiteral("Note that lab orders must then be signed in Nuvrel."),
    };
    return lines;
}

QString Trimmed(QString text) {
    while (text.endsWith(u' '))
        text.chop(1);
    return text;
}

} // namespace

void TfrmTavrel::MarkRequired(QWidget* field, QWidget* caption) {
    if (auto* coded = qobject_cast<TKDComboBox*>(field))
        coded->SetColor(Qt::yellow);
    else if (field)
        field->setStyleSheet(QStringLiteral("background-color: yellow;"));
    // The captions are right-aligned to their fields, so the prefix grows them leftwards.
    auto prefix = [](QString text) { return text.startsWith(u'*') ? text : QStringLiteral("* ") + text; };
    if (auto* label = qobject_cast<QLabel*>(caption))
        label->setText(prefix(label->text()));
    else if (auto* box = qobject_cast<QGroupBox*>(caption))
        box->setTitle(prefix(box->title()));
    else if (auto* radio = qobject_cast<QRadioButton*>(caption))
        radio->setText(prefix(radio->text()));
}

void TfrmTavrel::EnterNewPatientMode() {
    FPages->setCurrentWidget(FDem);
    if (auto* comments = FFlow->findChild<QGroupBox*>(QStringLiteral("gbxComments")))
        comments->hide();
    FInfo->pnlNewCom->show();

    MarkRequired(FHeader->cbxIndic, FHeader->lblIndic);
    MarkRequired(FHeader->cbxINRGoal, FHeader->lblGoal);
    MarkRequired(FHeader->cbxSite, FHeader->lblSite);
    MarkRequired(FUp->edtOrient, FUp->lblOrient);
    MarkRequired(FUp->edtDuration, FUp->lblDuration);
    MarkRequired(FUp->rbStandard, FUp->rbStandard);
    MarkRequired(FUp->rbComplex, FUp->rbComplex);
    MarkRequired(FExit->edtSigDC, FExit->lblSigDC);
    MarkRequired(FInfo->cboPS, FInfo->lblPS);
    MarkRequired(FExit->dtpNextApp, FExit->gbxNextDraw);

    FUp->rbStandard->setChecked(true);
    FUp->rbComplex->setChecked(false);
    FUp->btnSaveExit->setEnabled(false);
    FInfo->btnFileC->setEnabled(false);
    FDem->memNewPt->setPlainText(NewPatientInstructions().join(u'\n'));
    QTextCursor start = FDem->memNewPt->textCursor();
    start.movePosition(QTextCursor::Start);
    FDem->memNewPt->setTextCursor(start);
    FDem->pnlNewPt->show();
    FInfo->ckbTWD->setChecked(false);

    if (const QDate entry = ShortDateValue(FRun.EntryDate); entry.isValid())
        FExit->dtpNextApp->setDate(entry);
    FUp->edtOrient->setText(FRun.EntryDate);
    FUp->edtStart->setText(FRun.EntryDate);

    // One tablet a day at the clinic's default strength until the clinician decides.
    TDayTexts tablets;
    for (int day = 0; day < DaysInWeek; ++day) {
        tablets[day] = QStringLiteral("1");
        FInfo->edtCT[day]->setText(tablets[day]);
    }
    FInfo->edtTotT->setText(SumDays(tablets));
    ShowPillStrength(static_cast<float>(FSite.DefaultPillStrength));
    const TDoseColumn milligrams = MilligramsFromTablets(tablets, FRun.PillStrength);
    if (milligrams.Computed) {
        for (int day = 0; day < DaysInWeek; ++day)
            FInfo->edtCM[day]->setText(milligrams.Days[day]);
        FInfo->edtTotM->setText(milligrams.Total);
    }
    FInfo->gbxDailyDosing->setTitle(QString::fromUtf16(kSuggestedDosingCaption));

    // The header's phones become the first line of the special instructions.
    const QString phones =
        Trimmed(FDem->lblHomePhone->text()) + QStringLiteral(";  ") + Trimmed(FDem->lblWorkPhone->text());
    FUp->memSpecial->setPlainText(phones);
    FRun.SpecialInstructionsChanged = true;
    ToggleDemVisible();
}
