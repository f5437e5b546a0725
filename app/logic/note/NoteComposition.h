#pragma once
// The generated progress notes of a visit: the start note of a patient new to the clinic
// and the clinic note of every later visit. Each builder returns the note's lines as the
// editor shows them, one entry per line; an empty line ("") and a space line (" ") are kept
// apart, as the note is sent line by line.
//
//   TNoteInput input = ...; // read from the window when the note is built
//   memDCnote := NoteText(BuildClinicNote(input));
#include "app/logic/visit/DoseArithmetic.h"

#include <QString>
#include <QStringList>

namespace note {

// The weekly dosing grid as the note reads it.
struct TWeeklyDose {
    bool Recorded = false;    // "Record total weekly dose"
    QString PillStrengthText; // the pill strength list's text
    TDayTexts Tablets;        // Sunday first
    TDayTexts Milligrams;
    QString TotalTablets;
    QString TotalMilligrams;
};

// Everything a generated note reads, at the moment it is built.
struct TNoteInput {
    QString ClinicName;
    bool ClinicChanged = false; // the chosen clinic is not the one the patient came with
    // The clinic's automatic primary and secondary indications; empty when it uses none.
    QString AutoPrimaryIndication;
    QString AutoSecondaryIndication;
    QString Indication;     // the indication list's text
    QString IndicationCode; // the diagnosis code of the encounter data
    bool ICD10 = false;
    QString Goal;
    QString StartDate; // "Start Date:" of the preferences
    bool IncludeRisks = true;
    QStringList Risks; // the risks memo's lines
    QString CurrentInr;
    QString LastHct;
    QString LastHctDate;
    bool LastHctIsHgb = false;
    // A letter's "Include in Note?" is ticked.
    bool IncludeInstructions = false;
    QStringList PatientInstructions;
    TWeeklyDose Dose;
    // "MB:<caption>^Minor Bleed^Thrombotic event^C:<comment>^"; empty when none.
    QString Complications;
};

// One addition to the editor: its line breaks ("\r\n" or "\n") give further lines, and an
// addition that ends with a line break is followed by an empty line.
void AppendItem(QStringList& lines, const QString& item);

// "ICD-10-CM" or "ICD-9-CM".
QString CodeSystemName(bool icd10);

// The blocks, as lines.
QStringList IndicationBlock(const TNoteInput& input);
// Nothing when the clinic's name holds the word clinic (any case), else " Clinic.".
QString ClinicSentenceEnding(const QString& clinicName);
QStringList RisksBlock(const TNoteInput& input);
QStringList LaboratoryLines(const TNoteInput& input);
QStringList InstructionsBlock(const TNoteInput& input);
QStringList WeeklyDoseBlock(const TWeeklyDose& dose);
QStringList ComplicationsBlock(const QString& complications);
QStringList ClosingLines();

QStringList BuildStartNote(const TNoteInput& input);
QStringList BuildClinicNote(const TNoteInput& input);

// The editor's whole text for the lines (the lines joined by line feeds), and back.
QString NoteText(const QStringList& lines);
QStringList NoteLines(const QString& text);

// The editor labels of the two notes.
inline const QString kStartNoteLabel = QStringLiteral("Anticoagulation Start Note:");
inline const QString kClinicNoteLabel = QStringLiteral("Anticoagulation Clinic Note:");

} // namespace note
