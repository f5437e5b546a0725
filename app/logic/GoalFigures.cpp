/*
 * Formats a server reply of percent and count as the two texts of a statistic box.
 */
#include "app/logic/GoalFigures.h"

#include "app/logic/PieceText.h"

namespace app {

TFigureText PercentInGoalText(const QString& reply) {
    const QString percent = Pc(reply, 1).trimmed();
    const QString count = Pc(reply, 2).trimmed();
    // toInt gives 0 for text that isn't a number, so an unreadable count also shows "None".
    if (percent.isEmpty() || count.isEmpty() || count.toInt() == 0)
        return {QStringLiteral("None"), {}};
    return {percent + u'%', QStringLiteral("of ") + count + QStringLiteral(" INR values:")};
}

TFigureText ShowRateText(const QString& reply) {
    const QString rate = Pc(reply, 1);
    if (rate.isEmpty())
        return {QStringLiteral("None"), {}};
    return {rate + u'%', QStringLiteral("of ") + Pc(reply, 2) + QStringLiteral(" visits:")};
}

} // namespace app
