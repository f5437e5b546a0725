#pragma once
// The eight visit-related condition questions, in the order every answer, server record and
// encoded text uses.
#include <array>

enum class TVisitQuestion { SC, AO, IR, EC, MST, HNC, CV, SHAD };

inline constexpr int kVisitQuestionCount = 8;

inline constexpr std::array<TVisitQuestion, kVisitQuestionCount> kVisitQuestions = {
    TVisitQuestion::SC,  TVisitQuestion::AO,  TVisitQuestion::IR, TVisitQuestion::EC,
    TVisitQuestion::MST, TVisitQuestion::HNC, TVisitQuestion::CV, TVisitQuestion::SHAD};

inline constexpr int QuestionIndex(TVisitQuestion q) {
    return static_cast<int>(q);
}
