#pragma once
// The "Visit Related To" frame: a Yes and a No check box for each visit-related condition
// question, kept consistent after every click.
#include "encounter/VisitRelatedRules.h"

#include <QWidget>

#include <array>

class QCheckBox;

class TfraVisitRelated : public QWidget {
    Q_OBJECT
public:
    explicit TfraVisitRelated(QWidget* parent = nullptr);

    // Stores the conditions and enables each pair by whether its question applies.
    void InitAllow(const TSCConditions& conditions);
    // Shows the answers on the enabled pairs.
    void InitRelated(const TVQEData& data);
    // Copies the answers the boxes hold into `data`.
    void GetRelated(TVQEData& data) const;

    const TSCConditions& Conditions() const { return FConditions; }
    bool ServiceConnectedYesChecked() const { return FBoxes.YesChecked(TVisitQuestion::SC); }
    QCheckBox* YesBox(TVisitQuestion q) const { return FYes[QuestionIndex(q)]; }
    QCheckBox* NoBox(TVisitQuestion q) const { return FNo[QuestionIndex(q)]; }

private:
    void BoxClicked(TVisitQuestion q, bool yesBox);
    void ReadBoxes();
    void ShowBoxes();

    TSCConditions FConditions;
    TVisitRelatedBoxes FBoxes;
    std::array<QCheckBox*, kVisitQuestionCount> FYes{};
    std::array<QCheckBox*, kVisitQuestionCount> FNo{};
};
