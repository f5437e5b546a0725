#pragma once
// The rules of paging through the call log in the viewer. Entries are counted from the oldest
// (index 0); the viewer opens on the newest entry of the moment it opened ("retained") and
// never pages past it, so calls logged while it is open are not shown.
#include <QString>

struct TCallLogPosition {
    int Retained = -1; // the newest entry when the viewer opened
    int Current = -1;  // the entry shown
};

TCallLogPosition OpenCallLogPosition(int count);
// One entry older, stopping at the oldest; an empty log stays where it is.
TCallLogPosition PreviousCall(TCallLogPosition position);
// One entry newer, stopping at the retained one.
TCallLogPosition NextCall(TCallLogPosition position);
// "Last Call Minus: " and the distance of the shown entry from the retained one.
QString CallDistanceText(TCallLogPosition position);
// The typed limit of retained calls: 5 when the text is not a whole number.
int MaxCallsFromText(const QString& text);

inline constexpr int kMaxCallsWhenNotANumber = 5;
