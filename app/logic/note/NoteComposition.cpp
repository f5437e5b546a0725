/*
 * Composes a visit note as a list of lines out of small blocks, each made from the input alone.
 * The two public builders write their own opening sentence and pass the lines that differ between
 * them to VisitBlocks, which puts the shared blocks in a fixed order. A block with nothing to say
 * returns an empty list and so leaves no gap. NoteText and NoteLines convert between that list and
 * the editor's single text. The layout relies on counted blanks, so it lines up only in a
 * fixed-width font.
 */
#include "app/logic/note/NoteComposition.h"

#include <QRegularExpression>

namespace note {

namespace {

const QString kSpaceLine = QStringLiteral(" ");

// Twenty blanks put the chosen indication under the text after "  Add'l Indication: ".
const QString kIndicationIndent(20, u' ');

// A dose table cell: the text right-aligned in six characters; a longer text pushes the
// columns after it to the right rather than lose a digit.
QString Cell(const QString& text) {
    // "7.5" becomes three blanks and "7.5"; rightJustified does not cut a longer text unless asked
    // to.
    return text.rightJustified(6, u' ');
}

// The widths must match the heading in WeeklyDoseBlock: a three-character caption, seven cells of
// six, three blanks and a last cell of six make 54 characters, the length of the heading line.
QString DoseRow(const QString& caption, const TDayTexts& days, const QString& total) {
    QString row = caption;
    for (const QString& day : days)
        row += Cell(day);
    return row + QStringLiteral("   ") + Cell(total);
}

void Append(QStringList& lines, const QStringList& block) {
    lines += block;
}

} // namespace

// Empty parts are kept by the split: "A\r\n\r\nB\r\n" gives "A", "", "B" and "". The blocks rely
// on this for their blank lines.
void AppendItem(QStringList& lines, const QString& item) {
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n"));
    lines += item.split(breaks);
}

QString CodeSystemName(bool icd10) {
    return icd10 ? QStringLiteral("ICD-10-CM") : QStringLiteral("ICD-9-CM");
}

// The chosen indication is the primary one only when the clinic has no automatic primary;
// otherwise it is listed as additional, below the automatic secondary if there is one. An
// automatic secondary without a primary is not printed. Each form ends with a line break, so the
// block closes with an empty line.
QStringList IndicationBlock(const TNoteInput& input) {
    const QString coded = input.Indication + QStringLiteral(" (") + CodeSystemName(input.ICD10) + u' ' +
                          input.IndicationCode + u')';
    QString item;
    if (input.AutoPrimaryIndication.isEmpty())
        item = QStringLiteral("Primary Indication: ") + coded + QStringLiteral("\r\n");
    else if (!input.AutoSecondaryIndication.isEmpty())
        item = QStringLiteral("Primary Indication: ") + input.AutoPrimaryIndication +
               QStringLiteral("\r\n\r\n  Add'l Indication: ") + input.AutoSecondaryIndication +
               QStringLiteral("\r\n") + kIndicationIndent + coded + QStringLiteral("\r\n");
    else
        item = QStringLiteral("Primary Indication: ") + input.AutoPrimaryIndication +
               QStringLiteral("\r\n\r\n  Add'l Indication: ") + coded + QStringLiteral("\r\n");
    QStringList lines;
    AppendItem(lines, item);
    return lines;
}

QString ClinicSentenceEnding(const QString& clinicName) {
    return clinicName.toUpper().contains(QStringLiteral("CLINIC")) ? QString() : QStringLiteral(" Clinic.");
}

QStringList RisksBlock(const TNoteInput& input) {
    if (!input.IncludeRisks)
        return {};
    // The heading is printed even when the list of risks is empty.
    QStringList lines{QStringLiteral(" Secondary Indication(s)/Risks:")};
    for (const QString& risk : input.Risks)
        lines += QStringLiteral("  ") + risk;
    return lines;
}

// Each label is padded to 20 characters so that the colons and the values line up; a new label
// must keep that width.
QStringList LaboratoryLines(const TNoteInput& input) {
    QString hct =
        input.LastHctIsHgb ? QStringLiteral("          Last Hgb: ") : QStringLiteral("          Last HCT: ");
    // Without a value the label still prints, alone, and the date is left out because it would
    // date nothing.
    if (!input.LastHct.isEmpty()) {
        hct += input.LastHct;
        if (!input.LastHctDate.isEmpty())
            hct += QStringLiteral(" on ") + input.LastHctDate;
    }
    return {QStringLiteral("  INR Target Range: ") + input.Goal,
            QStringLiteral("       Current INR: ") + input.CurrentInr, hct};
}

QStringList InstructionsBlock(const TNoteInput& input) {
    if (!input.IncludeInstructions || input.PatientInstructions.isEmpty())
        return {};
    QStringList lines{QStringLiteral("Patient Instructions (from Letter):")};
    // One entry may hold several lines, so it goes through AppendItem rather than being added as a
    // single line.
    for (const QString& entry : input.PatientInstructions)
        AppendItem(lines, entry);
    lines += kSpaceLine;
    return lines;
}

QStringList WeeklyDoseBlock(const TWeeklyDose& dose) {
    // An unrecorded dose drops the whole table, including its closing space line, so the blocks
    // around it stay evenly spaced.
    if (!dose.Recorded)
        return {};
    return {QStringLiteral(" Total Weekly Dose: ") + dose.TotalMilligrams + QStringLiteral(" mg."),
            kSpaceLine,
            QStringLiteral("Current Dosing is (using a ") + dose.PillStrengthText +
                QStringLiteral(" mg tablet):"),
            QStringLiteral("      Sun   Mon   Tue   Wed   Thu   Fri   Sat      Tot"),
            DoseRow(QStringLiteral("tab"), dose.Tablets, dose.TotalTablets),
            DoseRow(QStringLiteral("mgs"), dose.Milligrams, dose.TotalMilligrams),
            kSpaceLine};
}

// "MB:Death^Minor Bleed^C:fell^" gives the heading, "  Major Bleed(s):", "    Death", "  Minor
// Bleed", "  Comments:", "    fell" and a space line. The marks must stay the same as those
// written by visit::ComplicationsText.
QStringList ComplicationsBlock(const QString& complications) {
    if (complications.isEmpty())
        return {};
    // Only the entries closed by a caret count; text after the last caret is no entry.
    const QStringList entries = complications.split(u'^').mid(0, complications.count(u'^'));
    const QString majorMark = QStringLiteral("MB:");
    const QString commentMark = QStringLiteral("C:");
    QStringList lines{QStringLiteral("Complication(s):")};
    if (complications.contains(majorMark))
        lines += QStringLiteral("  Major Bleed(s):");
    for (const QString& entry : entries) {
        if (entry.contains(majorMark))
            lines += QStringLiteral("    ") + entry.section(u':', 1, 1);
        else if (!entry.contains(commentMark))
            lines += QStringLiteral("  ") + entry;
    }
    // A second pass over the same entries collects the comments under one heading after all the
    // complications, wherever they stood in the text.
    if (complications.contains(commentMark)) {
        lines += QStringLiteral("  Comments:");
        for (const QString& entry : entries)
            if (entry.contains(commentMark))
                lines += QStringLiteral("    ") + entry.section(u':', 1, 1);
    }
    lines += kSpaceLine;
    return lines;
}

QStringList ClosingLines() {
    return {QStringLiteral("To see the anticoagulation flow sheet for this patient, go to the Reports"),
            QStringLiteral("Tab. Click on Tavrel.")};
}

namespace {

// What both notes hold after their opening: the indication and the risks, the note's own lines
// before the laboratory lines, then the instructions, the weekly doses, the complications and the
// closing lines.
QStringList VisitBlocks(const TNoteInput& input, const QStringList& beforeLaboratory) {
    QStringList lines;
    Append(lines, IndicationBlock(input));
    Append(lines, RisksBlock(input));
    Append(lines, beforeLaboratory);
    Append(lines, LaboratoryLines(input));
    // Added here because the laboratory lines bring no separator. The three optional blocks that
    // follow end with their own, so leaving one out never doubles the gap.
    lines += kSpaceLine;
    Append(lines, InstructionsBlock(input));
    Append(lines, WeeklyDoseBlock(input.Dose));
    Append(lines, ComplicationsBlock(input.Complications));
    Append(lines, ClosingLines());
    return lines;
}

} // namespace

QStringList BuildStartNote(const TNoteInput& input) {
    QStringList lines{QStringLiteral("Patient is currently enrolled in the ") + input.ClinicName +
                      ClinicSentenceEnding(input.ClinicName)};
    lines += QString(); // the line break before the indication block
    // A space line is all that stands between the risks and the laboratory lines in this note.
    Append(lines, VisitBlocks(input, {kSpaceLine}));
    return lines;
}

QStringList BuildClinicNote(const TNoteInput& input) {
    // Appended one part at a time: GCC 12 takes the string-builder form of this line for a write
    // into the shared empty string and warns.
    QString opening = QStringLiteral("Patient ");
    // Both wordings must fit before " be followed in the ", giving "Patient will now be followed
    // in the" or "Patient continues to be followed in the".
    opening += input.ClinicChanged ? QStringLiteral("will now") : QStringLiteral("continues to");
    opening += QStringLiteral(" be followed in the ");
    opening += input.ClinicName;
    opening += ClinicSentenceEnding(input.ClinicName);
    QStringList lines{opening, QString()};
    // The start date sentence takes the place that the start note fills with a space line; the
    // empty entry before it sets it off from the risks.
    Append(lines,
           VisitBlocks(input, {QString(), QStringLiteral("Patient was started on Warfarin (Coumadin): ") +
                                              input.StartDate + u'.'}));
    return lines;
}

QString NoteText(const QStringList& lines) {
    return lines.join(u'\n');
}

QStringList NoteLines(const QString& text) {
    // Splitting an empty text would give one empty line instead of none. A list holding a single
    // empty line therefore comes back from NoteText and NoteLines as an empty list.
    if (text.isEmpty())
        return {};
    // "\r\n" has to come before "\r" in the pattern, or a Windows line break would count as two
    // breaks.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    return text.split(breaks);
}

} // namespace note
