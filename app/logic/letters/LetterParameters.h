#pragma once
// The named parameters the two letter templates are filled with: the ones both letters share,
// and those of the completed-visit and the missed-appointment letter.
#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>

namespace letters {

using TLetterParameters = QMap<QString, QString>;

struct TLetterCommon {
    QString LetterHeading, SiteAddress1, SiteAddress2, SiteAddress3;
    QString ClinicFax, LetterClinicName, ClinicPhone, TollFreePhone, LetterSigner, LetterSignerTitle;
    QString Addressee;        // LetterAddressee
    QString InrDateShown;     // the header's last INR date as shown
    QStringList AddressLines; // address lines 1 to 3 and the city/state/zip line
    QDate Today;
    QString NextAppointment; // NextAppointmentText
};

// An empty second site address line moves the third up and leaves "siteadr3" unset.
TLetterParameters CommonLetterParameters(const TLetterCommon& c);

struct TCompletedVisitLetter {
    QString InrSentence;
    QStringList TabletsPerDay; // Sunday first, as typed; printed with their glyphs
    QStringList MgPerDay;      // Sunday first, as shown
    QString AddText;           // LetterAddText
    QString ProviderName;      // UserLetterName
    QString Closing;           // LetterClosing
    QString DoseLine;
};

// The common parameters plus those of "VComp".
TLetterParameters CompletedVisitParameters(const TLetterCommon& c, const TCompletedVisitLetter& v);
// The common parameters plus those of "rptNoShow".
TLetterParameters MissedAppointmentParameters(const TLetterCommon& c, const QDate& missed,
                                              const QString& addInfo);

} // namespace letters
