/*
 * Picks location and category together from the visit kind, then lets the no-file flag replace the
 * location alone.
 */
#include "app/logic/completion/EncounterLocation.h"

namespace completion {

TEncounterPlace SetEClinic(const TVisitKindChoice& choice, const TEncounterLocations& locations) {
    // None counts as face-to-face, like the office kinds.
    const bool remote = choice.Kind == TVisitKind::PhoneSimple || choice.Kind == TVisitKind::PhoneComplex ||
                        choice.Kind == TVisitKind::Letter;
    TEncounterPlace place = remote ? TEncounterPlace{locations.Phone, QStringLiteral("T")}
                                   : TEncounterPlace{locations.FaceToFace, QStringLiteral("A")};
    // Must follow the choice above: an unfiled phone visit gets NoCredit but keeps "T".
    if (choice.NoFile)
        place.Location = locations.NoCredit; // the category stays as just set
    return place;
}

} // namespace completion
