#pragma once
// The visit type code sent with the encounter, from the visit kind and the site's six codes.
#include "app/logic/completion/VisitKind.h"

#include <QString>

namespace completion {

struct TVisitTypeCodes {
    QString PhoneSimple, PhoneComplex, InitialOffice, SubsequentOffice, OrientationClass, Letter;
};

struct TVisitType {
    QString Code;     // empty when no kind is chosen
    QString Category; // the visit category afterwards
};

// A phone visit makes the category "T"; the other kinds leave it as it was. A visit that
// files no encounter data has the code "0" whatever the kind.
TVisitType SetVisitTypeCode(const TVisitKindChoice& choice, const TVisitTypeCodes& codes,
                            const QString& category);

} // namespace completion
