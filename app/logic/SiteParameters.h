#pragma once
// The clinic's parameter set as the server keeps it: four lines of "^"-pieces from
// "KDTVSET GET". Values are kept as texts; the few that the window decides on are
// also read into numbers and flags here.
#include <QString>
#include <QStringList>
#include <optional>

struct SiteParameters {
    // line 1
    QString ClinicName;
    QString StartNoteTitle;
    QString ClinicNoteTitle;
    QString DischargeNoteTitle;
    QString PhoneSimpleCode;
    QString SubsequentOfficeCode;
    QString PhoneComplexCode;
    QString OrientationClassCode;
    QString InitialOfficeCode;
    int ConsultResolution = 999;
    QString EncounterCreditEnabled;
    QString LetterVisitCode;
    QString SiteAddress1;
    QString SiteAddress2;
    QString SiteAddress3;
    // line 2
    QString LetterSigner;
    QString LetterSignerTitle;
    QString LetterClinicName;
    QString ClinicPhone;
    QString ClinicFax;
    QString LetterHeading;
    double DefaultPillStrength = 5;
    QString DrawTimeMode = QStringLiteral("0");
    QString TollFreePhone;
    // line 3
    QString FaceToFaceLocation;
    QString PhoneLocation;
    QString NoCreditLocation;
    QString InrOrderItem;
    QString CbcOrderItem;
    QString Line3Piece3;
    QString Line3Piece4;
    QString EncounterCode;
    QString ConsultService;
    QString LetterTemplateFolder;
    QString AutoPrimaryIndicationCode;
    QString AutoPrimaryIndicationText;
    bool ICD10Active = false;
    // line 4
    QString AutoSecondaryIndicationCode;
    QString AutoSecondaryIndicationText;

    bool AppointmentTimeEnabled() const { return DrawTimeMode == u"1"; }
};

namespace app {

// A record whose line 1 is 17 carets, or whose letter heading is empty, belongs to a
// clinic that is not set up.
bool IsClinicSetUp(const QStringList& reply);

// Every field of the record; missing lines read as empty pieces.
SiteParameters ParseSiteParameters(const QStringList& reply);

// The indication list's items for a "KDTVSET INDICS" reply, or nothing when the reply's
// first line is "0" (the list must keep what it has). Lines whose code is one of the
// automatic indications are left out; "Other" closes the list.
std::optional<QStringList> IndicationItemsFrom(const QStringList& reply, const QString& autoPrimaryCode,
                                               const QString& autoSecondaryCode);

// The items the indication list holds before a usable list arrives (no codes).
QStringList BuiltInIndications();

} // namespace app
