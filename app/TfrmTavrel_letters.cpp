// The patient letters of the Exit page: opening the two letter groups, and printing the
// completed-visit letter ("VComp" of CVisit.rav) and the missed-appointment letter
// ("rptNoShow" of MAppt.rav) through the report engine. The approved text becomes the visit's
// patient instructions.
#include "app/TfrmTavrel.h"

#include "app/logic/letters/LetterLines.h"
#include "app/logic/letters/LetterParameters.h"
#include "app/logic/letters/LetterTemplateFolder.h"
#include "app/logic/letters/NextAppointmentText.h"
#include "app/pages/CompletedVisitLetterGroup.h"
#include "app/pages/EnterInfoPage.h"
#include "app/pages/ExitPage.h"
#include "app/pages/HeaderPanel.h"
#include "app/pages/MissedAppointmentLetterGroup.h"
#include "app/pages/PageKit.h"
#include "base/Clock.h"
#include "base/DateTexts.h"
#include "base/MessageBox.h"
#include "foundation/DataFolder.h"
#include "report/LetterCopies.h"
#include "report/ReportEngine.h"

namespace {

// The named parameters into the engine.
void SetParameters(report::TReportEngine& engine, const letters::TLetterParameters& parameters) {
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        engine.SetParameter(it.key(), it.value());
}

// The template opened with the report it must hold; false after the engine told the user why not.
bool OpenTemplate(report::TReportEngine& engine, const QString& clinicFolder, const QString& fileName,
                  const QString& reportName) {
    engine.ClearParameters();
    engine.SetProjectFile(letters::LetterTemplatePath(clinicFolder, TavrelDataFolder(u"letters"), fileName));
    return engine.Open() && engine.CheckReport(reportName);
}

} // namespace

void TfrmTavrel::WireLetters() {
    connect(FExit, &TExitPage::CompletedVisitClicked, this, &TfrmTavrel::btnCVClick);
    connect(FExit, &TExitPage::MissedAppointmentClicked, this, &TfrmTavrel::btnMAClick);
    TCompletedVisitLetterGroup* completed = FExit->CompletedVisitLetter();
    TMissedAppointmentLetterGroup* missed = FExit->MissedAppointmentLetter();
    completed->PillStrengthText = [this] { return QString::number(double(FInfo->PillStrength())); };
    completed->NoteEditorEmpty = [this] { return NoteEditorEmpty ? NoteEditorEmpty() : true; };
    missed->NoteEditorEmpty = completed->NoteEditorEmpty;
    connect(completed, &TCompletedVisitLetterGroup::PrintRequested, this,
            &TfrmTavrel::PrintCompletedVisitLetter);
    connect(missed, &TMissedAppointmentLetterGroup::PrintRequested, this,
            &TfrmTavrel::PrintMissedAppointmentLetter);
}

bool TfrmTavrel::CheckLetterReturnDate() {
    if (FExit->NextDrawDate() > Today())
        return true;
    ShowMessageBox(QStringLiteral("You must select a future Return Date to send a Letter."),
                   QStringLiteral("Invalid Return Date for Letter"), kMbWarning);
    FExit->FocusNextDraw();
    return false;
}

void TfrmTavrel::btnCVClick() {
    if (CheckLetterReturnDate())
        FExit->OpenCompletedVisitLetter();
}

void TfrmTavrel::btnMAClick() {
    if (CheckLetterReturnDate())
        FExit->OpenMissedAppointmentLetter(FRun.ScheduledDrawDate.date());
}

