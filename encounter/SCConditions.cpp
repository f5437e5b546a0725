/*
 * Turns the server's line into allow and default flags by field position, and sets AskAny once one
 * question is allowed.
 */
#include "encounter/SCConditions.h"

#include <QStringList>

TSCConditions ParseSCConditions(const QString& line) {
    TSCConditions conditions;
    const QStringList fields = line.split(QLatin1Char(';'));
    for (int k = 0; k < kVisitQuestionCount && k < fields.size(); ++k) {
        const QStringList pieces = fields[k].split(QLatin1Char('^'));
        conditions.Allow[k] = pieces.value(0) == QLatin1String("1");
        // The default is kept even when the question is not allowed.
        conditions.Dflt[k] = pieces.value(1) == QLatin1String("1");
        conditions.AskAny = conditions.AskAny || conditions.Allow[k];
    }
    return conditions;
}
