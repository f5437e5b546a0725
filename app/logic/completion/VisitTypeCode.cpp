/*
 * Maps the visit kind to one of the site's codes and hands the category through, changed only for
 * phone kinds.
 */
#include "app/logic/completion/VisitTypeCode.h"

namespace completion {

TVisitType SetVisitTypeCode(const TVisitKindChoice& choice, const TVisitTypeCodes& codes,
                            const QString& category) {
    // Starting from the caller's category lets the cases below that set only Code leave it alone.
    TVisitType type{QString(), category};
    switch (choice.Kind) {
    case TVisitKind::PhoneSimple:
        type = {codes.PhoneSimple, QStringLiteral("T")};
        break;
    case TVisitKind::PhoneComplex:
        type = {codes.PhoneComplex, QStringLiteral("T")};
        break;
    case TVisitKind::InitialOffice:
        type.Code = codes.InitialOffice;
        break;
    case TVisitKind::SubsequentOffice:
        type.Code = codes.SubsequentOffice;
        break;
    case TVisitKind::OrientationClass:
        type.Code = codes.OrientationClass;
        break;
    // Unlike the phone kinds, a letter has "T" only if the caller passed it, as SetEClinic returns
    // for letters.
    case TVisitKind::Letter:
        type.Code = codes.Letter;
        break;
    case TVisitKind::None:
        break;
    }
    // Runs after the switch so that "0" replaces whatever code was chosen; a phone visit's "T"
    // remains.
    if (choice.NoFile)
        type.Code = QStringLiteral("0");
    return type;
}

} // namespace completion
