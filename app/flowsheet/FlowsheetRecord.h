#pragma once

// The patient's flowsheet as "KDTV1 FLOWTT" returns it, taken apart without any window.
//
// The reply is a sequence of entry groups, oldest first: one header line, then its N
// comment lines, then its C complication lines. Header pieces:
//   1 "N,C|date"   2 entry id   3 INR   4 "location|phone|fax"   5 pill strength (mg)
//   6 total weekly dose   7 "Sun|Mon|...|Sat" milligrams   8 patient notice
//   10 entered by   13 visit timing code (0-3)   14 goal recorded with the visit

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// Locations that mean the clinic's own laboratory.
bool IsClinicLabLocation(const QString& locationName);

// A date as the server writes it for display (month/day/year, a time after "@" ignored;
// else the workstation's short form); an invalid QDate for empty or unreadable text.
QDate ParseDisplayDate(const QString& text);

// One row of the Flowsheet grid: "INR date", "INR", "Pt Notice", "TWD", "Comp".
using TFlowsheetGridRow = std::array<QString, 5>;

struct TFlowsheetEntry {
    QString Header;
    // Absent when the header carries no line counts at all.
    std::optional<QStringList> Comments;
    QStringList Complications;
    QString EnteredBy;

    QString DateText() const;      // piece 1 after "|"
    QString EntryId() const;       // piece 2
    QString Inr() const;           // piece 3
    QString Location() const;      // piece 4
    QString LocationName() const;  // piece 4, first "|"-piece
    QString PillStrength() const;  // piece 5
    QString WeeklyDose() const;    // piece 6
    QString Schedule() const;      // piece 7
    QString PatientNotice() const; // piece 8
    QString TimingCode() const;    // piece 13
    QString Goal() const;          // piece 14
    bool HasComplications() const { return !Complications.isEmpty(); }
    TFlowsheetGridRow GridRow() const;
    // DateText(), Inr() and Goal() in one pass over the header.
    struct TReading {
        QString DateText, Inr, Goal;
    };
    TReading Reading() const;
};

struct TFlowsheetRecord {
    QList<TFlowsheetEntry> Entries; // reply order, oldest first
    QString LatestEntryId = QStringLiteral("0");
    int LatestEntryIndex = -1; // -1 while there is no entry
    // The argument of "KDTV1 OUTINR": "^" then "^" INR "^" date for each recent outside result.
    QString RecentInrList = QStringLiteral("^");
    int ReplyLineCount = 0;

    bool IsEmpty() const { return Entries.isEmpty(); }
    const TFlowsheetEntry* Newest() const { return Entries.isEmpty() ? nullptr : &Entries.last(); }
    const TFlowsheetEntry* Latest() const;
    QStringList Headers() const;
};

// Reads N and C from header piece 1 ("N,C|date"). N is 0 when not a number; C is 0 when
// not a number or not above 0. HasCounts is false when the piece carries no counts at all.
struct TLineCounts {
    int Comments = 0;
    int Complications = 0;
    bool HasCounts = false;
};
TLineCounts ReadLineCounts(const QString& header);

// True when a result dated dateText lies less than 6 months before now, counting whole
// months of 30.4375 days.
bool WithinSixMonths(const QString& dateText, const QDateTime& now);

// True when the entry goes into the outside INR request: it has an INR, its location is
// not the clinic's laboratory, and it is recent.
bool QualifiesAsRecentOutsideInr(const TFlowsheetEntry& entry, const QDateTime& now);

// An entry's complication lines as the user reads them: the date line in the workstation's form.
QStringList ShownComplications(const QStringList& lines);

// Walks the reply into entries. An entry with N = 0 gets the single comment "none";
// counts that run past the end of the reply take only the lines that are there.
TFlowsheetRecord ParseFlowsheetReply(const QStringList& reply, const QDateTime& now);
