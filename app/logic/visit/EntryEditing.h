#pragma once
// Correcting a past flowsheet entry: its comments shown without the next-draw line (which is
// held aside and put back last), the audit lines a save appends, and the list argument of
// "KDTV1 LOG".
#include <QList>
#include <QLocale>
#include <QPair>
#include <QString>
#include <QStringList>

namespace visit {

struct THeldAsideComments {
    QStringList Lines;    // what the comments memo shows
    QString NextDrawLine; // put back after the "Edited by:" line; empty when there is none
};

// With "first word" the text before the first blank: a last line whose first word is "Next"
// or "Missed" is held aside; after a last "Edited" line, the line before it is held aside
// when it starts with "Next" or "Missed" (the "Edited" line stays). Any other last line is the
// clinician's own text and stays in the memo, with nothing held aside; so does everything but
// the lone "none" that stands for an entry without comments, which shows an empty memo.
THeldAsideComments HoldNextDrawLineAside(const QStringList& comments);

// The corrected INR takes what the outside lab's INR field takes: empty, or a number typed
// with digits and the decimal point and at most two fraction digits ("2.5", not "x2.5 ok"
// nor, where the point is ".", "2,5").
bool EditedInrAcceptable(const QString& text, const QLocale& locale = QLocale());
inline constexpr int kEditedInrMaxLength = 6;

// What a save does besides the fields.
struct TEntryEditSave {
    bool RemoveComplications = false;
    bool DeleteEntry = false;
    QString UserCommentName;
    QString TodayShortDate; // "Complication entry deleted ... on" / "Entry deleted ... on"
    QString NowText;        // the workstation's date and time for "Edited by:"
    QString NextDrawLine;
};
// The lines appended to the memo: the complication line when complications go, then the
// deletion line, or the "Edited by:" line followed by the held-aside next-draw line.
QStringList EntryEditAuditLines(const TEntryEditSave& save);

// The values sent by "KDTV1 LOG".
struct TEntryEditValues {
    QString PatientId;
    QString EntryId;
    QString DateText; // short date
    QString Inr;
    QString Notification;
    QString WeeklyDose;
    QString UserId;
    QStringList CommentLines;
};
// Subscripts "0" to "7" and then one per comment line from "8" on, each line cleaned for the
// server with a tab width of 8.
QList<QPair<QString, QString>> EntryLogItems(const TEntryEditValues& values);
// Parameter 2 of "KDTV1 LOG": "0" when the complications are removed, else empty.
QString EntryLogComplicationFlag(bool removeComplications);

} // namespace visit
