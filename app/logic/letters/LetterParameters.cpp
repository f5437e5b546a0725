/*
 * Fills a map from template parameter names to the texts a letter prints. Both letter builders
 * start from CommonLetterParameters and add their own keys, so a change to the common part reaches
 * both letters. The keys are the names the templates are filled by, so their spelling is part of
 * the contract.
 */
#include "app/logic/letters/LetterParameters.h"

#include "app/logic/letters/LetterDates.h"
#include "app/logic/letters/TabletGlyphs.h"

namespace letters {

namespace {

// The order must stay Sunday first, because one index picks both the day name and the entry in the
// tablet and milligram lists.
const char* const kDays[7] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};

} // namespace

TLetterParameters CommonLetterParameters(const TLetterCommon& c) {
    TLetterParameters p;
    p[QStringLiteral("Heading1")] = c.LetterHeading;
    p[QStringLiteral("siteadr1")] = c.SiteAddress1;
    if (!c.SiteAddress2.isEmpty()) {
        p[QStringLiteral("siteadr2")] = c.SiteAddress2;
        p[QStringLiteral("siteadr3")] = c.SiteAddress3;
    } else {
        p[QStringLiteral("siteadr2")] = c.SiteAddress3;
    }
    p[QStringLiteral("FAX")] = QStringLiteral("FAX:      ") + c.ClinicFax;
    p[QStringLiteral("X")] = c.Addressee;
    // This is the INR date as already shown; the letter's own date is "TDate" below.
    p[QStringLiteral("Date")] = c.InrDateShown;
    // value(i) gives an empty string past the end, so a shorter list still sets all four keys,
    // "adr1" to "adr4".
    for (int i = 0; i < 4; ++i)
        p[QStringLiteral("adr%1").arg(i + 1)] = c.AddressLines.value(i);
    p[QStringLiteral("TDate")] = LetterDateText(c.Today);
    p[QStringLiteral("NextAppt")] = c.NextAppointment;
    p[QStringLiteral("clinic")] = c.LetterClinicName;
    p[QStringLiteral("phone")] = c.ClinicPhone;
    // The label is blanked along with the number, so it does not print alone.
    p[QStringLiteral("TollFreeTag")] =
        c.TollFreePhone.isEmpty() ? QString() : QStringLiteral("or call Toll-free:");
    p[QStringLiteral("TollFree")] = c.TollFreePhone;
    p[QStringLiteral("sig")] = c.LetterSigner;
    p[QStringLiteral("title")] = c.LetterSignerTitle;
    return p;
}

TLetterParameters CompletedVisitParameters(const TLetterCommon& c, const TCompletedVisitLetter& v) {
    TLetterParameters p = CommonLetterParameters(c);
    p[QStringLiteral("INR")] = v.InrSentence;
    // Index 1 sets "MONT" from the tablets, converted by TabletGlyphText, and "MONM" from the
    // milligrams as they stand. Missing days read as empty text.
    for (int d = 0; d < 7; ++d) {
        p[QLatin1String(kDays[d]) + QLatin1Char('T')] = TabletGlyphText(v.TabletsPerDay.value(d));
        p[QLatin1String(kDays[d]) + QLatin1Char('M')] = v.MgPerDay.value(d);
    }
    p[QStringLiteral("addtext")] = v.AddText;
    p[QStringLiteral("ProvN")] = v.ProviderName;
    p[QStringLiteral("MNote")] = v.Closing;
    p[QStringLiteral("Dose")] = v.DoseLine;
    return p;
}

TLetterParameters MissedAppointmentParameters(const TLetterCommon& c, const QDate& missed,
                                              const QString& addInfo) {
    TLetterParameters p = CommonLetterParameters(c);
    // The missed date is printed with its weekday, unlike the letter's date line.
    p[QStringLiteral("MAppt")] = LongDateText(missed);
    p[QStringLiteral("addinfo")] = addInfo;
    return p;
}

} // namespace letters
