#pragma once

// What the newest flowsheet entry puts into the Enter Information page, and what an entry
// left in progress by a temporary save restores. Pure: the window applies the values to
// its controls (edtLoc, edtLPhone, edtLFax, edtCTSun..edtCTSat, edtCMSun..edtCMSat,
// edtTotT, edtTotM, cboPS, gbxDailyDosing, memNCom, edtPtNote, edtNewInr, dtpINR).

#include "app/flowsheet/FlowsheetRecord.h"
#include "app/logic/visit/DoseArithmetic.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

inline constexpr char16_t kCurrentDosingCaption[] = u"Current Daily Dosing";
inline constexpr char16_t kSuggestedDosingCaption[] = u"Suggested Daily Dosing";

struct TNewestEntryPrefill {
    // Outside-lab page. Phone and fax are set only when the entry has them.
    std::optional<QString> LabPhone;
    std::optional<QString> LabFax;
    // The outside-lab location field: the entry's location name when it is an outside
    // laboratory, else empty (the field is emptied).
    QString OutsideLabLocation;
    // Select the "Enter Outside Lab Data" sub-page.
    bool SelectOutsideLabPage = false;

    // Dosing grid, texts as the fields show them.
    bool HasSchedule = false;
    QString LastDailySchedule; // piece 7 (empty without a schedule)
    TDayTexts Milligrams;
    TDayTexts Tablets;
    QString TotalMilligrams;
    QString TotalTablets;
    float PillStrength = 0;
    // cboPS selects the item equal to this text, else shows the text itself.
    QString PillStrengthText;
    // Set only when the entry has no schedule but names a pill strength.
    std::optional<float> RememberedPillStrength;
    QString DosingCaption; // kCurrentDosingCaption or kSuggestedDosingCaption

    // Piece 13 when not empty.
    std::optional<QString> EntryTimingCode;
};

// The prefill from the newest (last) entry; nothing for an empty flowsheet.
// A pill strength that is empty, "0" or not a positive number gives defaultPillStrength.
std::optional<TNewestEntryPrefill> NewestEntryPrefill(const TFlowsheetRecord& record,
                                                      float defaultPillStrength);

// An entry in progress, restored when the record status is "TEMPSAVE". The window also
// selects the "Enter Information" page, shows the new-entry comment panel with its
// "&Update" button, titles the new entry "Flow Sheet Entry in Progress:" and shows
// "Incomplete Entry" in the header.
struct TEntryInProgress {
    std::optional<int> VisitTimingCode;
    // memNCom: the comment lines of the entry at LatestEntryIndex, the last line blanked.
    QStringList CommentLines;
    // Outside laboratory of the newest entry (location name not empty and not "KWMC").
    bool RestoreOutsideLab = false;
    QString LabLocation;
    QString LabPhone;
    QString LabFax;
    // The newest entry has an INR: edtNewInr and dtpINR take the latest entry's INR and date.
    bool RestoreOutsideInr = false;
    QString OutsideInr;
    QDate OutsideInrDate;
    // edtPtNote: piece 8 of the entry at LatestEntryIndex.
    QString PatientNotice;
};

inline constexpr char16_t kEntryInProgressHeading[] = u"Flow Sheet Entry in Progress:";
inline constexpr char16_t kIncompleteEntryText[] = u"Incomplete Entry";

// Nothing unless recordStatus is "TEMPSAVE" and the flowsheet has an entry.
std::optional<TEntryInProgress> EntryInProgress(const TFlowsheetRecord& record, const QString& recordStatus);
