// The patient letters of the Exit page: opening the two letter groups, and printing the
// completed-visit letter ("VComp" of CVisit.rav) and the missed-appointment letter
// ("rptNoShow" of MAppt.rav) through the report engine. The approved text becomes the visit's
// patient instructions.
#include "app/TfrmTavrel.h"

#include "app/logic/letters/LetterTemplateFolder.h"
#include "app/pages/CompletedVisitLetterGroup.h"
#include "app/pages/EnterInfoPage.h"
#include "app/pages/ExitPage.h"
#include "app/pages/HeaderPanel.h"
#include "app/pages/MissedAppointmentLetterGroup.h"
#include "app/pages/PageKit.h"
#include "base/Clock.h"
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
    // The && matters: CheckReport is asked only of a template that did open.
    return engine.Open() && engine.CheckReport(reportName);
}

} // namespace

void TfrmTavrel::WireLetters() {
    connect(FExit, &TExitPage::CompletedVisitClicked, this, &TfrmTavrel::btnCVClick);
    connect(FExit, &TExitPage::MissedAppointmentClicked, this, &TfrmTavrel::btnMAClick);
    TCompletedVisitLetterGroup* completed = FExit->CompletedVisitLetter();
    TMissedAppointmentLetterGroup* missed = FExit->MissedAppointmentLetter();
    // The text is made at each call, so a pill strength changed after wiring is picked up.
    // QString::number drops trailing zeros: 2.5 gives "2.5" and 5.0 gives "5".
    completed->PillStrengthText = [this] { return QString::number(double(FInfo->PillStrength())); };
    // The member is looked up when the group asks, not now, so WireLetters may run before
    // WireNoteEditor fills it. Until then the editor counts as empty.
    completed->NoteEditorEmpty = [this] { return NoteEditorEmpty ? NoteEditorEmpty() : true; };
    missed->NoteEditorEmpty = completed->NoteEditorEmpty;
    connect(completed, &TCompletedVisitLetterGroup::PrintRequested, this,
            &TfrmTavrel::PrintCompletedVisitLetter);
    connect(missed, &TMissedAppointmentLetterGroup::PrintRequested, this,
            &TfrmTavrel::PrintMissedAppointmentLetter);
}

// Both letter buttons pass through here before their group opens. When the date is refused, the
// focus goes to the next draw date and no group opens.
bool TfrmTavrel::CheckLetterReturnDate() {
    if (FLetters.CheckReturnDate(FExit->NextDrawDate(), Today()))
        return true;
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

// Collects the state at the moment of printing from the record, the header and the pages, so edits
// made while the letter group was open are included.
TLetterContext TfrmTavrel::LetterContext() const {
    TLetterContext context;
    context.Site = FSite;
    context.Addressee = FRun.LetterAddressee;
    context.AddressLines = FRun.LetterAddressLines;
    context.ProviderName = FRun.UserLetterName;
    context.LastInrValue = FHeader->LastInrValue();
    context.LastInrDate = FHeader->LastInrDate();
    const TDayTexts tablets = FInfo->Tablets();
    const TDayTexts milligrams = FInfo->Milligrams();
    // Both lists are appended in the same day order, so an index means the same day in
    // TabletsPerDay and MgPerDay.
    for (int day = 0; day < DaysInWeek; ++day) {
        context.TabletsPerDay << tablets[size_t(day)];
        context.MgPerDay << milligrams[size_t(day)];
    }
    context.Exit = FExit->LetterValues();
    context.Today = Today();
    return context;
}

void TfrmTavrel::PrintCompletedVisitLetter() {
    TCompletedVisitLetterGroup* group = FExit->CompletedVisitLetter();
    // If the template cannot be used, PrintLetter returns false and the group stays open with what
    // the user entered.
    if (PrintLetter(FLetters.CompletedVisit(LetterContext(), group->Values())))
        group->ClosePrinted();
}

void TfrmTavrel::PrintMissedAppointmentLetter() {
    TMissedAppointmentLetterGroup* group = FExit->MissedAppointmentLetter();
    if (PrintLetter(FLetters.MissedAppointment(LetterContext(), group->Values())))
        group->ClosePrinted();
}

// A template that cannot be used is told before anything of the visit changes.
bool TfrmTavrel::PrintLetter(const TLetterPrint& letter) {
    report::TReportEngine engine;
    if (!OpenTemplate(engine, FSite.LetterTemplateFolder, letter.TemplateFile, letter.ReportName))
        return false;
    // Only the missed-appointment letter sets this code; the completed-visit letter leaves it as
    // it stands.
    if (letter.MissedAppointment)
        FRun.VisitTimingCode = 3;
    // This replaces any earlier instructions and happens before the report runs, so the text is
    // kept whatever the print outcome. NoteInput later hands it to the generated notes.
    FRun.PatientInstructions = letter.PatientInstructions;
    SetParameters(engine, letter.Parameters);

    // The save path has to be in place before ExecuteReport, which runs the report to its outcome.
    engine.SetSaveAsPath(report::FreeLetterPath(report::SavedLetterFolder(), FRun.PatientName, FRun.PatientId,
                                                letter.Kind, Today()));
    report::TReportOutcome outcome = engine.ExecuteReport(letter.ReportName, this);
    // A copy is kept only if the letter was printed and the engine handed back its document.
    if (outcome.Printed && outcome.Document)
        report::KeepLetterCopy(*outcome.Document, FRun.PatientName, FRun.PatientId, letter.Kind, Today());
    engine.Close();
    // True means that the template was usable and the report ran, not that it was printed; the
    // callers close their letter group on it.
    return true;
}
