#pragma once
// The controls of the "Enter Information" page and the state its behaviour keeps, shared by
// the page's units (EnterInfoPage.cpp builds them; the _dosing, _outsidelab and
// _complications units give them their behaviour).
#include "foundation/controls/KDComboBox.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <array>

struct TEnterInfoControls {
    QTabWidget* pcInfo = nullptr;
    QWidget* tsOLD = nullptr;
    QWidget* tsNewFSEntry = nullptr;
    QWidget* tsComplications = nullptr;
    QWidget* tsHidden = nullptr;
    QLineEdit* edtNewInr = nullptr;
    QLineEdit* edtNewHCT = nullptr;
    QDateEdit* dtpINR = nullptr;
    QLineEdit* edtLoc = nullptr;
    QLineEdit* edtLPhone = nullptr;
    QLineEdit* edtLFax = nullptr;
    QPushButton* btnINRClose = nullptr;
    QPushButton* btnCancel = nullptr;
    QLabel* lblHx = nullptr;
    QPushButton* btnYHx = nullptr;
    QPushButton* btnNHx = nullptr;
    QGroupBox* gbxFeeBasis = nullptr;
    QRadioButton* rbFeeNo = nullptr;
    QRadioButton* rbFeePrimary = nullptr;
    QRadioButton* rbFeeSecondary = nullptr;
    QDateEdit* dtpFeeExpires = nullptr;
    QDateEdit* dtpStandingOrder = nullptr;
    QLabel* lblNewHead = nullptr;
    QLabel* lblNEInr = nullptr;
    QLabel* lblNEInrDate = nullptr;
    QLabel* lblNENoteDate = nullptr;
    QLabel* lblNETWD = nullptr;
    QFrame* pnlNewCom = nullptr;
    QLineEdit* edtPtNote = nullptr;
    QPlainTextEdit* memNCom = nullptr;
    QPushButton* btnNEntry = nullptr;
    QPushButton* btnClose = nullptr;
    QPushButton* btnCanEnt = nullptr;
    QPushButton* btnNoINR = nullptr;
    QPushButton* btnMissedAppt = nullptr;
    QGroupBox* gbxDailyDosing = nullptr;
    QLineEdit* edtTotT = nullptr;
    QLineEdit* edtTotM = nullptr;
    TKDComboBox* cboPS = nullptr;
    QLabel* lblPS = nullptr;
    QCheckBox* ckbTWD = nullptr;
    QLabel* lblAMMeds = nullptr;
    QPushButton* btnDD = nullptr;
    QPushButton* btnCanDose = nullptr;
    QCheckBox* ckbMCDeath = nullptr;
    QCheckBox* ckbMCR = nullptr;
    QCheckBox* ckbMCH = nullptr;
    QCheckBox* ckbMChgb = nullptr;
    QCheckBox* ckbMCtran = nullptr;
    QCheckBox* ckbMCother = nullptr;
    QCheckBox* ckbMinorC = nullptr;
    QCheckBox* ckbTT = nullptr;
    QCheckBox* ckbCC = nullptr;
    QGroupBox* gbxCompComments = nullptr;
    QPlainTextEdit* memMCother = nullptr;
    QDateEdit* dtpComp = nullptr;
    QPushButton* btnFileC = nullptr;
    QLabel* lblHiddenDone = nullptr;
    std::array<QLineEdit*, 7> edtCT{};
    std::array<QLineEdit*, 7> edtCM{};
    QPushButton* btnCCom = nullptr;  // "&File on completion"
    QPushButton* btnXComp = nullptr; // "&Cancel" of the complications

    // The dosing grid's own state.
    float PillStrength = 0;
    float RememberedPillStrength = 0;
    float DefaultPillStrength = 0;
    bool NewPatient = false;
    QString LastDailySchedule;
    bool WindowLoaded = false; // warnings wait until the window is fully loaded
    bool ScreenReader = false;
    // A warning is shown once per value typed: until the focus really leaves the day field it
    // was typed in (the warning box taking the activation for a moment does not count).
    bool TabCutWarned = false; // the fraction warning was shown for the value being typed
    bool DosageWarned = false; // the daily-maximum warning likewise
    bool Normalising = false;  // a day field is rewriting its own text
    int WritingGrid = 0;       // the program writes day fields (no sums follow their changes)
    // The part of a field's text a warning selected, while it stands: the next keys typed go on
    // with the value instead of replacing it, and the selection follows the value.
    QLineEdit* WarnedField = nullptr;
    int WarnedStart = 0;
    int WarnedLength = 0;
    bool WarnedAll = false; // the whole text (daily maximum), else the fraction digits
    bool ExtendingWarned = false;
    std::array<QLabel*, 2> lblUnits{}; // "tab" and "mg" after the totals
    // The complications.
    int ComplicationCode = 0;
};
