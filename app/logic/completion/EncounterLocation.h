#pragma once
// Where the encounter is credited (SetEClinic): the phone location for phone visits and
// letters, the face-to-face location otherwise, the no-credit location when nothing is filed.
#include "app/logic/completion/VisitKind.h"

#include <QString>

namespace completion {

struct TEncounterLocations {
    QString FaceToFace, Phone, NoCredit;
};

struct TEncounterPlace {
    QString Location;
    QString Category; // "T" by phone or letter, else "A"
};

TEncounterPlace SetEClinic(const TVisitKindChoice& choice, const TEncounterLocations& locations);

} // namespace completion
