#pragma once
// The header above the pages: who the patient is, the last INR, the record's headline facts
// and the clinic, INR goal and indication choices.
#include <QFrame>

class QComboBox;
class QLabel;
class TKDComboBox;

class THeaderPanel : public QFrame {
    Q_OBJECT
public:
    explicit THeaderPanel(QWidget* parent = nullptr);

    QLabel* lblPtName;
    QLabel* lblSSN;
    QLabel* lblComplex;    // "Complex Patient" / "Inactive Patient"
    QLabel* lblAgree;      // signed agreement text
    QLabel* lblMsgMachine; // answering-machine permission text
    QLabel* lblPeople;     // "OK to leave anticoag message with ..."
    QLabel* lblIncomplete; // "Incomplete Entry"
    QFrame* pnlLastINR;
    QLabel* lblLastINRCap; // "Last INR:" (or "Old INR:")
    QLabel* lblLastINR;
    QLabel* lblLastINRDate;
    QLabel* lblAutoPrimCap; // "Primary Indication:"
    QLabel* lblAutoPrim;
    QLabel* lblAutoSecCap; // "Secondary Indication:"
    QLabel* lblAutoSec;
    QLabel* lblSite; // "Clinic Name:"
    TKDComboBox* cbxSite;
    QLabel* lblGoal; // "INR Goal:"
    QComboBox* cbxINRGoal;
    QLabel* lblIndic; // "Primary Indication:" / "Add'l Indication:"
    TKDComboBox* cbxIndic;
};
