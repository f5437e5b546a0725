#include "foundation/calllog/CallLogPaging.h"

#include <algorithm>

TCallLogPosition OpenCallLogPosition(int count) {
    return {count - 1, count - 1};
}

TCallLogPosition PreviousCall(TCallLogPosition position) {
    // With no entry at all there is nothing older to go to (index 0 would lie past the newest).
    if (position.Retained < 0)
        return position;
    position.Current = std::max(position.Current - 1, 0);
    return position;
}

TCallLogPosition NextCall(TCallLogPosition position) {
    position.Current = std::min(position.Current + 1, position.Retained);
    return position;
}

QString CallDistanceText(TCallLogPosition position) {
    return QStringLiteral("Last Call Minus: ") + QString::number(position.Retained - position.Current);
}

int MaxCallsFromText(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : kMaxCallsWhenNotANumber;
}
