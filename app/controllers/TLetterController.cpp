/*
 * Turns the values of one letter and the shared context into a TLetterPrint, keeping no state
 * between calls. Both letter methods take the heading, address and appointment fields from Common
 * and add what is particular to their letter. CheckReturnDate stands apart: neither letter method
 * calls it, so a caller that needs a future return date must ask it first.
 */
#include "app/controllers/TLetterController.h"

#include "app/logic/letters/LetterLines.h"
#include "app/logic/letters/NextAppointmentText.h"
#include "app/pages/PageKit.h"
#include "base/DateTexts.h"
#include "base/MessageBox.h"

bool TLetterController::CheckReturnDate(const QDate& nextDraw, const QDate& today) const {
    // Today itself is refused: with today at 10 March, 11 March passes and 10 March does not. An
    // unset date sorts before every valid one in Qt, so it gets the warning too.
    if (nextDraw > today)
        return true;
    ShowMessageBox(QStringLiteral("You must select a future Return Date to send a Letter."),
                   QStringLiteral("Invalid Return Date for Letter"), kMbWarning);
    return false;
}

letters::TLetterCommon TLetterController::Common(const TLetterContext& context) {
    const SiteParameters& site = context.Site;
    letters::TLetterCommon c;
    c.LetterHeading = site.LetterHeading;
    c.SiteAddress1 = site.SiteAddress1;
    c.SiteAddress2 = site.SiteAddress2;
    c.SiteAddress3 = site.SiteAddress3;
    c.ClinicFax = site.ClinicFax;
    c.LetterClinicName = site.LetterClinicName;
    c.ClinicPhone = site.ClinicPhone;
    c.TollFreePhone = site.TollFreePhone;
    c.LetterSigner = site.LetterSigner;
    c.LetterSignerTitle = site.LetterSignerTitle;
    c.Addressee = context.Addressee;
    // LastInrDate must stay in the form the header holds, because CompletedVisit converts the same
    // text again for its INR sentence.
    c.InrDateShown = DisplayServerDate(context.LastInrDate); // as the header shows it
    // The address without its display padding.
    for (const QString& line : context.AddressLines)
        c.AddressLines << line.trimmed();
    c.Today = context.Today;
    c.NextAppointment =
        letters::NextAppointmentText(context.Exit.NextDraw, context.Exit.DrawTime, site.DrawTimeMode);
    return c;
}

TLetterPrint TLetterController::CompletedVisit(const TLetterContext& context,
                                               const TCompletedVisitLetterValues& letter) const {
    letters::TCompletedVisitLetter v;
    // The typed text is used twice: here for the printed letter, and below for the instructions
    // the visit keeps.
    v.AddText = letters::LetterAddText(letter.Text);
    v.InrSentence = letters::InrSentence(context.LastInrValue, app::ShortDateValue(context.LastInrDate));
    v.TabletsPerDay = context.TabletsPerDay;
    v.MgPerDay = context.MgPerDay;
    v.ProviderName = context.ProviderName;
    v.Closing = letter.Closing;
    v.DoseLine = letters::DoseLine(letter.PillStrengthText);

    TLetterPrint print;
    print.TemplateFile = QStringLiteral("CVisit.rav");
    print.ReportName = QStringLiteral("VComp");
    print.Kind = QStringLiteral("Completed Visit");
    print.Parameters = letters::CompletedVisitParameters(Common(context), v);
    print.PatientInstructions = letters::PatientInstructions(letter.Text);
    return print;
}

TLetterPrint TLetterController::MissedAppointment(const TLetterContext& context,
                                                  const TMissedAppointmentLetterValues& letter) const {
    TLetterPrint print;
    print.TemplateFile = QStringLiteral("MAppt.rav");
    print.ReportName = QStringLiteral("rptNoShow");
    print.Kind = QStringLiteral("Missed Appointment");
    // InstructionLines fill the printed letter while InstructionText becomes the kept
    // instructions, so the caller must take both from the page at the same moment or the two will
    // differ.
    print.Parameters = letters::MissedAppointmentParameters(
        Common(context), letter.MissedDate, letters::MissedAppointmentInfo(letter.InstructionLines));
    print.PatientInstructions = letters::PatientInstructions(letter.InstructionText);
    print.MissedAppointment = true;
    return print;
}
