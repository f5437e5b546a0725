/*
 * Builds the patient header's texts from server replies and flags. Each function depends on its
 * arguments alone and keeps no state, so they can be called in any order. Most replies are cut
 * into "^" pieces by position.
 */
#include "app/logic/HeaderText.h"

#include "app/logic/PieceText.h"

namespace app {

QString FormatSsn(const QString& digits) {
    if (digits.size() != 9)
        return digits;
    return digits.left(3) + u'-' + digits.mid(3, 2) + u'-' + digits.mid(5);
}

QString LetterAddresseeOf(const QString& patientName, const QString& sex) {
    QString title;
    if (sex == u"M")
        title = QStringLiteral("Mr. ");
    else if (sex == u"F")
        title = QStringLiteral("Ms. ");
    // Everything after the first comma is the given names (a suffix such as ",JR" included).
    const qsizetype comma = patientName.indexOf(u',');
    // "DOE,JOHN,JR" with sex M becomes "Mr. JOHN,JR DOE".
    const QString given = comma < 0 ? QString() : patientName.mid(comma + 1);
    return title + given + u' ' + Pc(patientName, 1, u',');
}

AddressLines AddressLinesFrom(const QString& reply) {
    AddressLines lines;
    // The added blank means that an empty street line holds exactly one blank, which is what the
    // gap tests below compare with.
    lines.Street1 = Pc(reply, 1) + u' ';
    lines.Street2 = Pc(reply, 2) + u' ';
    lines.Street3 = Pc(reply, 3) + u' ';
    const QString city = Pc(reply, 4), state = Pc(reply, 5), zip = Pc(reply, 6);
    // Without this test an address with no city, state or zip would show a lone comma.
    if (!city.isEmpty() || !state.isEmpty() || !zip.isEmpty())
        lines.City = city + QStringLiteral(",  ") + state + QStringLiteral("  ") + zip + u' ';

    // Close the gaps so an address without its middle lines reads without holes.
    if (lines.Street2 == u" ") {
        lines.Street2 = lines.Street3;
        lines.Street3.clear();
    }
    // Tested again because the line moved up may itself be blank. With streets 2 and 3 both empty,
    // the first step brings up a blank and this one replaces it with the city; with only street 2
    // empty, street 3 moves up and the city stays put.
    if (lines.Street2 == u" ") {
        lines.Street2 = lines.City;
        lines.City.clear();
    }
    lines.BadAddress = Pc(reply, 7) == u"1";
    lines.Temporary = Pc(reply, 8) == u".121";
    return lines;
}

QString HomePhoneText(const QString& reply) {
    return QStringLiteral("Home Phone:") + u' ' + Pc(reply, 1) + u' ';
}

QString WorkPhoneText(const QString& reply) {
    return QStringLiteral("Work Phone:") + u' ' + Pc(reply, 2) + u' ';
}

HctBox HctBoxFrom(const QString& reply) {
    HctBox box;
    box.Value = Pc(reply, 1);
    box.Date = Pc(reply, 2);
    const QString test = Pc(reply, 3).toUpper();
    // The test name was upper-cased above, so letter case doesn't matter; a name with neither word
    // is titled as HCT.
    box.IsHgb = test.contains(u"HGB") || test.contains(u"HEMOGLOBIN");
    box.Title = box.IsHgb ? QStringLiteral("Last Hgb") : QStringLiteral("Last HCT");
    return box;
}

QString MessagePermissionText(bool machineAllowed) {
    return machineAllowed
               ? QStringLiteral("OK to leave anticoag information on answering machine. ")
               : QStringLiteral(
                     "Pt has not given permission to leave anticoag messages on answering machine. ");
}

QString AgreementText(bool signedAgreement) {
    return signedAgreement ? QStringLiteral("Pt has a signed agreement.")
                           : QStringLiteral("NO signed agreement");
}

} // namespace app
