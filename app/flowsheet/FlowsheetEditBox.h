#pragma once
// The "Edit Mode" box beside the flowsheet grid: one past entry's date, INR, notification and
// comments as they are corrected, the (read-only) weekly dose, who entered it, and whether the
// whole entry or its complications go.
//
// Control names: gbxEdit ("EDIT MODE" / "EDIT MODE - <date>") with dtpEdit, edtEditInr,
// edtEditNotice, edtEditTWD, memEditComments, lblEnteredBy, ckbDeleteEntry ("&Delete Entire
// Entry"), ckbRemoveComp ("&Remove Complication(s)"), btnEditOK ("&OK"), btnEditCancel ("&Cancel").
#include "app/flowsheet/EntryEditValues.h"

#include <QDate>
#include <QGroupBox>
#include <QStringList>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// What the box shows of the entry being corrected.
struct TEditBoxEntry {
    QString RowDate; // the row's date cell
    QDate Date;
    QString Inr;
    QString Notification;
    QString WeeklyDose;
    QStringList Comments;
    QString EnteredBy;
    bool HasComplications = false;
};

class TFlowsheetEditBox : public QGroupBox {
    Q_OBJECT
public:
    explicit TFlowsheetEditBox(QWidget* parent = nullptr);

    void Open(const TEditBoxEntry& entry);
    // Emptied and hidden again, titled "EDIT MODE".
    void Close();
    TEditBoxValues Values() const;
    // A deletion: the entry's own date, every field and the comments emptied.
    void EmptyForDeletion(const QDate& entryDate);
    void UntickDeletion();

signals:
    void SaveClicked();
    void CancelClicked();
    // The user ticked "&Delete Entire Entry".
    void DeletionTicked();

private:
    QDateEdit* FDate = nullptr;
    QLineEdit* FInr = nullptr;
    QLineEdit* FNotice = nullptr;
    QLineEdit* FWeeklyDose = nullptr;
    QPlainTextEdit* FComments = nullptr;
    QLabel* FEnteredBy = nullptr;
    QCheckBox* FDelete = nullptr;
    QCheckBox* FRemoveComplications = nullptr;
    QPushButton* FOk = nullptr;
    QPushButton* FCancel = nullptr;
};
