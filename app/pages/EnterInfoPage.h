#pragma once
// The "Enter Information" page with its sub-pages: outside lab data, the new flowsheet
// entry with the weekly dosing grid, complications, and the hidden page that confirms a
// finished entry.
#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TKDComboBox;

class TEnterInfoPage : public QWidget {
    Q_OBJECT
public:
    explicit TEnterInfoPage(QWidget* parent = nullptr);

    QTabWidget* pcInfo;
    QWidget* tsOLD;
    QWidget* tsNewFSEntry;
    QWidget* tsComplications;
    QWidget* tsHidden;

    // Outside lab data
    QLineEdit* edtNewInr;
    QLineEdit* edtNewHCT;
    QDateEdit* dtpINR;
    QLineEdit* edtLoc;
    QLineEdit* edtLPhone;
    QLineEdit* edtLFax;
    QPushButton* btnINRClose;
    QPushButton* btnCancel;
    QLabel* lblHx; // "Add as historical entry?"
    QPushButton* btnYHx;
    QPushButton* btnNHx;
    QGroupBox* gbxFeeBasis; // hidden fee-basis fields
    QRadioButton* rbFeeNo;
    QRadioButton* rbFeePrimary;
    QRadioButton* rbFeeSecondary;
    QDateEdit* dtpFeeExpires;
    QDateEdit* dtpStandingOrder;

    // New flow sheet entry
    QLabel* lblNewHead; // "New Flow Sheet Entry:" / "Flow Sheet Entry in Progress:"
    QLabel* lblNEInr;
    QLabel* lblNEInrDate;
    QLabel* lblNENoteDate;
    QLabel* lblNETWD;
    QFrame* pnlNewCom;
    QLineEdit* edtPtNote;
    QPlainTextEdit* memNCom;
    QPushButton* btnNEntry; // "&Update", pressed by the program
    QPushButton* btnClose;
    QPushButton* btnCanEnt;
    QPushButton* btnNoINR; // "C&lear INR" / "&Undo"
    QPushButton* btnMissedAppt;

    // Weekly dosing grid, Sunday first
    QGroupBox* gbxDailyDosing;
    std::array<QLineEdit*, 7> edtCT{};
    std::array<QLineEdit*, 7> edtCM{};
    QLineEdit* edtTotT;
    QLineEdit* edtTotM;
    TKDComboBox* cboPS;
    QLabel* lblPS;     // "Pill Strength (mg):"
    QCheckBox* ckbTWD; // "Record total weekly dose"
    QLabel* lblAMMeds; // "Takes AM meds"
    QPushButton* btnDD;
    QPushButton* btnCanDose;

    // Complications
    QCheckBox* ckbMCDeath;
    QCheckBox* ckbMCR;
    QCheckBox* ckbMCH;
    QCheckBox* ckbMChgb;
    QCheckBox* ckbMCtran;
    QCheckBox* ckbMCother;
    QCheckBox* ckbMinorC;
    QCheckBox* ckbTT;
    QCheckBox* ckbCC;
    QGroupBox* gbxCompComments;
    QPlainTextEdit* memMCother;
    QDateEdit* dtpComp;
    QPushButton* btnFileC;

    QLabel* lblHiddenDone;
};
