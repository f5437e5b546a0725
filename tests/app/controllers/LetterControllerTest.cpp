// The letters built from values alone: the return-date check, and what each letter prints and
// keeps for the visit, without the window or the report engine.
#include "app/controllers/TLetterController.h"
#include "app/logic/letters/NextAppointmentText.h"
#include "base/DateTexts.h"
#include "base/MessageBox.h"
#include "gui/GuiHarness.h"

#include <gtest/gtest.h>

namespace {

// Checks the letter controller as a function from values to values: a context and the letter's own
// values go in, and a TLetterPrint with template, report name, kind, instructions and named
// parameters comes out. Context builds the shared visit afresh for each test, so a test can change
// its copy without touching another. The return-date check is the exception, as it talks to the
// user through a message box, scripted here.
const QDate kToday(2026, 12, 7);

TLetterContext Context() {
    TLetterContext c;
    c.Site.LetterHeading = QStringLiteral("ANTICOAGULATION CLINIC");
    c.Site.LetterClinicName = QStringLiteral("Alpha Clinic");
    c.Site.ClinicPhone = QStringLiteral("555-0100");
    c.Site.DrawTimeMode = QStringLiteral("1");
    c.Addressee = QStringLiteral("Mr. Doe");
    // The padding and the empty middle lines matter: the first and fourth lines are expected
    // trimmed but in their old positions, so the town arrives as adr4 and does not move up to
    // adr2.
    c.AddressLines = {QStringLiteral("  12 MAIN ST   "), QString(), QString(),
                      QStringLiteral(" SPRINGFIELD, IL 62701 ")};
    c.ProviderName = QStringLiteral("Paula Provider");
    c.LastInrValue = QStringLiteral("2.4");
    c.LastInrDate = QStringLiteral("12/01/2026");
    // The week starts on Sunday: index 2 is Tuesday, where half of a 5 mg tablet gives the 2.5 mg
    // expected below as TUEM, while index 0 gives SUNM as 5.
    c.TabletsPerDay = {u"1"_qs, u"1"_qs, u"1/2"_qs, u"1"_qs, u"1"_qs, u"1"_qs, u"1"_qs};
    c.MgPerDay = {u"5"_qs, u"5"_qs, u"2.5"_qs, u"5"_qs, u"5"_qs, u"5"_qs, u"5"_qs};
    c.Exit.NextDraw = kToday.addDays(14);
    c.Exit.DrawTime = QTime(9, 30);
    c.Today = kToday;
    return c;
}

TEST(LetterController, ReturnDateMustBeAfterToday) {
    // The limit is strict: with today at 7 December 2026, the 6th and the 7th are refused and the
    // 8th passes. A null date counts as no future date and is refused too.
    struct Case {
        const char* Name;
        QDate NextDraw;
        bool Allowed;
    } cases[] = {{"yesterday", kToday.addDays(-1), false},
                 {"today", kToday, false},
                 {"none", QDate(), false},
                 {"tomorrow", kToday.addDays(1), true}};
    const TLetterController letters;
    for (const Case& c : cases) {
        // A new script for each row keeps Shown to that row's boxes, so an allowed date proves
        // that nothing was asked.
        TScriptedMessageBoxes boxes;
        if (!c.Allowed)
            boxes.Expect(QStringLiteral("Invalid Return Date for Letter"), mbOK,
                         QStringLiteral("You must select a future Return Date to send a Letter."));
        EXPECT_EQ(letters.CheckReturnDate(c.NextDraw, kToday), c.Allowed) << c.Name;
        EXPECT_EQ(boxes.Pending(), 0) << c.Name;
        EXPECT_EQ(boxes.Shown().size(), c.Allowed ? 0 : 1) << c.Name;
    }
}

TEST(LetterController, CompletedVisitLetterTakesTheRecordAndTheApprovedText) {
    const TLetterContext context = Context();
    const TCompletedVisitLetterValues letter{
        QStringLiteral("Keep taking your dose.\r\nCall with any bleeding."),
        QStringLiteral("Remember to let us know"), QStringLiteral("5")};
    const TLetterPrint print = TLetterController().CompletedVisit(context, letter);

    EXPECT_EQ(print.TemplateFile, QStringLiteral("CVisit.rav"));
    EXPECT_EQ(print.ReportName, QStringLiteral("VComp"));
    EXPECT_EQ(print.Kind, QStringLiteral("Completed Visit"));
    EXPECT_FALSE(print.MissedAppointment);
    // The visit keeps the approved text as its patient instructions.
    EXPECT_EQ(print.PatientInstructions, QStringList{letter.Text});

    const letters::TLetterParameters& p = print.Parameters;
    EXPECT_EQ(p.value(u"X"_qs), context.Addressee);
    EXPECT_EQ(p.value(u"adr1"_qs), QStringLiteral("12 MAIN ST"));
    EXPECT_EQ(p.value(u"adr4"_qs), QStringLiteral("SPRINGFIELD, IL 62701"));
    EXPECT_EQ(p.value(u"Date"_qs), DisplayServerDate(context.LastInrDate));
    EXPECT_TRUE(p.value(u"INR"_qs).startsWith(QStringLiteral("Your last INR was 2.4 taken on ")))
        << p.value(u"INR"_qs).toStdString();
    EXPECT_EQ(p.value(u"TUEM"_qs), QStringLiteral("2.5"));
    EXPECT_EQ(p.value(u"SUNM"_qs), QStringLiteral("5"));
    EXPECT_EQ(p.value(u"ProvN"_qs), context.ProviderName);
    EXPECT_EQ(p.value(u"MNote"_qs), letter.Closing);
    EXPECT_TRUE(p.value(u"Dose"_qs).contains(QStringLiteral("(using a 5 mg tablet)")));
    EXPECT_TRUE(p.value(u"addtext"_qs).contains(QStringLiteral("Call with any bleeding.")));
    EXPECT_EQ(p.value(u"clinic"_qs), context.Site.LetterClinicName);
    EXPECT_EQ(p.value(u"NextAppt"_qs),
              letters::NextAppointmentText(context.Exit.NextDraw, QTime(9, 30), u"1"_qs));
}

// The time of the return date is printed only when the page shows one.
TEST(LetterController, NextAppointmentHasATimeOnlyWhenOneIsShown) {
    TLetterContext context = Context();
    const TCompletedVisitLetterValues letter{QStringLiteral("x"), {}, QStringLiteral("5")};
    const QString withTime =
        TLetterController().CompletedVisit(context, letter).Parameters.value(u"NextAppt"_qs);
    // Only the time is cleared; date and mode stay, so the difference between the two texts comes
    // from the time alone.
    context.Exit.DrawTime.reset();
    const QString withoutTime =
        TLetterController().CompletedVisit(context, letter).Parameters.value(u"NextAppt"_qs);
    EXPECT_NE(withTime, withoutTime);
    EXPECT_EQ(withoutTime, letters::NextAppointmentText(context.Exit.NextDraw, std::nullopt, u"1"_qs));
}

TEST(LetterController, MissedAppointmentLetterMarksTheVisitAndKeepsTheInstructions) {
    const TLetterContext context = Context();
    // The instructions come twice, as separate lines and as one text joined with CR LF. The visit
    // keeps the joined text as a single list item, so its line break stays inside that item.
    const TMissedAppointmentLetterValues letter{
        kToday.addDays(-2),
        {QStringLiteral("Please call us."), QStringLiteral("Come in this week.")},
        QStringLiteral("Please call us.\r\nCome in this week.")};
    const TLetterPrint print = TLetterController().MissedAppointment(context, letter);
    EXPECT_EQ(print.TemplateFile, QStringLiteral("MAppt.rav"));
    EXPECT_EQ(print.ReportName, QStringLiteral("rptNoShow"));
    EXPECT_EQ(print.Kind, QStringLiteral("Missed Appointment"));
    EXPECT_TRUE(print.MissedAppointment);
    EXPECT_EQ(print.PatientInstructions, QStringList{letter.InstructionText});
    EXPECT_EQ(print.Parameters.value(u"addinfo"_qs), QStringLiteral("Please call us.\r\nCome in this week."));
    EXPECT_FALSE(print.Parameters.value(u"MAppt"_qs).isEmpty());
    EXPECT_EQ(print.Parameters.value(u"X"_qs), context.Addressee);
    // Asked with contains because value would return an empty string for a missing key as well as
    // for an empty one. The context does hold an INR, so its absence is this letter's doing.
    EXPECT_FALSE(print.Parameters.contains(u"INR"_qs));
}

} // namespace
