#pragma once
// The anticoagulation record top: how the six lines of "KDTV1 ACDATA" read, and how the
// list argument of "KDTV1 ADDTOP" is built. Pure: the window copies these values into
// and out of its controls.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTime>

namespace app {

// The text lines carried by pieces 2 ... of a record-top line, up to the first empty piece.
QStringList TextLinesOfPiece(const QString& line);

// A multi-line text (lines separated by CR LF) as one line that travels as "^"-pieces:
// line breaks become "^", trailing "^" go, and the rest is cleaned for the server.
QString JoinLinesForPiece(const QString& text);

// "Mon Tues Wed Thur Fri" for the no-draw digits "1" to "5" that are present.
QString NoDrawTextFor(const QString& digits);

// The time of day of a record-top date-time text ("12/20/2019@14:30", "12/20/2019 2:30 PM");
// invalid when it has none.
QTime TimeOfDateTimeText(const QString& text);

struct RecordTopLoad {
    // line 6
    bool BridgingEligible = false;
    QStringList BridgingComments;
    // line 5
    QStringList ReminderLines;
    QString ReminderJoined; // each line preceded by one blank
    // line 4, pieces as they came (empty = leave the field as it was)
    QString Goal;
    QString IndicationName; // before "="
    QString IndicationCode; // after "="
    QString NextDraw;
    QString StartDate;
    QString StopDate;
    QString Duration;
    QString SignedAgreement;
    QString OrientationDate;
    QString Complexity;
    QString MessagePermission;
    QString MorningMeds;
    QString RecordStatus;
    QString FeeBasis;
    QString FeeBasisExpires;
    QString StandingOrderExpires;
    QString ReminderDate;
    QString NoDrawDays;
    // piece 19: another session holds the chart
    bool LockedByOther = false;
    QString LockHolder;
    // lines 3, 2, 1 (not read when the chart is locked)
    QStringList People;
    QStringList Risks;
    QStringList SpecialInstructions;
};

// Reads the reply in the order 6, 5, 4, 3, 2, 1; a locked chart stops the reading after line 4.
RecordTopLoad ReadRecordTop(const QStringList& reply);

// What "KDTV1 ADDTOP" is built from, gathered by the window from its controls and state.
struct AddTopInput {
    QString PatientId;
    QString Goal;
    QString Indication;    // the indication list's text
    QString DiagnosisCode; // the Exit page's diagnosis code field
    QString NextDrawDate;  // short date
    QString DrawTime;      // the draw-time picker's time text ("9:30 AM"); empty when hidden
    QString StartDate;
    QString StopDate;
    QString Duration;
    bool SignedAgreement = false;
    QString OrientationDate;
    int ComplexityLevel = 0;
    bool Discharged = false; // "d/c from clinic"
    QString MessagePermission;
    QString MorningMeds;
    QString RecordStatus;
    int FeeBasisKind = 0;
    QString UserId;
    bool NextDayCallback = false;
    QString SpecialInstructions; // sent only when changed
    bool SpecialInstructionsChanged = false;
    QString Risks;
    bool RisksChanged = false;
    QString People;
    bool PeopleChanged = false;
    // "Pt has given permission to leave msg with person(s)": withdrawn, the persons on file go.
    bool PeoplePermission = true;
    bool ReminderSet = false; // ReminderState is "set"
    QString ReminderText;
    QString ReminderDate; // short date
    bool BridgingEligible = false;
    QString BridgingComments;
    QString ClinicId;
};

// `NextDrawText`: the date, "@" and the time when there is one; empty for a discharged patient.
QString NextDrawTextFor(const AddTopInput& input);

// Hours and minutes and the AM/PM marker of a workstation time text ("9:30:00 AM" -> "9:30 AM").
QString DrawTimeTextFrom(const QString& timeText);

// The 20-piece record-top line of subscript "1".
QString RecordTopLine(const AddTopInput& input);

// Items 2 to 4 (special instructions, risks, persons) tell the server three things apart:
// empty text keeps the stored text (not changed in this run), kClearedRecordText removes it
// (changed to nothing, or the persons' permission withdrawn), any other text replaces it.
inline const QString kClearedRecordText = QStringLiteral("^");
QString RecordTextItem(const QString& text, bool changed);

// Subscripts "0" to "8" with their values, in order.
QList<QPair<QString, QString>> AddTopItems(const AddTopInput& input);

} // namespace app
