#pragma once
// The "Demographics" page: contact information, last HCT, the INR chart and the two
// statistics, the reminder, and (for a new patient) the enrolment instructions.
//
// Control names: gbxContact ("Official Contact Information" / "TEMPORARY address:") with
// lblStreet1..3, lblCity, lblHomePhone, lblWorkPhone; gbxHCT ("Last HCT" / "Last Hgb") with
// lblHCT, lblHCTDate; btnReminder ("Set &Reminder" / "View &Reminder"), pnlReminder with
// dtpReminder, memReminder, btnClearReminder, btnReminderOK, btnReminderCancel; chtINR,
// gbxPercentGoal, gbxShowRate; pnlNewPt with memNewPt and btnNewPtClose.
#include "app/logic/HeaderText.h"

#include <QDate>
#include <QWidget>

#include <memory>

class TInrChart;
class TPercentInGoalBox;
class TShowRateBox;
struct TDemographicsControls;

class TDemographicsPage : public QWidget {
    Q_OBJECT
public:
    // The chart and the statistic boxes are made by the flowsheet page and placed here.
    TDemographicsPage(TInrChart* chart, TPercentInGoalBox* percentInGoal, TShowRateBox* showRate,
                      QWidget* parent = nullptr);
    ~TDemographicsPage() override;

    void ShowHct(const app::HctBox& box);
    QString HctValue() const;
    QString HctDate() const;
    // A newer value replaces the last HCT and its date.
    void ReplaceHct(const QString& value, const QString& date);
    // A flagged address is shown with the "Bad Address Indicator" warning.
    void ShowAddress(const app::AddressLines& lines);
    void ShowPhones(const QString& home, const QString& work);
    QString HomePhone() const;
    QString WorkPhone() const;

    void SetReminderText(const QString& text);
    // A set reminder: its date, and the button offers to view it.
    void ShowReminderDate(const QDate& date);
    QString ReminderText() const;
    QDate ReminderDate() const;

    // A new patient: the enrolment instructions take the place of the chart and statistics
    // until they are closed.
    void ShowNewPatientInstructions(const QString& text);

    // "Set Other Goal Range" in place of the contact box; "Minimum:" takes the focus.
    void ShowOtherGoalRange(bool shown);
    bool OtherGoalRangeShown() const;

    // With a screen reader the page's texts join the Tab order.
    void MakeStaticTextsReachable();

signals:
    // A mouse press anywhere on the page (the window then returns to normal stacking).
    void Pressed();
    // "OK" of the other goal range with the range (its ends in order); "X".
    void OtherGoalAccepted(const QString& range);
    void OtherGoalCancelled();
    // The reminder panel: opened, "&OK" with a text and a future date, "C&lear Reminder".
    void ReminderOpened();
    void ReminderAccepted();
    void ReminderCleared();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // The chart and statistics are shown or hidden together, opposite the instructions.
    void ToggleChartVisible();
    void WireGoalAndReminder();

    std::unique_ptr<TDemographicsControls> FUi;
    QString FHctDate; // as the server writes it; the label shows the workstation's form
};
