// The visit-related condition rules by tables: the server's line, the consistency of the check
// box pairs, the order of the OK checks and the encoded answers.
#include "encounter/SCConditions.h"
#include "encounter/VQEData.h"
#include "encounter/VisitRelatedRules.h"

#include <gtest/gtest.h>

namespace {

using Q = TVisitQuestion;

// The tests run the condition rules on plain data, with no widgets or server. Conditions say which
// questions apply, answer data holds what was given, and a set of box pairs stands between them:
// it is filled from both, changed by clicks under the rules, and read back into the data. The OK
// check then looks for the first answer still missing, and the encoder writes the answers as one
// string. Small helpers build each starting state, so a test lists only the questions it needs.
TSCConditions Applying(std::initializer_list<Q> questions) {
    TSCConditions c;
    for (Q q : questions) {
        c.Allow[QuestionIndex(q)] = true;
        c.AskAny = true;
    }
    return c;
}

TVQEData Answers(std::initializer_list<std::pair<Q, int>> answers) {
    TVQEData data;
    for (auto [q, a] : answers)
        data.SetRelated(q, a);
    // Setting an answer raises the change flag. Lowering it again makes the data look like answers
    // that were already there.
    data.FSCChanged = false;
    return data;
}

TEST(VisitConditions, TheServerLineGivesAllowAndDefaultPerQuestionAndMissingFieldsAreFalse) {
    // The line has eight fields parted by semicolons, each allow^default, in the order of the
    // questions. The fifth, 1^1, is MST with both set.
    const TSCConditions all = ParseSCConditions(QStringLiteral("1^0;0^0;0^0;0^0;1^1;0^0;1^0;0^1"));
    EXPECT_TRUE(all.AskAny);
    EXPECT_TRUE(all.SCAllow());
    EXPECT_FALSE(all.AOAllow());
    EXPECT_TRUE(all.MSTAllow());
    EXPECT_TRUE(all.Dflt[QuestionIndex(Q::MST)]);
    EXPECT_TRUE(all.CVAllow());
    EXPECT_FALSE(all.SHDAllow());
    // The last field is 0^1: the default is kept even though the question does not apply.
    EXPECT_TRUE(all.Dflt[QuestionIndex(Q::SHAD)]);

    // Defaults alone or a missing line ask nothing; at least one question must be allowed.
    EXPECT_FALSE(ParseSCConditions(QStringLiteral("0^0;0^0;0^0;0^0;0^0;0^0;0^0;0^0")).AskAny);
    EXPECT_FALSE(ParseSCConditions(QString()).AskAny);
    // Only "1" is true; a short line leaves the rest false.
    const TSCConditions shortLine = ParseSCConditions(QStringLiteral("1;Y^1;2^1"));
    EXPECT_TRUE(shortLine.SCAllow());
    // The first field has no caret, so its default is missing and counts as false. In the second,
    // Y is not a true value, but the 1 after the caret still is.
    EXPECT_FALSE(shortLine.Dflt[0]);
    EXPECT_FALSE(shortLine.AOAllow());
    EXPECT_TRUE(shortLine.Dflt[1]);
    EXPECT_FALSE(shortLine.IRAllow());
    EXPECT_FALSE(shortLine.HNCAllow());
}

TEST(VisitConditions, EncodedAnswersLeaveUnansweredQuestionsEmpty) {
    // An answer of 1 or 0 is written after the tilde and an unanswered question leaves it empty.
    // The names and their order do not depend on which answers are given.
    struct TCase {
        TVQEData Data;
        const char* Expected;
    };
    const TCase cases[] = {
        {Answers({}), "^SC~^AO~^IR~^EC~^MST~^HNC~^CV~^SHAD~"},
        {Answers({{Q::SC, 0}}), "^SC~0^AO~^IR~^EC~^MST~^HNC~^CV~^SHAD~"},
        {Answers({{Q::SC, 1}, {Q::MST, 0}}), "^SC~1^AO~^IR~^EC~^MST~0^HNC~^CV~^SHAD~"},
        {Answers({{Q::SC, 0},
                  {Q::AO, 1},
                  {Q::IR, 0},
                  {Q::EC, 1},
                  {Q::MST, 1},
                  {Q::HNC, 0},
                  {Q::CV, 1},
                  {Q::SHAD, 0}}),
         "^SC~0^AO~1^IR~0^EC~1^MST~1^HNC~0^CV~1^SHAD~0"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(GetSCString(c.Data), QLatin1String(c.Expected));
}

TEST(VisitConditions, SettersRecordAChangeOnlyWhenTheAnswerDiffers) {
    TVQEData data;
    // A fresh answer is already -1, so setting -1 again is no change.
    data.SetRelated(Q::AO, -1);
    EXPECT_FALSE(data.FSCChanged);
    data.SetRelated(Q::AO, 1);
    EXPECT_TRUE(data.FSCChanged);
    EXPECT_EQ(data.AORelated(), 1);
    data.Clear();
    EXPECT_EQ(data.AORelated(), -1);
}

// Builds the state a dialog would open with. The boxes are enabled first and the stored answers
// placed on them afterwards.
TVisitRelatedBoxes Shown(const TSCConditions& c, const TVQEData& data) {
    TVisitRelatedBoxes boxes;
    InitAllow(boxes, c);
    InitRelated(boxes, c, data);
    return boxes;
}

// Imitates a check box: the box toggles before the rules run, so they see the new state and are
// told which side was clicked. Enabled is not looked at here; the tests choose boxes that could be
// clicked.
void Click(TVisitRelatedBoxes& boxes, const TSCConditions& c, Q q, bool yes) {
    auto& box = yes ? boxes.Yes : boxes.No;
    box[QuestionIndex(q)] = !box[QuestionIndex(q)];
    ApplyVisitRelatedRules(boxes, c, TVisitRelatedClick{q, yes});
}

TEST(VisitConditions, ACheckedBoxUnchecksItsPartnerAndUncheckingLeavesThePairEmpty) {
    const TSCConditions c = Applying({Q::MST, Q::HNC});
    TVisitRelatedBoxes boxes = Shown(c, {});
    Click(boxes, c, Q::MST, true);
    EXPECT_TRUE(boxes.YesChecked(Q::MST));
    // Clicking No while Yes is checked moves the answer over, so the two are never checked
    // together.
    Click(boxes, c, Q::MST, false);
    EXPECT_FALSE(boxes.YesChecked(Q::MST));
    EXPECT_TRUE(boxes.NoChecked(Q::MST));
    // The second click on No empties the pair. Yes does not come back, and the question counts as
    // unanswered again.
    Click(boxes, c, Q::MST, false);
    EXPECT_FALSE(boxes.YesChecked(Q::MST));
    EXPECT_FALSE(boxes.NoChecked(Q::MST));
    EXPECT_FALSE(boxes.IsEnabled(Q::SC));
    EXPECT_TRUE(boxes.IsEnabled(Q::HNC));
}

TEST(VisitConditions, ServiceConnectedYesClearsAndDisablesTheFourExposuresAndNoGivesThemBack) {
    const TSCConditions c = Applying({Q::SC, Q::AO, Q::IR, Q::EC, Q::SHAD, Q::MST});
    // The four exposures start at No, so that the test can see them being cleared and not merely
    // staying empty. MST is answered too, as the control that must not change.
    TVisitRelatedBoxes boxes =
        Shown(c, Answers({{Q::AO, 0}, {Q::IR, 0}, {Q::EC, 0}, {Q::SHAD, 0}, {Q::MST, 1}}));
    ASSERT_TRUE(boxes.NoChecked(Q::AO));
    Click(boxes, c, Q::SC, true);
    for (Q q : {Q::AO, Q::IR, Q::EC, Q::SHAD}) {
        EXPECT_FALSE(boxes.IsEnabled(q));
        EXPECT_FALSE(boxes.YesChecked(q) || boxes.NoChecked(q));
    }
    // MST is not one of the exposures tied to service connection and keeps both its state and its
    // answer.
    EXPECT_TRUE(boxes.IsEnabled(Q::MST));
    EXPECT_TRUE(boxes.YesChecked(Q::MST));
    // This click moves Service Connected from Yes to No, which unlocks the exposures.
    Click(boxes, c, Q::SC, false);
    for (Q q : {Q::SC, Q::AO, Q::IR, Q::EC, Q::SHAD})
        EXPECT_TRUE(boxes.IsEnabled(q));

    // With only those applicable, OK passes with SC answered Yes.
    const TSCConditions five = Applying({Q::SC, Q::AO, Q::IR, Q::EC, Q::SHAD});
    TVisitRelatedBoxes yes = Shown(five, {});
    Click(yes, five, Q::SC, true);
    TVQEData data;
    GetRelated(yes, data);
    // The exposures have no answers in the data, but a Yes to Service Connected means they are not
    // demanded.
    EXPECT_FALSE(FirstMissingAnswer(five, data, yes.YesChecked(Q::SC)).has_value());
    EXPECT_EQ(GetSCString(data), QStringLiteral("^SC~1^AO~^IR~^EC~^MST~^HNC~^CV~^SHAD~"));
}

TEST(VisitConditions, AnExposureAnsweredYesTurnsAnApplicableServiceConnectedToNo) {
    // Each exposure is tried alone with Service Connected, so none can pass because of another's
    // effect.
    for (Q exposure : {Q::AO, Q::IR, Q::EC, Q::SHAD}) {
        const TSCConditions c = Applying({Q::SC, exposure});
        TVisitRelatedBoxes boxes = Shown(c, {});
        Click(boxes, c, exposure, true);
        EXPECT_TRUE(boxes.NoChecked(Q::SC)) << QuestionIndex(exposure);
        EXPECT_FALSE(boxes.YesChecked(Q::SC));
        // Not applicable: Service Connected is left alone.
        const TSCConditions without = Applying({exposure});
        // The same click without Service Connected applicable must not put an answer on a question
        // nobody was asked.
        TVisitRelatedBoxes alone = Shown(without, {});
        Click(alone, without, exposure, true);
        EXPECT_FALSE(alone.NoChecked(Q::SC));
    }
}

TEST(VisitConditions, ShownAnswersFollowTheRulesAndAnUnansweredCombatVetStartsAtYes) {
    const TSCConditions c = Applying({Q::SC, Q::AO, Q::CV, Q::MST});
    // A Yes to service connection wins over an earlier exposure answer.
    TVisitRelatedBoxes boxes = Shown(c, Answers({{Q::SC, 1}, {Q::AO, 1}, {Q::MST, 0}}));
    // The stored answers say Yes to both, which clicks could not produce. On opening, Service
    // Connected is kept and Agent Orange is cleared and locked.
    EXPECT_TRUE(boxes.YesChecked(Q::SC));
    EXPECT_FALSE(boxes.IsEnabled(Q::AO));
    EXPECT_FALSE(boxes.YesChecked(Q::AO));
    EXPECT_TRUE(boxes.NoChecked(Q::MST));
    // Combat Vet has no stored answer here. The preset depends on it being applicable, as the last
    // check of this test shows.
    EXPECT_TRUE(boxes.YesChecked(Q::CV));
    // An answered Combat Vet is shown as answered; one that does not apply stays clear.
    EXPECT_TRUE(Shown(c, Answers({{Q::CV, 0}})).NoChecked(Q::CV));
    EXPECT_FALSE(Shown(Applying({Q::SC}), {}).YesChecked(Q::CV));
}

TEST(VisitConditions, AnswersAreReadOnlyFromEnabledBoxes) {
    TVisitRelatedBoxes boxes;
    boxes.Yes[QuestionIndex(Q::SC)] = true;
    boxes.Enabled[QuestionIndex(Q::SC)] = true;
    boxes.No[QuestionIndex(Q::MST)] = true;
    boxes.Enabled[QuestionIndex(Q::MST)] = true;
    boxes.Yes[QuestionIndex(Q::AO)] = true; // disabled
    // Agent Orange starts with a stored No and a checked but disabled Yes box. Reading the boxes
    // must give neither of the two: the answer becomes empty.
    TVQEData data = Answers({{Q::AO, 0}});
    GetRelated(boxes, data);
    EXPECT_EQ(GetSCString(data), QStringLiteral("^SC~1^AO~^IR~^EC~^MST~0^HNC~^CV~^SHAD~"));
}

TEST(VisitConditions, OkChecksTheQuestionsInTheirOrderAndStopsAtTheFirstMissing) {
    // ScYes is passed beside the data because the check takes the state of the Service Connected
    // Yes box as an argument of its own.
    struct TCase {
        TSCConditions Conditions;
        TVQEData Data;
        bool ScYes;
        const char* Subject; // empty: all answered
        const char* Caption;
    };
    // With all eight questions applicable, each row answers a little more than the one before, so
    // the reported subject moves along the order. Where Service Connected is Yes, the check goes
    // from it straight to MST, and the last of these rows passes with no Shipboard Hazard answer.
    const TSCConditions every = Applying({Q::SC, Q::AO, Q::IR, Q::EC, Q::MST, Q::HNC, Q::CV, Q::SHAD});
    const TCase cases[] = {
        {every, {}, false, "Service Connected Condition", "Service Connection Required"},
        {every, Answers({{Q::SC, 0}}), false, "Agent Orange Exposure", "Agent Orange Exposure Required"},
        {every, Answers({{Q::SC, 0}, {Q::AO, 0}}), false, "Ionizing Radiation",
         "Ionizing Radiation Required"},
        {every, Answers({{Q::SC, 0}, {Q::AO, 0}, {Q::IR, 0}}), false, "Southwest Asia Condition",
         "Southwest Asia Condition Required"},
        {every, Answers({{Q::SC, 1}}), true, "MST", "MST Required"},
        {every, Answers({{Q::SC, 1}, {Q::MST, 1}}), true, "Head and/or Neck Cancer",
         "Head and/or Neck Cancer Required"},
        {every, Answers({{Q::SC, 1}, {Q::MST, 1}, {Q::HNC, 0}}), true, "Combat Veteran",
         "Service Connection Required"},
        {every,
         Answers({{Q::SC, 0}, {Q::AO, 0}, {Q::IR, 0}, {Q::EC, 0}, {Q::MST, 1}, {Q::HNC, 0}, {Q::CV, 1}}),
         false, "Shipboard Hazard and Defence", "Shipboard Hazard and Defence Required"},
        {every, Answers({{Q::SC, 1}, {Q::MST, 1}, {Q::HNC, 0}, {Q::CV, 1}}), true, "", ""},
        // Questions that do not apply are never asked for.
        {Applying({Q::MST}), Answers({{Q::MST, 0}}), false, "", ""},
        {Applying({}), {}, false, "", ""},
    };
    for (const TCase& c : cases) {
        const auto missing = FirstMissingAnswer(c.Conditions, c.Data, c.ScYes);
        // An empty subject marks a row that must pass. The message text is read only if the check
        // fails, which is when a missing answer exists to read it from.
        if (!*c.Subject) {
            EXPECT_FALSE(missing.has_value()) << missing->Text.toStdString();
            continue;
        }
        // Fatal, because the lines below read the text and caption out of the optional value.
        ASSERT_TRUE(missing.has_value()) << c.Subject;
        EXPECT_EQ(missing->Text, QStringLiteral("Need to choose Yes or No for %1 to receive VQE credit.")
                                     .arg(QLatin1String(c.Subject)));
        EXPECT_EQ(missing->Caption, QLatin1String(c.Caption));
    }
}

} // namespace
