// New-patient mode: the run enrols the patient. The fields enrolment needs are yellow and
// their captions begin with "* ".
#include "app/TfrmTavrel.h"

#include "app/flowsheet/DoseArithmetic.h"
#include "app/flowsheet/FlowsheetPage.h"
#include "app/flowsheet/Prefill.h"
#include "app/pages/DemographicsPage.h"
#include "app/pages/EnterInfoPage.h"
#include "app/pages/ExitPage.h"
#include "app/pages/HeaderPanel.h"
#include "app/pages/PageKit.h"
#include "app/pages/PreferencesPage.h"

#include <QTabWidget>

using namespace app;

namespace {

// Sets the form up for an enrolment run. EnterNewPatientMode brings the demographics page forward,
// switches the other pages over one by one, has ProposeNewPatientDoses fill in a starting dose,
// seeds the special instructions from the phone numbers, and shows the instruction text last. The
// visit's entry date and the site's default pill strength are the inputs; the dose texts go to the
// information page.
const QStringList& NewPatientInstructions() {
    // Built once, on the first call, and then shared by reference. Each entry is one displayed
    // line, so long sentences run over several entries and an empty entry gives a blank line.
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

// Strips blanks at the end only; leading blanks and other whitespace stay. A text of nothing but
// blanks ends up empty, which also ends the loop.
QString Trimmed(QString text) {
    while (text.endsWith(u' '))
        text.chop(1);
    return text;
}

} // namespace

void TfrmTavrel::EnterNewPatientMode() {
    FPages->setCurrentWidget(FDem);
    FFlow->EnterNewPatientMode();
    FHeader->MarkRequiredFields();
    FUp->EnterNewPatientMode(FRun.EntryDate);
    FInfo->EnterNewPatientMode();
    FExit->EnterNewPatientMode(ShortDateValue(FRun.EntryDate));
    ProposeNewPatientDoses();
    // The header's phones become the first line of the special instructions.
    FUp->SetSpecialInstructions(Trimmed(FDem->HomePhone()) + QStringLiteral(";  ") +
                                Trimmed(FDem->WorkPhone()));
    // The text above is set by code rather than typed, so the run is told of the change here.
    FRun.SpecialInstructionsChanged = true;
    FDem->ShowNewPatientInstructions(NewPatientInstructions().join(u'\n'));
}

// One tablet a day at the clinic's default strength until the clinician decides.
void TfrmTavrel::ProposeNewPatientDoses() {
    TDayTexts tablets;
    tablets.fill(QStringLiteral("1"));
    FInfo->SetTablets({tablets, SumDays(tablets)});
    ShowPillStrength(static_cast<float>(FSite.DefaultPillStrength));
    // The milligrams are worked out from the strength held in FRun, not from the site default
    // directly, so this has to follow the call that shows the strength.
    FInfo->SetMilligrams(MilligramsFromTablets(tablets, FRun.PillStrength));
    FInfo->SetDosingCaption(QString::fromUtf16(kSuggestedDosingCaption));
}
