#pragma once
// A past flowsheet entry as the edit box holds it, and what the Flowsheet page hands on when
// the user saves a correction.
#include <QDate>
#include <QString>
#include <QStringList>

// The values the box holds when saved.
struct TEditBoxValues {
    QDate Date;
    QString Inr;
    QString Notification;
    QString WeeklyDose;
    QStringList Comments;
    bool DeleteEntry = false;
    bool RemoveComplications = false;
};

// A correction the user asked to save: the box's values and the entry they belong to.
struct TEntryEditRequest {
    TEditBoxValues Box;
    QString EntryId;
    QString NextDrawLine; // the entry's next-draw comment line, kept out of the box
};
