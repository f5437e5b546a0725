/*
 * Joins five values with "|", folding co-signer and user into the first.
 */
#include "app/logic/completion/VisitString.h"

#include <QStringList>

namespace completion {

QString VisitString(const TVisitStringValues& v) {
    // Co-signer "12" and user "34" give "12~34".
    const QString provider = v.CosignerId.isEmpty() ? v.UserId : v.CosignerId + QLatin1Char('~') + v.UserId;
    return QStringList{provider, v.EncounterCode, v.VisitTypeCode, v.IndicationCode.trimmed(), v.SCString}
        .join(QLatin1Char('|'));
}

} // namespace completion
