#pragma once
// The complications of a visit: the code whose digits count the checked boxes, and the
// text the visit save and the note read.
//   units    checked major-bleeding boxes (0 to 6, "Other (add comment)" included)
//   tens     1 when minor bleeding is checked
//   hundreds 1 when a thrombotic event is checked
#include <QString>
#include <QStringList>

#include <optional>

namespace visit {

enum class TComplicationBox {
    Death,
    CriticalArea,
    Hospitalization,
    HemoglobinDrop,
    Transfusion,
    OtherBleeding,
    MinorBleeding,
    Thrombotic,
};

// The caption of each box.
QString ComplicationCaption(TComplicationBox box);

// What one click on a box does to the code and to "Complication Comment:".
struct TComplicationClick {
    int Code = 0;
    // Set when the comment switch is to be checked (true) or unchecked (false).
    std::optional<bool> CommentChecked;
};
// `checked` is the box's state after the click; `commentEmpty` whether the comment memo is.
TComplicationClick ComplicationClick(int code, TComplicationBox box, bool checked, bool commentEmpty);

// The checked boxes and the comment of a visit.
struct TComplicationSelection {
    bool Death = false;
    bool CriticalArea = false;
    bool Hospitalization = false;
    bool HemoglobinDrop = false;
    bool Transfusion = false;
    bool OtherBleeding = false;
    bool MinorBleeding = false;
    bool Thrombotic = false;
    bool Comment = false;
    QStringList CommentLines;
};

// "MB:<caption>^" per checked major box (Other has no entry of its own), "Minor Bleed^",
// "Thrombotic event^", then "C:<line>^" per comment line when the comment is checked, each
// line cleaned for the server. Nothing selected gives empty text.
QString ComplicationsText(const TComplicationSelection& selection);

inline const QString kNoComplicationCaption = QStringLiteral("Select Complication");
inline const QString kNoComplicationText = QStringLiteral("Please select a complication to comment on.");

} // namespace visit
