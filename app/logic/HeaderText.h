#pragma once
// What the patient header shows, worked out from the server's reply lines without a window.
#include <QString>

namespace app {

// 123456789 -> 123-45-6789; a text of any other length is shown as it came.
QString FormatSsn(const QString& digits);

// "Mr. " / "Ms. " + given names + " " + last name, from "LAST,GIVEN" and the sex.
// A sex other than M or F gives no title.
QString LetterAddresseeOf(const QString& patientName, const QString& sex);

// The contact box's four lines from the "KDTV3 PTADR" reply, with the gaps closed.
struct AddressLines {
    QString Street1;
    QString Street2;
    QString Street3;
    QString City;
    bool BadAddress = false;
    bool Temporary = false;
};
AddressLines AddressLinesFrom(const QString& addressReply);

// "Home Phone: 555-1234 " and "Work Phone: ... " from the "KDTV3 PTFONE" reply.
QString HomePhoneText(const QString& phoneReply);
QString WorkPhoneText(const QString& phoneReply);

// The "Last HCT" box from the "KDTV HCT" reply.
struct HctBox {
    QString Title; // "Last HCT" or "Last Hgb"
    QString Value;
    QString Date;
    bool IsHgb = false;
};
HctBox HctBoxFrom(const QString& hctReply);

// The answering-machine line of the header.
QString MessagePermissionText(bool machineAllowed);
// The agreement line of the header after "&Apply".
QString AgreementText(bool signedAgreement);

} // namespace app
