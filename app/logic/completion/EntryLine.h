#pragma once
// The flowsheet entry line of the save message: 13 "^" pieces.
#include <QString>
#include <QStringList>

namespace completion {

struct TOutsideLab {
    QString Location, Phone, Fax;
};

// "KWMC" for the clinic's own lab, else the outside lab's location, phone and fax joined by "|".
QString LabLocation(bool outsideLabEntered, const TOutsideLab& lab);

struct TEntryLineValues {
    QString EntryDate;
    QString InrValue; // empty when the INR was cleared
    QString LabLocation;
    double PillStrength = 0;
    bool RecordWeeklyTotal = true;
    QString WeeklyTotal;   // the weekly milligram total as shown
    QStringList DailyMg;   // the seven milligram fields, Sunday first
    QString PatientNotice; // made safe for a line here
    QString VisitDateTime; // server date number of the visit
    QString UserId;
    QString IndicationText;
    QString GoalText; // for example "2.0-3.0"
    int VisitTimingCode = 0;
};

QString EntryLine(const TEntryLineValues& v);

} // namespace completion
