#pragma once
// The "Pt Preferences" page ("Update Patient Information"): the record-top values that
// describe the patient's care arrangements.
#include <QWidget>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class TPreferencesPage : public QWidget {
    Q_OBJECT
public:
    explicit TPreferencesPage(QWidget* parent = nullptr);

    QPlainTextEdit* memRisks;
    QCheckBox* ckbRiskNote; // "Include in Note?"
    QPlainTextEdit* memSpecial;
    QCheckBox* ckbMsgMachine;
    QCheckBox* ckbPeople;
    QPlainTextEdit* memPeople;
    QCheckBox* ckbAMMeds;
    QGroupBox* gbxComplexity; // "Level of complexity:"
    QRadioButton* rbStandard;
    QRadioButton* rbComplex;
    QCheckBox* ckbAgree; // "Signed Agreement"
    QLabel* lblStart;
    QLineEdit* edtStart;
    QLabel* lblOrient;
    QLineEdit* edtOrient;
    QLabel* lblStop;
    QLineEdit* edtStop;
    QLabel* lblDuration;
    QLineEdit* edtDuration;
    QCheckBox* ckbUndetermined; // hidden
    QCheckBox* ckbDC;           // "d/c from clinic"
    QCheckBox* ckbRestrict;     // "Restrict draw days"
    QFrame* pnlRestrict;        // "No draws on:"
    QCheckBox* ckbNoM;
    QCheckBox* ckbNoT;
    QCheckBox* ckbNoW;
    QCheckBox* ckbNoTh;
    QCheckBox* ckbNoF;
    QPushButton* btnRestrict; // "&OK" / "&Revise"
    QPushButton* btnRestrictX;
    QCheckBox* ckbBridge;     // "Eligible for LMWH Bridging"
    QCheckBox* ckbBridgeView; // "View/Edit Bridging Comments"
    QPushButton* btnApply;
    QPushButton* btnSaveExit;
};
