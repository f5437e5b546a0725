/*
 * Builds a grid of Yes and No check boxes, one row per visit condition question, and mirrors their
 * state in a plain record, FBoxes. Changes go round one way: ReadBoxes copies the ticks into
 * FBoxes, a free rule function alters FBoxes, and ShowBoxes writes the result back to the widgets.
 * InitAllow has to run before InitRelated, which uses the conditions it stores.
 */
#include "encounter/TfraVisitRelated.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

struct TPairLook {
    TVisitQuestion Question;
    const char* Name;       // object names chk<Name>Yes / chk<Name>No / lbl<Name>
    const char* RowCaption; // the question, beside the two boxes
    const char* YesCaption;
    const char* NoCaption;
};

// In the order of the rows on screen. The boxes' captions name them for a screen reader; on
// screen the row shows its question alone, so an unanswered row does not read as a "No".
const TPairLook kRows[] = {
    {TVisitQuestion::SC, "SC", "Service Connected Condition", "Service Connected Condition     Yes",
     "Service Connected Condition    No"},
    {TVisitQuestion::CV, "CV", "Combat Vet (Combat Related)", "Combat Vet (Combat Related)     Yes",
     "Combat Vet (Combat Related)    No"},
    {TVisitQuestion::AO, "AO", "Agent Orange Exposure", "Agent Orange Exposure     Yes",
     "Agent Orange Exposure    No"},
    {TVisitQuestion::IR, "IR", "Ionizing Radiation Exposure", "Ionizing Radiation Exposure     Yes",
     "Ionizing Radiation Exposure    No"},
    {TVisitQuestion::EC, "EC", "Southwest Asia Conditions", "Southwest Asia Conditions     Yes",
     "Southwest Asia Conditions     No"},
    {TVisitQuestion::SHAD, "SHAD", "Shipboard Hazard and Defense", "Shipboard Hazard and Defense     Yes",
     "Shipboard Hazard and Defense     No"},
    {TVisitQuestion::MST, "MST", "MST", "MST     Yes", "MST     No"},
    {TVisitQuestion::HNC, "HNC", "Head and/or Neck Cancer", "Head and/or Neck Cancer    Yes",
     "Head and/or Neck Cancer    No"},
};

} // namespace

TfraVisitRelated::TfraVisitRelated(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("fraVisitRelated"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* group = new QGroupBox(QStringLiteral("Visit Related To"), this);
    group->setObjectName(QStringLiteral("gbVisitRelatedTo"));
    outer->addWidget(group);
    auto* grid = new QGridLayout(group);
    grid->setVerticalSpacing(1);
    grid->addWidget(new QLabel(QStringLiteral("Yes"), group), 0, 0, Qt::AlignHCenter);
    grid->addWidget(new QLabel(QStringLiteral("No"), group), 0, 1, Qt::AlignHCenter);
    int row = 1;
    for (const TPairLook& look : kRows) {
        // The arrays are indexed by question and the grid by row, so rows can be reordered freely.
        // A question without a row would leave null pointers for ReadBoxes and ShowBoxes to
        // dereference.
        const int k = QuestionIndex(look.Question);
        // Both boxes are squares alone under their column heads; their captions are their
        // accessible names.
        auto* yes = new QCheckBox(group);
        yes->setObjectName(QStringLiteral("chk%1Yes").arg(QLatin1String(look.Name)));
        yes->setAccessibleName(QLatin1String(look.YesCaption));
        // Yes tags are index + 1 and No tags index + 11: index 2 gives 3 and 13. The two ranges
        // stay apart for up to ten questions.
        yes->setProperty("tag", k + 1);
        auto* no = new QCheckBox(group);
        no->setObjectName(QStringLiteral("chk%1No").arg(QLatin1String(look.Name)));
        no->setAccessibleName(QLatin1String(look.NoCaption));
        no->setProperty("tag", k + 11);
        auto* question = new QLabel(QLatin1String(look.RowCaption), group);
        question->setObjectName(QStringLiteral("lbl%1").arg(QLatin1String(look.Name)));
        grid->addWidget(yes, row, 0, Qt::AlignHCenter);
        grid->addWidget(no, row, 1, Qt::AlignHCenter);
        grid->addWidget(question, row, 2);
        FYes[k] = yes;
        FNo[k] = no;
        const TVisitQuestion q = look.Question;
        // setChecked does not emit clicked, so ShowBoxes can write ticks without re-entering
        // BoxClicked.
        connect(yes, &QCheckBox::clicked, this, [this, q] { BoxClicked(q, true); });
        connect(no, &QCheckBox::clicked, this, [this, q] { BoxClicked(q, false); });
        ++row;
    }
    ShowBoxes();
}

void TfraVisitRelated::InitAllow(const TSCConditions& conditions) {
    FConditions = conditions;
    // Reading first lets the rule function start from the ticks on screen; the :: below reaches
    // the free function that the member's name hides.
    ReadBoxes();
    ::InitAllow(FBoxes, FConditions);
    ShowBoxes();
}

void TfraVisitRelated::InitRelated(const TVQEData& data) {
    ReadBoxes();
    ::InitRelated(FBoxes, FConditions, data);
    ShowBoxes();
}

void TfraVisitRelated::GetRelated(TVQEData& data) const {
    // A const method cannot refresh FBoxes, so a copy is filled. The Yes box speaks for its pair
    // because ShowBoxes enables both together.
    TVisitRelatedBoxes boxes = FBoxes;
    for (int k = 0; k < kVisitQuestionCount; ++k) {
        boxes.Yes[k] = FYes[k]->isChecked();
        boxes.No[k] = FNo[k]->isChecked();
        boxes.Enabled[k] = FYes[k]->isEnabled();
    }
    ::GetRelated(boxes, data);
}

void TfraVisitRelated::BoxClicked(TVisitQuestion q, bool yesBox) {
    // Qt has already toggled the clicked box by now, so the record gets the new tick; the click is
    // passed on because ticks alone do not tell which box changed last.
    ReadBoxes();
    ApplyVisitRelatedRules(FBoxes, FConditions, TVisitRelatedClick{q, yesBox});
    ShowBoxes();
}

// Leaves Enabled alone: that part goes from FBoxes to the widgets, not back.
void TfraVisitRelated::ReadBoxes() {
    for (int k = 0; k < kVisitQuestionCount; ++k) {
        FBoxes.Yes[k] = FYes[k]->isChecked();
        FBoxes.No[k] = FNo[k]->isChecked();
    }
}

void TfraVisitRelated::ShowBoxes() {
    for (int k = 0; k < kVisitQuestionCount; ++k) {
        FYes[k]->setChecked(FBoxes.Yes[k]);
        FNo[k]->setChecked(FBoxes.No[k]);
        FYes[k]->setEnabled(FBoxes.Enabled[k]);
        FNo[k]->setEnabled(FBoxes.Enabled[k]);
    }
    // Focus given to the frame goes to its first usable box.
    setFocusProxy(nullptr);
    // Goes by screen order, not question index: with SC disabled and CV enabled, focus lands on
    // chkCVYes. With no pair enabled the proxy stays null.
    for (const TPairLook& look : kRows)
        if (FBoxes.IsEnabled(look.Question)) {
            setFocusProxy(FYes[QuestionIndex(look.Question)]);
            break;
        }
}
