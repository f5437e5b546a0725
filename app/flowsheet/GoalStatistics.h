#pragma once

// The two statistic boxes of the Demographics page, both computed by the server:
// percent of INRs in goal ("KDTV1 PCGOAL", with "&Switch" between stable and all visits)
// and the show rate ("KDTV2 SHOWRATE").

#include "app/flowsheet/InrChart.h"

#include <QGroupBox>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;

inline constexpr char16_t kPercentStableTitle[] = u"Percent in Goal (stable):";
inline constexpr char16_t kPercentAllTitle[] = u"Percent in Goal (ALL):";

// Calls "KDTV1 PCGOAL" with the patient and the flag ("1" stable visits only, empty all
// visits) and returns its reply line. The main window supplies it (through the call layer).
using TPercentInGoalCall = std::function<QString(const QString& flag)>;

// objectName "gbxPercentGoal"; children "lblPercent", "lblPercentCount", "btnSwitch".
class TPercentInGoalBox : public QGroupBox {
    Q_OBJECT
public:
    explicit TPercentInGoalBox(QWidget* parent = nullptr);

    void SetCaller(TPercentInGoalCall call) { FCall = std::move(call); }
    void SetSpeech(const TSpeechHooks& hooks) { FSpeech = hooks; }

    // Start-up: the flag to pass ("1") and titles the box "Percent in Goal (stable):".
    QString StartUpFlag();
    // Shows a "KDTV1 PCGOAL" reply line: piece 1 + "%", "of " + piece 2 + " INR values:", or
    // "None" and an empty count when no value was counted.
    void ShowReply(const QString& reply);
    QString Reply() const { return FReply; }
    // "&Switch": toggles stable/all, calls the server and shows the reply. Without a caller,
    // or when the call throws (the call layer has reported it), the box stays as it was.
    void Switch();
    // The goal changed: the figure was computed for the old goal.
    void GreyOut();

private:
    QLabel* FPercent = nullptr;
    QLabel* FCount = nullptr;
    QPushButton* FSwitch = nullptr;
    TPercentInGoalCall FCall;
    TSpeechHooks FSpeech;
    QString FReply;
};

// objectName "gbxShowRate" (title "Show Rate"); children "lblShowRate", "lblShowRateCount".
class TShowRateBox : public QGroupBox {
    Q_OBJECT
public:
    explicit TShowRateBox(QWidget* parent = nullptr);

    // Shows a "KDTV2 SHOWRATE" reply line: piece 1 + "%" and "of " + piece 2 + " visits:",
    // or "None" and an empty count when piece 1 is empty.
    void ShowReply(const QString& reply);
    QString Reply() const { return FReply; }

private:
    QLabel* FRate = nullptr;
    QLabel* FCount = nullptr;
    QString FReply;
};
