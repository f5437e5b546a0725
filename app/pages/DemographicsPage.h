#pragma once
// The "Demographics" page: contact information, last HCT, the INR chart and the two
// statistics, the reminder, and (for a new patient) the enrolment instructions.
#include <QWidget>

class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TInrChart;
class TPercentInGoalBox;
class TShowRateBox;

class TDemographicsPage : public QWidget {
    Q_OBJECT
public:
    // The chart and the statistic boxes are made by the flowsheet page and placed here.
    TDemographicsPage(TInrChart* chart, TPercentInGoalBox* percentInGoal, TShowRateBox* showRate,
                      QWidget* parent = nullptr);

    QGroupBox* gbxContact; // "Official Contact Information" / "TEMPORARY address:"
    QLabel* lblStreet1;
    QLabel* lblStreet2;
    QLabel* lblStreet3;
    QLabel* lblCity;
    QLabel* lblHomePhone;
    QLabel* lblWorkPhone;
    QGroupBox* gbxHCT; // "Last HCT" / "Last Hgb"
    QLabel* lblHCT;
    QLabel* lblHCTDate;
    QPushButton* btnReminder; // "Set &Reminder" / "View &Reminder"
    QFrame* pnlReminder;
    QDateEdit* dtpReminder;
    QPlainTextEdit* memReminder;
    QPushButton* btnClearReminder;
    QPushButton* btnReminderOK;
    QPushButton* btnReminderCancel;
    TInrChart* chtINR;
    TPercentInGoalBox* gbxPercentGoal;
    TShowRateBox* gbxShowRate;
    QFrame* pnlNewPt;
    QPlainTextEdit* memNewPt;
    QPushButton* btnNewPtClose;

signals:
    // A mouse press anywhere on the page (the window then returns to normal stacking).
    void Pressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};
