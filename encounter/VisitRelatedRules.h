#pragma once
// The Yes/No check box pairs of the visit-related conditions and the rules that keep them
// consistent, as plain state so the rules run without a window.
#include "encounter/SCConditions.h"
#include "encounter/VQEData.h"

#include <QString>

#include <array>
#include <optional>

struct TVisitRelatedBoxes {
    std::array<bool, kVisitQuestionCount> Yes{};
    std::array<bool, kVisitQuestionCount> No{};
    std::array<bool, kVisitQuestionCount> Enabled{}; // a pair is enabled or disabled as one

    bool YesChecked(TVisitQuestion q) const { return Yes[QuestionIndex(q)]; }
    bool NoChecked(TVisitQuestion q) const { return No[QuestionIndex(q)]; }
    bool IsEnabled(TVisitQuestion q) const { return Enabled[QuestionIndex(q)]; }
};

// A click on one box of a pair (its state already changed by the click).
struct TVisitRelatedClick {
    TVisitQuestion Question;
    bool YesBox;
};

// The rules run after every click: a checked box unchecks its partner; Service Connected Yes
// clears and disables Agent Orange, Ionizing Radiation, Southwest Asia and Shipboard Hazard
// (otherwise those pairs and Service Connected follow their Allow); MST, Head and/or Neck
// Cancer and Combat Vet always follow their Allow; any of those four answered Yes turns an
// applicable Service Connected to No.
void ApplyVisitRelatedRules(TVisitRelatedBoxes& boxes, const TSCConditions& conditions,
                            std::optional<TVisitRelatedClick> click = std::nullopt);

// Each pair enabled exactly when its question applies.
void InitAllow(TVisitRelatedBoxes& boxes, const TSCConditions& conditions);

// The answers shown on the enabled pairs (−1 clears both boxes, 0 No, 1 Yes), the rules run
// after each pair; an applicable, unanswered Combat Vet starts at Yes.
void InitRelated(TVisitRelatedBoxes& boxes, const TSCConditions& conditions, const TVQEData& data);

// The answers the boxes hold: 1 for an enabled, checked Yes, 0 for an enabled, checked No,
// else −1.
void GetRelated(const TVisitRelatedBoxes& boxes, TVQEData& data);

// The first applicable question left unanswered, as the message that asks for it.
struct TMissingAnswer {
    QString Text;
    QString Caption;
};
std::optional<TMissingAnswer> FirstMissingAnswer(const TSCConditions& conditions, const TVQEData& data,
                                                 bool serviceConnectedYesChecked);