letters::TLetterCommon TfrmTavrel::LetterCommonValues() const {
    letters::TLetterCommon c;
    c.LetterHeading = FSite.LetterHeading;
    c.SiteAddress1 = FSite.SiteAddress1;
    c.SiteAddress2 = FSite.SiteAddress2;
    c.SiteAddress3 = FSite.SiteAddress3;
    c.ClinicFax = FSite.ClinicFax;
    c.LetterClinicName = FSite.LetterClinicName;
    c.ClinicPhone = FSite.ClinicPhone;
    c.TollFreePhone = FSite.TollFreePhone;
    c.LetterSigner = FSite.LetterSigner;
    c.LetterSignerTitle = FSite.LetterSignerTitle;
    c.Addressee = FRun.LetterAddressee;
    c.InrDateShown = DisplayServerDate(FHeader->LastInrDate()); // as the header shows it
    // The address as the contact box holds it, without its display padding.
    for (const QString& line : FRun.LetterAddressLines)
        c.AddressLines << line.trimmed();
    c.Today = Today();
    std::optional<QTime> time;
    if (FExit->DrawTimeShown())
        time = FExit->DrawTime();
    c.NextAppointment = letters::NextAppointmentText(FExit->NextDrawDate(), time, FSite.DrawTimeMode);
    return c;
}

void TfrmTavrel::PrintCompletedVisitLetter() {
    TCompletedVisitLetterGroup* group = FExit->CompletedVisitLetter();
    report::TReportEngine engine;
    // A template that cannot be used is told before anything of the visit changes.
    if (!OpenTemplate(engine, FSite.LetterTemplateFolder, QStringLiteral("CVisit.rav"),
                      QStringLiteral("VComp")))
        return;
    const QString text = group->LetterText();
    FRun.PatientInstructions = letters::PatientInstructions(text);

    letters::TCompletedVisitLetter v;
    v.AddText = letters::LetterAddText(text);
    v.InrSentence =
        letters::InrSentence(FHeader->LastInrValue(), app::ShortDateValue(FHeader->LastInrDate()));
    const TDayTexts tablets = FInfo->Tablets();
    const TDayTexts milligrams = FInfo->Milligrams();
    for (int day = 0; day < DaysInWeek; ++day) {
        v.TabletsPerDay << tablets[size_t(day)];
        v.MgPerDay << milligrams[size_t(day)];
    }
    v.ProviderName = FRun.UserLetterName;
    v.Closing = group->LetterClosing();
    v.DoseLine = letters::DoseLine(group->PillStrengthText());
    SetParameters(engine, letters::CompletedVisitParameters(LetterCommonValues(), v));

    engine.SetSaveAsPath(report::FreeLetterPath(report::SavedLetterFolder(), FRun.PatientName, FRun.PatientId,
                                                QStringLiteral("Completed Visit"), Today()));
    report::TReportOutcome outcome = engine.ExecuteReport(QStringLiteral("VComp"), this);
    if (outcome.Printed && outcome.Document)
        report::KeepLetterCopy(*outcome.Document, FRun.PatientName, FRun.PatientId,
                               QStringLiteral("Completed Visit"), Today());
    engine.Close();
    group->ClosePrinted();
}

void TfrmTavrel::PrintMissedAppointmentLetter() {
    TMissedAppointmentLetterGroup* group = FExit->MissedAppointmentLetter();
    report::TReportEngine engine;
    if (!OpenTemplate(engine, FSite.LetterTemplateFolder, QStringLiteral("MAppt.rav"),
                      QStringLiteral("rptNoShow")))
        return;
    // The visit is a missed appointment from now on, whatever follows.
    FRun.VisitTimingCode = 3;
    const QString addInfo = letters::MissedAppointmentInfo(group->InstructionLines());
    FRun.PatientInstructions = letters::PatientInstructions(group->InstructionText());
    SetParameters(engine,
                  letters::MissedAppointmentParameters(LetterCommonValues(), group->MissedDate(), addInfo));

    engine.SetSaveAsPath(report::FreeLetterPath(report::SavedLetterFolder(), FRun.PatientName, FRun.PatientId,
                                                QStringLiteral("Missed Appointment"), Today()));
    report::TReportOutcome outcome = engine.ExecuteReport(QStringLiteral("rptNoShow"), this);
    if (outcome.Printed && outcome.Document)
        report::KeepLetterCopy(*outcome.Document, FRun.PatientName, FRun.PatientId,
                               QStringLiteral("Missed Appointment"), Today());
    engine.Close();
    group->ClosePrinted();
}
