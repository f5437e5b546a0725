#pragma once
// The visit string of the encounter call: provider | encounter code | visit type | indication
// code | service-connection answers.
#include <QString>

namespace completion {

struct TVisitStringValues {
    QString CosignerId; // empty when no co-signer or ordering provider was chosen
    QString UserId;
    QString EncounterCode;
    QString VisitTypeCode;
    QString IndicationCode;
    QString SCString; // the encoded visit-related condition answers
};

// The provider is "<co-signer>~<user>" when a co-signer is known, else the user alone; the
// indication code is sent without surrounding blanks.
QString VisitString(const TVisitStringValues& v);

} // namespace completion
