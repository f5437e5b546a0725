#pragma once
// The "Utilities" page: the record-unlock tool and the clinic statistics.
#include <QWidget>

class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class TKDComboBox;

class TUtilitiesPage : public QWidget {
    Q_OBJECT
public:
    explicit TUtilitiesPage(QWidget* parent = nullptr);

    QGroupBox* gbxUnlock;         // "Unlock Record:"
    QPushButton* btnUnlockShow;   // "U&nlock"
    QFrame* pnlUnlock;            // the look-up panel
    TKDComboBox* orbxPTlU;        // name and last 4 SSN; typing finds a patient
    QPushButton* btnUnlock;       // "&Unlock"
    QPushButton* btnUnlockCancel; // "&Cancel"
    QLabel* lblPCGoalLast;        // "Percent in Goal last"
    QFrame* pnlPCExplain;
    QFrame* pnlLoadExplain;

signals:
    // The patient list was entered (its first line is then selected).
    void ListEntered();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
