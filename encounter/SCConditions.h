#pragma once
// Which visit-related condition questions apply to a patient, encounter date and location, and
// the server's default answer for each, as "KDWVQE SCSEL" answers them.
#include "encounter/VisitQuestions.h"

#include <QString>

#include <array>

struct TSCConditions {
    std::array<bool, kVisitQuestionCount> Allow{};
    std::array<bool, kVisitQuestionCount> Dflt{};
    bool AskAny = false; // at least one question applies

    bool Allows(TVisitQuestion q) const { return Allow[QuestionIndex(q)]; }
    bool SCAllow() const { return Allows(TVisitQuestion::SC); }
    bool AOAllow() const { return Allows(TVisitQuestion::AO); }
    bool IRAllow() const { return Allows(TVisitQuestion::IR); }
    bool ECAllow() const { return Allows(TVisitQuestion::EC); }
    bool MSTAllow() const { return Allows(TVisitQuestion::MST); }
    bool HNCAllow() const { return Allows(TVisitQuestion::HNC); }
    bool CVAllow() const { return Allows(TVisitQuestion::CV); }
    bool SHDAllow() const { return Allows(TVisitQuestion::SHAD); }
};

// The server's line: eight ";" fields, each allow "^" default, a value true exactly when it is
// "1". A missing field or piece is false.
TSCConditions ParseSCConditions(const QString& line);
