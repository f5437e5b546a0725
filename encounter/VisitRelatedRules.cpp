/*
 * Holds the rules for the condition boxes as functions on plain data, without widgets. InitAllow
 * sets which pairs are enabled, InitRelated fills these from stored answers,
 * ApplyVisitRelatedRules restores consistency after each change, and GetRelated turns the boxes
 * back into answers. FirstMissingAnswer then works on those answers, so it needs GetRelated to
 * have run.
 */
#include "encounter/VisitRelatedRules.h"

namespace {

using Q = TVisitQuestion;

// The questions a service-connected Yes makes moot.
constexpr Q kCoveredBySC[] = {Q::AO, Q::IR, Q::EC, Q::SHAD};

void SetEnabled(TVisitRelatedBoxes& boxes, Q q, bool enabled) {
    boxes.Enabled[QuestionIndex(q)] = enabled;
}

void Uncheck(TVisitRelatedBoxes& boxes, Q q) {
    boxes.Yes[QuestionIndex(q)] = false;
    boxes.No[QuestionIndex(q)] = false;
}

} // namespace

void ApplyVisitRelatedRules(TVisitRelatedBoxes& boxes, const TSCConditions& conditions,
                            std::optional<TVisitRelatedClick> click) {
    // The click decides which box of a pair survives when both are checked; without one, both
    // would stay.
    if (click) {
        const int k = QuestionIndex(click->Question);
        if (click->YesBox && boxes.Yes[k])
            boxes.No[k] = false;
        else if (!click->YesBox && boxes.No[k])
            boxes.Yes[k] = false;
    }
    if (boxes.YesChecked(Q::SC)) {
        // These pairs lose their marks as well as being disabled, so no hidden Yes can trigger the
        // SC No below.
        for (Q q : kCoveredBySC) {
            Uncheck(boxes, q);
            SetEnabled(boxes, q, false);
        }
    } else {
        for (Q q : {Q::SC, Q::AO, Q::IR, Q::EC, Q::SHAD})
            SetEnabled(boxes, q, conditions.Allows(q));
    }
    for (Q q : {Q::MST, Q::HNC, Q::CV})
        SetEnabled(boxes, q, conditions.Allows(q));
    bool coveredYes = false;
    for (Q q : kCoveredBySC)
        coveredYes = coveredYes || boxes.YesChecked(q);
    // Reached with a covered Yes only when SC Yes is unchecked. A Yes for AO, for example, then
    // answers SC with No, provided SC applies.
    if (coveredYes && conditions.SCAllow()) {
        boxes.Yes[QuestionIndex(Q::SC)] = false;
        boxes.No[QuestionIndex(Q::SC)] = true;
    }
}

void InitAllow(TVisitRelatedBoxes& boxes, const TSCConditions& conditions) {
    for (Q q : kVisitQuestions)
        SetEnabled(boxes, q, conditions.Allows(q));
}

void InitRelated(TVisitRelatedBoxes& boxes, const TSCConditions& conditions, const TVQEData& data) {
    // SC comes first in kVisitQuestions, and this matters: a stored SC Yes disables AO, IR, EC and
    // SHAD before their turn, so their stored answers are skipped.
    for (Q q : kVisitQuestions) {
        if (!boxes.IsEnabled(q))
            continue;
        const int k = QuestionIndex(q);
        const int answer = data.Related(q);
        boxes.Yes[k] = answer == 1;
        boxes.No[k] = answer == 0;
        // For -1 both boxes are clear, so the click changes nothing and only the other rules take
        // effect.
        ApplyVisitRelatedRules(boxes, conditions, TVisitRelatedClick{q, answer != 0});
    }
    // An unanswered CV is preset to Yes when it applies, and GetRelated stores that as 1 unless
    // the user changes it.
    if (conditions.CVAllow() && data.CVRelated() == -1) {
        boxes.Yes[QuestionIndex(Q::CV)] = true;
        ApplyVisitRelatedRules(boxes, conditions, TVisitRelatedClick{Q::CV, true});
    }
}

void GetRelated(const TVisitRelatedBoxes& boxes, TVQEData& data) {
    for (Q q : kVisitQuestions) {
        // A disabled pair gives -1, replacing any earlier answer. If both boxes were checked, the
        // No test below would win.
        int answer = boxes.IsEnabled(q) && boxes.YesChecked(q) ? 1 : -1;
        if (boxes.IsEnabled(q) && boxes.NoChecked(q))
            answer = 0;
        data.SetRelated(q, answer);
    }
}

std::optional<TMissingAnswer> FirstMissingAnswer(const TSCConditions& conditions, const TVQEData& data,
                                                 bool serviceConnectedYesChecked) {
    struct TCheck {
        Q Question;
        bool MootWhenServiceConnected;
        const char* Subject;
        const char* Caption;
    };
    static const TCheck kChecks[] = {
        {Q::SC, false, "Service Connected Condition", "Service Connection Required"},
        {Q::AO, true, "Agent Orange Exposure", "Agent Orange Exposure Required"},
        {Q::IR, true, "Ionizing Radiation", "Ionizing Radiation Required"},
        {Q::EC, true, "Southwest Asia Condition", "Southwest Asia Condition Required"},
        {Q::MST, false, "MST", "MST Required"},
        {Q::HNC, false, "Head and/or Neck Cancer", "Head and/or Neck Cancer Required"},
        {Q::CV, false, "Combat Veteran", "Service Connection Required"},
        {Q::SHAD, true, "Shipboard Hazard and Defence", "Shipboard Hazard and Defence Required"},
    };
    for (const TCheck& check : kChecks) {
        if (!conditions.Allows(check.Question) || data.Related(check.Question) != -1)
            continue;
        // SC Yes has disabled these pairs, so GetRelated stored -1 for them; without this test
        // they would be demanded although they cannot be answered.
        if (check.MootWhenServiceConnected && serviceConnectedYesChecked)
            continue;
        return TMissingAnswer{QStringLiteral("Need to choose Yes or No for %1 to receive VQE credit.")
                                  .arg(QLatin1String(check.Subject)),
                              QLatin1String(check.Caption)};
    }
    return std::nullopt;
}
