// The note editor of the Exit page: the generated start and clinic notes, the three ways of
// opening the editor, closing it, and the regeneration of an untouched note.
#include "app/TfrmTavrel.h"

#include "app/StartupHooks.h"
#include "app/pages/DemographicsPage.h"
#include "app/pages/HeaderPanel.h"
#include "app/pages/NoteEditorGroup.h"
#include "app/pages/PreferencesPage.h"
#include "base/Clock.h"
#include "base/DateTexts.h"
#include "base/MessageBox.h"

#include <QDateTime>

namespace {

const QString kIncompleteEncounterCaption = QStringLiteral("Incomplete Encounter Information");

// The hook is optional; when none is set, no screen reader is assumed.
bool ScreenReaderRunning() {
    return StartupHooks().ScreenReaderActive && StartupHooks().ScreenReaderActive();
}

} // namespace

void TfrmTavrel::WireNoteEditor() {
    connect(FExit, &TExitPage::NoteButtonClicked, this, [this](TNoteButton button) {
        switch (button) {
        case TNoteButton::Intake:
            btnIntakeNoteClick();
            break;
        case TNoteButton::Interim:
            btnInterimNoteClick();
            break;
        case TNoteButton::Discharge:
            btnDCstartClick();
            break;
        }
    });
    TNoteEditorGroup* editor = FExit->NoteEditor();
    // The letters offer their "Include in Note?" only while the editor is empty.
    NoteEditorEmpty = [editor] { return editor->NoteText().isEmpty(); };
    connect(editor, &TNoteEditorGroup::SubmitRequested, this, &TfrmTavrel::SubmitNote);
    // ReturnFocus still holds the button that opened the editor. Passing it again switches the
    // same panels back, and the focus returns to where the user started.
    connect(editor, &TNoteEditorGroup::Closed, this, [this] {
        ToggleExitVisible(ReturnFocus);
        FExit->FocusNoteButton(ReturnFocus);
    });
}

// Gathers everything the note builders need afresh on each call, which is what lets tsExitShow
// rebuild a note with values changed on other pages.
note::TNoteInput TfrmTavrel::NoteInput() const {
    note::TNoteInput input;
    input.ClinicName = FSite.ClinicName;
    input.ClinicChanged = FRun.ClinicChanged;
    input.AutoPrimaryIndication = FSite.AutoPrimaryIndicationText;
    input.AutoSecondaryIndication = FSite.AutoSecondaryIndicationText;
    input.Indication = FHeader->IndicationText();
    input.IndicationCode = FExit->DiagnosisCode();
    input.ICD10 = FICD10Active;
    input.Goal = FHeader->Goal();
    input.StartDate = DisplayServerDate(FUp->StartDate());
    input.IncludeRisks = FUp->RisksInNote();
    input.Risks = note::NoteLines(FUp->Risks());
    input.CurrentInr = FHeader->LastInrValue();
    input.LastHct = FDem->HctValue();
    input.LastHctDate = DisplayServerDate(FDem->HctDate());
    input.LastHctIsHgb = FRun.LastHctIsHgb;
    input.IncludeInstructions = FExit->InstructionsInNote();
    // This is the text of the last letter run through PrintLetter, if there was one.
    input.PatientInstructions = FRun.PatientInstructions;
    input.Dose.Recorded = FInfo->RecordTotalWeeklyDose();
    input.Dose.PillStrengthText = FInfo->PillStrengthText();
    input.Dose.Tablets = FInfo->Tablets();
    input.Dose.Milligrams = FInfo->Milligrams();
    input.Dose.TotalTablets = FInfo->TotalTablets();
    input.Dose.TotalMilligrams = FInfo->TotalMilligrams();
    input.Complications = FInfo->ComplicationsText();
    return input;
}

// The lines are appended, so text already in the editor stays; tsExitShow clears it before
// rebuilding.
void TfrmTavrel::BuildStartNote() {
    TNoteEditorGroup* editor = FExit->NoteEditor();
    editor->AppendNoteLines(note::BuildStartNote(NoteInput()));
    // The title also records which kind of note was generated: tsExitShow compares it to choose
    // the builder.
    FRun.NoteTitle = FSite.StartNoteTitle;
    editor->SetNoteLabel(note::kStartNoteLabel);
    // Read back from the editor rather than taken from the generated lines, so that the later
    // comparison is between two texts in the editor's own form. One typed character makes them
    // differ, and the note is then no longer regenerated.
    GeneratedNoteText = editor->NoteText();
}

void TfrmTavrel::BuildClinicNote() {
    TNoteEditorGroup* editor = FExit->NoteEditor();
    editor->AppendNoteLines(note::BuildClinicNote(NoteInput()));
    FRun.NoteTitle = FSite.ClinicNoteTitle;
    editor->SetNoteLabel(note::kClinicNoteLabel);
    GeneratedNoteText = editor->NoteText();
}

