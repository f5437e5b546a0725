#pragma once
// The answers to the visit-related condition questions: −1 not answered, 0 No, 1 Yes. One
// instance lives for the whole run and is never cleared, so a later completion offers the
// earlier answers again.
#include "encounter/VisitQuestions.h"

#include <QString>

#include <array>

class TVQEData {
public:
    int Related(TVisitQuestion q) const { return FRelated[QuestionIndex(q)]; }
    // Records FSCChanged when the answer differs.
    void SetRelated(TVisitQuestion q, int answer);

    int SCRelated() const { return Related(TVisitQuestion::SC); }
    int AORelated() const { return Related(TVisitQuestion::AO); }
    int IRRelated() const { return Related(TVisitQuestion::IR); }
    int ECRelated() const { return Related(TVisitQuestion::EC); }
    int MSTRelated() const { return Related(TVisitQuestion::MST); }
    int HNCRelated() const { return Related(TVisitQuestion::HNC); }
    int CVRelated() const { return Related(TVisitQuestion::CV); }
    int SHADRelated() const { return Related(TVisitQuestion::SHAD); }

    // Every answer back to −1.
    void Clear();

    bool FSCChanged = false;
    bool Updated = false; // kept with the answers; nothing reads it

private:
    std::array<int, kVisitQuestionCount> FRelated = {-1, -1, -1, -1, -1, -1, -1, -1};
};

// The program's one set of answers.
TVQEData& ProgramVQEData();

// The answers as they travel in the encounter message:
// ^SC~a^AO~b^IR~c^EC~d^MST~e^HNC~f^CV~g^SHAD~h, an unanswered question leaving its value empty.
QString GetSCString(const TVQEData& data);
