// The named parameters of both letters, with the site address and toll-free rules.
#include "app/logic/letters/LetterParameters.h"

#include <gtest/gtest.h>

namespace {

using namespace letters;

// Checks the key-to-text parameters that fill the letters. Common() builds one fixed set of clinic
// and patient data, which the tests pass to the parameter builders before reading the result back
// by key. It returns a fresh value on each call, so a test can alter its copy and build again
// without touching the other test. The expected texts are literal, so spacing and punctuation
// count.
TLetterCommon Common() {
    TLetterCommon c;
    c.LetterHeading = QStringLiteral("ANTICOAGULATION CLINIC");
    c.SiteAddress1 = QStringLiteral("1 Main St");
    c.SiteAddress2 = QStringLiteral("Building 4");
    c.SiteAddress3 = QStringLiteral("Springfield, IL 62701");
    c.ClinicFax = QStringLiteral("555-0199");
    c.Addressee = QStringLiteral("Mr. John Doe");
    // The blanks in the middle hold their places: the fourth entry is expected under adr4 and does
    // not move up to adr2.
    c.AddressLines = {QStringLiteral("12 Oak Ave"), QString(), QString(),
                      QStringLiteral("Springfield, IL 62702")};
    c.Today = QDate(2026, 12, 21);
    c.NextAppointment = QStringLiteral("Monday, January 4, 2027.");
    return c;
}

TEST(LetterParameters, SiteAddressFaxAndTollFreeRules) {
    TLetterCommon c = Common();
    TLetterParameters p = CommonLetterParameters(c);
    EXPECT_EQ(p.value(QStringLiteral("siteadr2")), QStringLiteral("Building 4"));
    EXPECT_EQ(p.value(QStringLiteral("siteadr3")), QStringLiteral("Springfield, IL 62701"));
    EXPECT_EQ(p.value(QStringLiteral("FAX")), QStringLiteral("FAX:      555-0199"));
    // In Qt a null QString equals an empty one, so this check also accepts a value that is present
    // but blank.
    EXPECT_EQ(p.value(QStringLiteral("TollFreeTag")), QString());
    EXPECT_EQ(p.value(QStringLiteral("TDate")), QStringLiteral("December 21, 2026"));
    EXPECT_EQ(p.value(QStringLiteral("adr4")), QStringLiteral("Springfield, IL 62702"));

    c.SiteAddress2.clear();
    c.TollFreePhone = QStringLiteral("800-555-0100");
    p = CommonLetterParameters(c);
    // With the second address line blank, the third closes the gap and takes over siteadr2.
    EXPECT_EQ(p.value(QStringLiteral("siteadr2")), QStringLiteral("Springfield, IL 62701"));
    // Tested with contains because value() would give an empty text for a blank entry too; the key
    // itself must be gone.
    EXPECT_FALSE(p.contains(QStringLiteral("siteadr3")));
    EXPECT_EQ(p.value(QStringLiteral("TollFreeTag")), QStringLiteral("or call Toll-free:"));
    EXPECT_EQ(p.value(QStringLiteral("TollFree")), QStringLiteral("800-555-0100"));
}

TEST(LetterParameters, CompletedVisitPrintsTabletGlyphsPerDayAndMissedAppointmentItsDate) {
    TCompletedVisitLetter v;
    // The list starts on Sunday: index 1 (1.5) is read back as MONT, index 3 (0.5) as WEDT and
    // index 6 (1.50) as SATT.
    v.TabletsPerDay = {QStringLiteral("1"),   QStringLiteral("1.5"), QStringLiteral("1"),
                       QStringLiteral("0.5"), QStringLiteral("1"),   QStringLiteral("1"),
                       QStringLiteral("1.50")};
    v.MgPerDay = {QStringLiteral("5"), QStringLiteral("7.5"), QStringLiteral("5"),  QStringLiteral("2.5"),
                  QStringLiteral("5"), QStringLiteral("5"),   QStringLiteral("7.5")};
    v.Closing = QStringLiteral("closing");
    const TLetterParameters p = CompletedVisitParameters(Common(), v);
    EXPECT_EQ(p.value(QStringLiteral("MONT")), QStringLiteral("1\u00BD"));
    EXPECT_EQ(p.value(QStringLiteral("WEDT")), QStringLiteral("\u00BD"));
    // Only the exact ending .5 becomes a glyph, so 1.50 prints as entered.
    EXPECT_EQ(p.value(QStringLiteral("SATT")), QStringLiteral("1.50"));
    EXPECT_EQ(p.value(QStringLiteral("MONM")), QStringLiteral("7.5"));
    EXPECT_EQ(p.value(QStringLiteral("MNote")), QStringLiteral("closing"));
    EXPECT_EQ(p.value(QStringLiteral("Heading1")), QStringLiteral("ANTICOAGULATION CLINIC"));

    // The missed date gets its weekday from the builder, while NextAppt is passed through as the
    // finished text from Common(), final period included.
    const TLetterParameters m =
        MissedAppointmentParameters(Common(), QDate(2026, 12, 18), QStringLiteral("Call us"));
    EXPECT_EQ(m.value(QStringLiteral("MAppt")), QStringLiteral("Friday, December 18, 2026"));
    EXPECT_EQ(m.value(QStringLiteral("addinfo")), QStringLiteral("Call us"));
    EXPECT_EQ(m.value(QStringLiteral("NextAppt")), QStringLiteral("Monday, January 4, 2027."));
}

} // namespace
