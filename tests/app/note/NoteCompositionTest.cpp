// The generated notes line by line: a whole clinic note and a whole start note for
// representative visits, then each block by a table of cases (the three indication forms,
// the clinic sentence, the laboratory lines, the dose table's columns, the complications
// with a comment cut at its colon), and the discharge texts of the four reasons.
#include "app/logic/note/NoteComposition.h"
#include "app/logic/note/DischargeNote.h"

#include <gtest/gtest.h>

namespace {

using namespace note;

// Gives the seven days the same text; a test that needs one different day overwrites that entry
// afterwards.
TDayTexts Days(const QString& text) {
    TDayTexts days;
    days.fill(text);
    return days;
}

// A visit of an enrolled patient: no automatic indications, two risk lines, the letter's
// instructions in the note, one 5 mg tablet a day, a major and a minor bleed and a comment.
TNoteInput RepresentativeVisit() {
    TNoteInput input;
    // The name lacks the word "clinic", so the first sentence of the note has to add it.
    input.ClinicName = QStringLiteral("Main Street Anticoagulation");
    input.Indication = QStringLiteral("ATRIAL FIBRILLATION");
    input.IndicationCode = QStringLiteral("I48.91");
    // Selects the label in front of the code: ICD-10-CM when true, ICD-9-CM when false. The code
    // text itself is printed as given.
    input.ICD10 = true;
    input.Goal = QStringLiteral("2.0 - 3.0");
    input.StartDate = QStringLiteral("03/14/2019");
    // IncludeRisks is not set here, yet the clinic note lists these two, so the flag is on by
    // default.
    input.Risks = {QStringLiteral("Fall risk"), QStringLiteral("On aspirin")};
    input.CurrentInr = QStringLiteral("2.4");
    input.LastHct = QStringLiteral("41.2");
    input.LastHctDate = QStringLiteral("11/30/2026");
    input.IncludeInstructions = true;
    // One entry with a line break inside; it must come out as two lines of the note.
    input.PatientInstructions = {
        QStringLiteral("Please do not make any changes.\r\nCall us with questions.")};
    // The dose consists of ready texts. The totals are passed in as well and must agree with the
    // days by hand: 7 * 1 tablet is 7, 7 * 5 mg is 35.
    input.Dose.Recorded = true;
    input.Dose.PillStrengthText = QStringLiteral("5");
    input.Dose.Tablets = Days(QStringLiteral("1"));
    input.Dose.Milligrams = Days(QStringLiteral("5"));
    input.Dose.TotalTablets = QStringLiteral("7");
    input.Dose.TotalMilligrams = QStringLiteral("35");
    // Each entry ends with a caret. "MB:" marks a major bleed, "C:" a comment, and an entry
    // without a prefix is printed as it stands. The comment is cut at the colon after "Nosebleed",
    // so "20 minutes" does not reach the note.
    input.Complications = QStringLiteral("MB:Hospitalization^Minor Bleed^C:Nosebleed: 20 minutes^");
    return input;
}

void ExpectLines(const QStringList& actual, const QStringList& expected) {
    for (qsizetype i = 0; i < std::max(actual.size(), expected.size()); ++i)
        EXPECT_EQ(actual.value(i, QStringLiteral("<none>")), expected.value(i, QStringLiteral("<none>")))
            << "line " << i + 1;
}

// Two kinds of separator appear and are compared exactly: an empty line after the first sentence
// and the indication and risk blocks, and a line of one space around the later blocks. Swapping
// one for the other looks the same on screen but fails here.
TEST(NoteComposition, ClinicNoteOfARepresentativeVisitLineByLine) {
    ExpectLines(
        BuildClinicNote(RepresentativeVisit()),
        {
            QStringLiteral("Patient continues to be followed in the Main Street Anticoagulation Clinic."),
            QString(),
            QStringLiteral("Primary Indication: ATRIAL FIBRILLATION (ICD-10-CM I48.91)"),
            QString(),
            QStringLiteral(" Secondary Indication(s)/Risks:"),
            QStringLiteral("  Fall risk"),
            QStringLiteral("  On aspirin"),
            QString(),
            QStringLiteral("Patient was started on Warfarin (Coumadin): 03/14/2019."),
            QStringLiteral("  INR Target Range: 2.0 - 3.0"),
            QStringLiteral("       Current INR: 2.4"),
            QStringLiteral("          Last HCT: 41.2 on 11/30/2026"),
            QStringLiteral(" "),
            QStringLiteral("Patient Instructions (from Letter):"),
            QStringLiteral("Please do not make any changes."),
            QStringLiteral("Call us with questions."),
            QStringLiteral(" "),
            QStringLiteral(" Total Weekly Dose: 35 mg."),
            QStringLiteral(" "),
            QStringLiteral("Current Dosing is (using a 5 mg tablet):"),
            QStringLiteral("      Sun   Mon   Tue   Wed   Thu   Fri   Sat      Tot"),
            QStringLiteral("tab     1     1     1     1     1     1     1        7"),
            QStringLiteral("mgs     5     5     5     5     5     5     5       35"),
            QStringLiteral(" "),
            QStringLiteral("Complication(s):"),
            QStringLiteral("  Major Bleed(s):"),
            QStringLiteral("    Hospitalization"),
            QStringLiteral("  Minor Bleed"),
            QStringLiteral("  Comments:"),
            QStringLiteral("    Nosebleed"),
            QStringLiteral(" "),
            QStringLiteral("To see the anticoagulation flow sheet for this patient, go to the Reports"),
            QStringLiteral("Tab. Click on Tavrel."),
        });
}

// Starts from the same visit and switches its optional parts off one by one. The start date is
// still set, but the start note has no line for it; the clinic name already contains "clinic", so
// its first sentence gets no ending.
TEST(NoteComposition, StartNoteWithBothAutomaticIndicationsAndAHemoglobin) {
    TNoteInput input = RepresentativeVisit();
    input.ClinicName = QStringLiteral("Riverside clinic");
    input.AutoPrimaryIndication = QStringLiteral("LONG TERM ANTICOAGULANT USE");
    input.AutoSecondaryIndication = QStringLiteral("ENCOUNTER FOR MONITORING");
    input.ICD10 = false;
    input.IndicationCode = QStringLiteral("427.31");
    input.IncludeRisks = false;
    // Changes only the label, from "Last HCT" to "Last Hgb"; the value is still taken from
    // LastHct.
    input.LastHctIsHgb = true;
    input.LastHct = QStringLiteral("13.1");
    // Without a date the line stops after the value, with no dangling " on ".
    input.LastHctDate.clear();
    input.IncludeInstructions = false;
    // The dose texts of the visit are still filled in. The flag alone removes the block.
    input.Dose.Recorded = false;
    input.Complications.clear();
    ExpectLines(
        BuildStartNote(input),
        {
            QStringLiteral("Patient is currently enrolled in the Riverside clinic"),
            QString(),
            QStringLiteral("Primary Indication: LONG TERM ANTICOAGULANT USE"),
            QString(),
            QStringLiteral("  Add'l Indication: ENCOUNTER FOR MONITORING"),
            QStringLiteral("                    ATRIAL FIBRILLATION (ICD-9-CM 427.31)"),
            QString(),
            QStringLiteral(" "),
            QStringLiteral("  INR Target Range: 2.0 - 3.0"),
            QStringLiteral("       Current INR: 2.4"),
            QStringLiteral("          Last Hgb: 13.1"),
            QStringLiteral(" "),
            QStringLiteral("To see the anticoagulation flow sheet for this patient, go to the Reports"),
            QStringLiteral("Tab. Click on Tavrel."),
        });
}

TEST(NoteComposition, IndicationBlockForEachAutomaticIndicationCombination) {
    // The coded indication moves according to the automatic ones. With none it is the primary
    // indication, with a primary one it becomes the additional indication, and with both it goes
    // to a third line below the secondary one.
    struct TCase {
        QString Primary, Secondary;
        QStringList Lines;
    };
    // The part common to the four cases: the indication with its code label and code in brackets.
    // In the case with both automatic indications, 20 spaces put it under the text after "  Add'l
    // Indication: ", which is 2 + 5 + 1 + 11 + 1 = 20 characters long.
    const QString coded = QStringLiteral("DVT (ICD-10-CM I82.4)");
    const TCase cases[] = {
        {{}, {}, {QStringLiteral("Primary Indication: ") + coded, QString()}},
        // A secondary automatic indication alone counts for nothing.
        {{}, QStringLiteral("SEC"), {QStringLiteral("Primary Indication: ") + coded, QString()}},
        {QStringLiteral("PRIM"),
         QStringLiteral("SEC"),
         {QStringLiteral("Primary Indication: PRIM"), QString(), QStringLiteral("  Add'l Indication: SEC"),
          QString(20, u' ') + coded, QString()}},
        {QStringLiteral("PRIM"),
         {},
         {QStringLiteral("Primary Indication: PRIM"), QString(),
          QStringLiteral("  Add'l Indication: ") + coded, QString()}},
    };
    for (const TCase& c : cases) {
        TNoteInput input;
        input.AutoPrimaryIndication = c.Primary;
        input.AutoSecondaryIndication = c.Secondary;
        input.Indication = QStringLiteral("DVT");
        input.IndicationCode = QStringLiteral("I82.4");
        input.ICD10 = true;
        EXPECT_EQ(IndicationBlock(input), c.Lines)
            << c.Primary.toStdString() << "/" << c.Secondary.toStdString();
    }
}

TEST(NoteComposition, ClinicSentenceEndsWithClinicOnlyWhenTheNameLacksIt) {
    // The search ignores case and also finds the word inside a longer one, so "Polyclinical Unit"
    // gets no ending. When the name has it, the full stop is left out along with the word, which
    // is why such a sentence ends without one.
    EXPECT_EQ(ClinicSentenceEnding(QStringLiteral("Main Street Anticoagulation")),
              QStringLiteral(" Clinic."));
    EXPECT_EQ(ClinicSentenceEnding(QStringLiteral("CLINIC ONE")), QString());
    EXPECT_EQ(ClinicSentenceEnding(QStringLiteral("Coumadin cLiNiC")), QString());
    EXPECT_EQ(ClinicSentenceEnding(QStringLiteral("Polyclinical Unit")), QString());

    // A changed clinic alters the opening words from "continues to be followed" to "will now be
    // followed"; the ending follows the same rule as before.
    TNoteInput moved;
    moved.ClinicName = QStringLiteral("North Clinic");
    moved.ClinicChanged = true;
    EXPECT_EQ(BuildClinicNote(moved).first(),
              QStringLiteral("Patient will now be followed in the North Clinic"));
}

TEST(NoteComposition, LaboratoryLinesWithAndWithoutALastHct) {
    // The three lines are there even when the values are empty: the labels stay, ending in their
    // space. Index 2 below is therefore the last-HCT line in each step.
    TNoteInput input;
    input.Goal = QStringLiteral("2.5 - 3.5");
    EXPECT_EQ(LaboratoryLines(input),
              (QStringList{QStringLiteral("  INR Target Range: 2.5 - 3.5"),
                           QStringLiteral("       Current INR: "), QStringLiteral("          Last HCT: ")}));
    input.LastHct = QStringLiteral("38");
    EXPECT_EQ(LaboratoryLines(input).at(2), QStringLiteral("          Last HCT: 38"));
    // Value, date and label are independent inputs. The input is carried from step to step, so the
    // date set here is still present when the value is cleared below.
    input.LastHctDate = QStringLiteral("10/01/2026");
    input.LastHctIsHgb = true;
    EXPECT_EQ(LaboratoryLines(input).at(2), QStringLiteral("          Last Hgb: 38 on 10/01/2026"));
    // A date without a value says nothing of the date either.
    input.LastHct.clear();
    EXPECT_EQ(LaboratoryLines(input).at(2), QStringLiteral("          Last Hgb: "));
}

TEST(NoteComposition, RisksAndInstructionsOnlyWhenAskedFor) {
    TNoteInput input = RepresentativeVisit();
    input.IncludeRisks = false;
    EXPECT_TRUE(RisksBlock(input).isEmpty());
    input.IncludeRisks = true;
    // The flag is on but there are no risks: the heading stands alone. The instructions behave
    // differently, as an empty list there gives no block at all, even when asked for.
    input.Risks.clear();
    EXPECT_EQ(RisksBlock(input), QStringList{QStringLiteral(" Secondary Indication(s)/Risks:")});

    input.IncludeInstructions = false;
    EXPECT_TRUE(InstructionsBlock(input).isEmpty());
    input.IncludeInstructions = true;
    input.PatientInstructions.clear();
    EXPECT_TRUE(InstructionsBlock(input).isEmpty());
    // An entry ending in a line break is followed by an empty line, then the space line.
    input.PatientInstructions = {QStringLiteral("Hold tonight.\r\n")};
    EXPECT_EQ(InstructionsBlock(input),
              (QStringList{QStringLiteral("Patient Instructions (from Letter):"),
                           QStringLiteral("Hold tonight."), QString(), QStringLiteral(" ")}));
}

TEST(NoteComposition, DoseTableColumnsLineUpUnderTheHeader) {
    // A day value is set right-aligned in six characters after the three-letter row label, and the
    // total in six more after three extra spaces. A row is then 3 + 7 * 6 + 9 = 54 characters, the
    // length of the header.
    TWeeklyDose dose;
    dose.Recorded = true;
    dose.PillStrengthText = QStringLiteral("2.5");
    dose.Tablets = {QStringLiteral("1.5"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"),
                    QStringLiteral("1"),   QStringLiteral("1"), QStringLiteral("0")};
    dose.Milligrams = {QStringLiteral("3.75"), QStringLiteral("2.5"), QStringLiteral("2.5"),
                       QStringLiteral("2.5"),  QStringLiteral("2.5"), QStringLiteral("2.5"),
                       QStringLiteral("0")};
    // The totals agree with the days: 1.5 + 5 * 1 + 0 is 6.5 tablets, and 3.75 + 5 * 2.5 + 0 is
    // 16.25 mg.
    dose.TotalTablets = QStringLiteral("6.5");
    dose.TotalMilligrams = QStringLiteral("16.25");
    const QStringList block = WeeklyDoseBlock(dose);
    // ASSERT, because the lines are read by index. The seven are the weekly total, a space line,
    // the tablet strength, the header, the two rows and a closing space line.
    ASSERT_EQ(block.size(), 7);
    EXPECT_EQ(block[0], QStringLiteral(" Total Weekly Dose: 16.25 mg."));
    EXPECT_EQ(block[2], QStringLiteral("Current Dosing is (using a 2.5 mg tablet):"));
    const QString header = block[3];
    const QString tablets = block[4];
    const QString milligrams = block[5];
    EXPECT_EQ(tablets.size(), header.size());
    EXPECT_EQ(milligrams.size(), header.size());
    // Each value ends under the last letter of its day name and of "Tot".
    for (const char* column : {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Tot"}) {
        // The names are three letters long, so index + 2 is the last one. "Sun" starts at 6 and
        // ends at 8, where the first six-character cell after the label ends too.
        const qsizetype last = header.indexOf(QLatin1String(column)) + 2;
        for (const QString& row : {tablets, milligrams}) {
            EXPECT_NE(row[last], u' ') << column;
            // The character after the column must be a space or the end of the row, so a value
            // that ran too far right would be caught as well as one that stopped short.
            EXPECT_TRUE(last + 1 == row.size() || row[last + 1] == u' ') << column;
        }
    }
    EXPECT_EQ(milligrams, QStringLiteral("mgs  3.75   2.5   2.5   2.5   2.5   2.5     0    16.25"));
    EXPECT_EQ(block[1], QStringLiteral(" "));
    EXPECT_EQ(block[6], QStringLiteral(" "));

    // The texts are all still set, so the empty result comes from the flag alone.
    dose.Recorded = false;
    EXPECT_TRUE(WeeklyDoseBlock(dose).isEmpty());
}

TEST(NoteComposition, ATabletTextLongerThanSixCharactersPushesTheColumnsRight) {
    // "1.33333" has seven characters for a cell of six. It is not cut: it touches the "tab" label
    // and moves the rest of the row one place right. The total "7.33333" overflows by one as well,
    // so the row is 56 characters against the header's 54.
    TWeeklyDose dose;
    dose.Recorded = true;
    dose.Tablets = Days(QStringLiteral("1"));
    dose.Tablets[0] = QStringLiteral("1.33333");
    dose.Milligrams = Days(QStringLiteral("5"));
    dose.TotalTablets = QStringLiteral("7.33333");
    dose.TotalMilligrams = QStringLiteral("35");
    EXPECT_EQ(WeeklyDoseBlock(dose)[4],
              QStringLiteral("tab1.33333     1     1     1     1     1     1   7.33333"));
}

TEST(NoteComposition, ComplicationsBlockCutsCommentsAtTheirColon) {
    // Consecutive major bleeds share one heading, and so do consecutive comments; their entries
    // are indented by four spaces, plain entries by two. The closing space line comes only with a
    // block, so an empty text gives no lines at all.
    struct TCase {
        QString Text;
        QStringList Lines;
    };
    const TCase cases[] = {
        {{}, {}},
        {QStringLiteral("Minor Bleed^Thrombotic event^"),
         {QStringLiteral("Complication(s):"), QStringLiteral("  Minor Bleed"),
          QStringLiteral("  Thrombotic event"), QStringLiteral(" ")}},
        {QStringLiteral("MB:Death^MB:Transfusion^C:Seen in ER: stable^C:No change^"),
         {QStringLiteral("Complication(s):"), QStringLiteral("  Major Bleed(s):"),
          QStringLiteral("    Death"), QStringLiteral("    Transfusion"), QStringLiteral("  Comments:"),
          QStringLiteral("    Seen in ER"), QStringLiteral("    No change"), QStringLiteral(" ")}},
        // Text after the last caret is no entry.
        {QStringLiteral("Minor Bleed^half"),
         {QStringLiteral("Complication(s):"), QStringLiteral("  Minor Bleed"), QStringLiteral(" ")}},
    };
    // For "C:Seen in ER: stable" the colon of the prefix is not the one that cuts: the prefix goes
    // first, then the text ends before the next colon, leaving "Seen in ER". "C:No change" has no
    // further colon and stays whole.
    for (const TCase& c : cases)
        EXPECT_EQ(ComplicationsBlock(c.Text), c.Lines) << c.Text.toStdString();
}

TEST(NoteComposition, ItemsAndEditorText) {
    QStringList lines;
    // Both "\r\n" and "\n" separate lines, and breaks at either end count. "\r\nA\r\n" gives an
    // empty line, "A" and another empty line, and the next item starts after that.
    AppendItem(lines, QStringLiteral("\r\nA\r\n"));
    AppendItem(lines, QStringLiteral("B\nC"));
    EXPECT_EQ(lines, (QStringList{QString(), QStringLiteral("A"), QString(), QStringLiteral("B"),
                                  QStringLiteral("C")}));
    // Going to editor text and back must keep empty lines and lines of one space apart, since the
    // note uses both as separators.
    const QStringList kept{QStringLiteral("x"), QString(), QStringLiteral(" "), QStringLiteral("y")};
    EXPECT_EQ(NoteLines(NoteText(kept)), kept);
    // An empty text means no lines, not one empty line.
    EXPECT_TRUE(NoteLines(QString()).isEmpty());
}

TEST(DischargeNote, TextOrWarningOfEachReason) {
    // The same input is carried through the reasons, so fields set for one remain filled for the
    // next. DischargeStart answers with a text, a warning or both, and a text must be present
    // before it is dereferenced.
    TDischargeInput input;
    input.ClinicName = QStringLiteral("Main Street");
    input.DischargeDate = QStringLiteral("12/21/2026");

    TDischargeStart none = DischargeStart(input);
    EXPECT_FALSE(none.Text);
    ASSERT_TRUE(none.Warning);
    EXPECT_EQ(none.Warning->Caption, QStringLiteral("Information Required"));
    EXPECT_EQ(none.Warning->Text, QStringLiteral("Must check one of the options."));

    input.Reason = TDischargeReason::Moved;
    // Spaces count as no destination, so there is a warning and no text to start from.
    input.Destination = QStringLiteral("  ");
    TDischargeStart moved = DischargeStart(input);
    EXPECT_FALSE(moved.Text);
    EXPECT_EQ(moved.Warning->Caption, QStringLiteral("Destination Needed"));
    input.Destination = QStringLiteral("Dayton VA");
    moved = DischargeStart(input);
    EXPECT_EQ(*moved.Text, QStringLiteral("Patient has moved from the Main Street service area and will be "
                                          "transferring anticoagulation management to Dayton VA"));
    EXPECT_FALSE(moved.Warning);

    input.Reason = TDischargeReason::Violated;
    EXPECT_EQ(
        *DischargeStart(input).Text,
        QStringLiteral("Patient has not maintained conditions of Anticoagulation Treatment Agreement.  "
                       "He/she has been notified that they have been discharged from this clinic, and will "
                       "no longer receive warfarin from this facility."));

    // This reason needs the name and the reason lines. Here only the name is given, so the result
    // is the warning alone.
    input.Reason = TDischargeReason::DischargedBy;
    input.DischargedBy = QStringLiteral("Dr. Smith");
    TDischargeStart by = DischargeStart(input);
    EXPECT_FALSE(by.Text);
    EXPECT_EQ(by.Warning->Caption, QStringLiteral("Required Information Needed"));
    EXPECT_EQ(by.Warning->Text, QStringLiteral("Please add required information"));
    // The tab after "Bleeding" comes out as eight spaces in the text.
    input.ReasonLines = {QStringLiteral("Bleeding\trisk"), QStringLiteral("Surgery planned")};
    by = DischargeStart(input);
    // The text is split with AppendItem to compare it by lines. The empty last entry shows that
    // the text ends in a line break after the last reason.
    QStringList lines;
    AppendItem(lines, *by.Text);
    EXPECT_EQ(
        lines,
        (QStringList{QStringLiteral("Anticoagulation discontinued on 12/21/2026 by Dr. Smith for the "
                                    "following reason: "),
                     QStringLiteral("Bleeding        risk"), QStringLiteral("Surgery planned"), QString()}));

    // The one reason here that gives a text and a warning together: the opening sentence is ready,
    // but the user still has to complete it.
    input.Reason = TDischargeReason::Other;
    const TDischargeStart other = DischargeStart(input);
    EXPECT_EQ(
        *other.Text,
        QStringLiteral("Patient discharged from Anticoagulation Clinic for the following reason(s): \r\n"));
    EXPECT_EQ(other.Warning->Caption, QStringLiteral("Discharge Reason Needed"));
}

TEST(DischargeNote, SignNoteEnabling) {
    EXPECT_FALSE(SignEnabledForDestination(QStringLiteral(" ")));
    EXPECT_TRUE(SignEnabledForDestination(QStringLiteral("X")));
    // Both fields are needed, and one that holds only spaces or line breaks counts as empty.
    EXPECT_FALSE(SignEnabledForDischargedBy(QStringLiteral("Dr. A"), QStringLiteral("\n ")));
    EXPECT_FALSE(SignEnabledForDischargedBy(QStringLiteral(" "), QStringLiteral("reason")));
    EXPECT_TRUE(SignEnabledForDischargedBy(QStringLiteral("Dr. A"), QStringLiteral("reason")));

    // The generated text ends in "\r\n", while the text as shown has "\n". The two must count as
    // equal, or the unchanged sentence would pass for a reason typed by the user.
    const QString generated =
        QStringLiteral("Patient discharged from Anticoagulation Clinic for the following reason(s): \r\n");
    const QString shown =
        QStringLiteral("Patient discharged from Anticoagulation Clinic for the following reason(s): \n");
    EXPECT_FALSE(SignEnabledForNoteText(true, shown, generated));
    EXPECT_FALSE(SignEnabledForNoteText(true, QStringLiteral("  "), generated));
    EXPECT_TRUE(SignEnabledForNoteText(true, shown + QStringLiteral("Moved abroad"), generated));
    // With false as the first argument the text is not examined, so signing is possible even when
    // it is empty.
    EXPECT_TRUE(SignEnabledForNoteText(false, QString(), generated));
}

} // namespace
