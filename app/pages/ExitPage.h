#pragma once
// The "Exit" page: letters and notes, the next draw, lab orders, encounter data, the note
// editor's signing field and the buttons that finish the visit.
#include <QWidget>

class QCheckBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;

class TExitPage : public QWidget {
    Q_OBJECT
public:
    explicit TExitPage(QWidget* parent = nullptr);

    QFrame* pnlLettNote;
    QPushButton* btnCV;     // "Completed &Visit"
    QPushButton* btnMA;     // "Missed &Appointment "
    QPushButton* btnNote;   // "Inta&ke Note" / "Inte&rim Note"
    QGroupBox* gbxNextDraw; // "Return for INR Draw"
    QDateEdit* dtpNextApp;
    QTimeEdit* dtpAppTime;
    QPushButton* btnPlus14;
    QPushButton* btnPlus28;
    QCheckBox* ckbCallback; // "next day callback"
    QFrame* pnlNoDraw;      // "Do NOT draw on:"
    QLabel* lblNoDraw;
    QGroupBox* gbxLabs; // "Labs"
    QCheckBox* ckbOrderINR;
    QCheckBox* ckbOrderCBC;
    QGroupBox* gbxPCE; // "VQE Data"
    QRadioButton* rbPhoneS;
    QRadioButton* rbPhoneC;
    QRadioButton* rbOVisit;
    QRadioButton* rbSoffice;
    QRadioButton* rbOclass;
    QRadioButton* rbLetter;
    QCheckBox* ckbNone; // "Do not file data for this visit"
    QLabel* lblICD;     // "Primary ICD-9:" / "Primary ICD-10:" / "Add'l Indication:"
    QLineEdit* edtICD9;
    QFrame* pnlDCsign;
    QLabel* lblSigDC; // "Electronic Signature Code:"
    QLineEdit* edtSigDC;
    QPushButton* btnComp;
    QPushButton* btnTempSave;
};