// Both the diagnosis code and the indication text must be present. If either is empty the user is
// warned and taken to the header's indication field.
bool TfrmTavrel::CheckNoteIndication() {
    if (!FExit->DiagnosisCode().isEmpty() && !FHeader->IndicationText().isEmpty())
        return true;
    ShowMessageBox(QStringLiteral("Please choose a valid ") + note::CodeSystemName(FICD10Active) +
                       QStringLiteral(" indication before proceeding"),
                   kIncompleteEncounterCaption, kMbWarning);
    FHeader->FocusIndication();
    return false;
}

void TfrmTavrel::OpenNote(TNoteButton button) {
    // A visit filed without encounter data has the code "0"; no code at all means the visit
    // kind is still to be chosen.
    if (FRun.VisitTypeCode.isEmpty()) {
        ShowMessageBox(QStringLiteral("Please complete VQE Data before entering note."),
                       kIncompleteEncounterCaption, kMbWarning);
        return;
    }
    // Intake gives the start note; any other button passed here gives the interim note. Discharge
    // does not come this way, as btnDCstartClick opens its own form.
    const bool start = button == TNoteButton::Intake;
    ReturnFocus = button;
    TNoteEditorGroup* editor = FExit->NoteEditor();
    editor->SetScreenReaderActive(ScreenReaderRunning());
    editor->OpenNote(start ? QStringLiteral("Anticoagulation Clinic Start Note")
                           : QStringLiteral("Interim Progress Note"));
    if (start)
        BuildStartNote();
    else
        BuildClinicNote();
    ToggleExitVisible(button);
    // The start note of a patient already on file puts the cursor at the signature; every other
    // case starts in the note text.
    if (start && !FRun.NewPatient)
        editor->FocusSignature();
    else
        editor->FocusNote();
}

void TfrmTavrel::btnIntakeNoteClick() {
    if (!CheckNoteIndication())
        return;
    // The code must be set before OpenNote, which refuses to open while it is empty.
    SetVisitTypeCode();
    OpenNote(TNoteButton::Intake);
}

void TfrmTavrel::btnInterimNoteClick() {
    // Unlike the intake button, this sets the visit type code before the indication check, so the
    // code is updated even when the check stops the note.
    SetVisitTypeCode();
    if (!CheckNoteIndication())
        return;
    OpenNote(TNoteButton::Interim);
}

void TfrmTavrel::btnDCstartClick() {
    if (!CheckNoteIndication())
        return;
    // OpenNote is bypassed here, so the return button, the screen reader state and the title have
    // to be set in this method.
    ReturnFocus = TNoteButton::Discharge;
    TNoteEditorGroup* editor = FExit->NoteEditor();
    editor->SetScreenReaderActive(ScreenReaderRunning());
    FRun.NoteTitle = FSite.DischargeNoteTitle;
    ToggleExitVisible(TNoteButton::Discharge);
    editor->OpenDischarge(FSite.ClinicName, Now());
}

void TfrmTavrel::ToggleExitVisible(TNoteButton button) {
    // Intake and interim pass true, discharge false. The same call serves for opening and closing,
    // so both must be given the same button.
    FExit->ToggleNotePanels(button != TNoteButton::Discharge);
}

void TfrmTavrel::tsExitShow() {
    // Once the note has an id, nothing is regenerated or opened on arrival.
    if (!FRun.NoteId.isEmpty())
        return;
    TNoteEditorGroup* editor = FExit->NoteEditor();
    // Untouched means that a note is shown and its text still equals what was last generated; only
    // then may it be replaced.
    const bool untouched = editor->NoteShown() && editor->NoteText() == GeneratedNoteText;
    if (FRun.NewPatient) {
        SetVisitTypeCode();
        // A new patient's start note waits until there is a diagnosis code and a visit type other
        // than "0".
        if (FExit->DiagnosisCode().isEmpty() || FRun.VisitTypeCode.isEmpty() || FRun.VisitTypeCode == u"0")
            return;
        if (editor->NoteShown()) {
            if (untouched) {
                editor->ClearNote();
                BuildStartNote();
            }
        } else if (!editor->isVisibleTo(FExit) && FExit->NoteButtonEnabled(TNoteButton::Intake)) {
            // A submitted note's run has its buttons off: nothing opens by itself then.
            btnIntakeNoteClick();
        }
        return;
    }
    if (!untouched)
        return;
    // Cleared first, because the builders append; without this the old and new text would both
    // stand in the note.
    editor->ClearNote();
    if (FRun.NoteTitle == FSite.ClinicNoteTitle)
        BuildClinicNote();
    else if (FRun.NoteTitle == FSite.StartNoteTitle)
        BuildStartNote();
}

void TfrmTavrel::CloseNoteEditorAfterSubmission() {
    FExit->NoteEditor()->hide();
    // With the buttons off, tsExitShow does not open the intake note again for a new patient. They
    // can no longer take the focus either, so it goes to completing the visit.
    FExit->DisableNoteButtons();
    ToggleExitVisible(ReturnFocus);
    FExit->FocusCompleteVisit();
}
