#pragma once
// The "Utilities" page: the record-unlock tool and the clinic statistics.
//
// Control names: gbxUnlock ("Unlock Record:") with btnUnlockShow ("U&nlock") and the look-up
// panel pnlUnlock (orbxPTlU, the patient list by name and last 4 SSN, btnUnlock "&Unlock",
// btnUnlockCancel "&Cancel"); the clinic reports: lblPCGoalLast ("Percent in Goal last"),
// edtXDays, btnXPC "&%"; lblTWeek ("45 day clinic load: "), btnTWeek "&Find"; lblLost ("Pts
// lost to follow up"), edtLTF, btnLost "&Lost"; lblPoor ("Pts under poor control"), btnPoor
// "&Poor"; the explanations pnlPCExplain, pnlLoadExplain,
// pnlLostExplain; the result area sbxXPC with pnlPC (lblXPC, memXPC) and pnlTWeek (lblBOX,
// memTWeek).
#include "app/pages/ClinicReportTexts.h"

#include <QStringList>
#include <QWidget>

#include <memory>

struct TUtilitiesControls;

class TUtilitiesPage : public QWidget {
    Q_OBJECT
public:
    explicit TUtilitiesPage(QWidget* parent = nullptr);
    ~TUtilitiesPage() override;

    // Opens the look-up panel on the patients of "KDTV1 GETPT" and puts the focus in it.
    void ShowUnlockList(const QStringList& patients);
    void HideUnlockList();
    // The patient id (piece 1) of the chosen line; empty when none is chosen.
    QString ChosenPatientId() const;
    // The name (piece 2) of the chosen line.
    QString ChosenPatientName() const;

    // The day counts as typed.
    QString PercentDays() const;
    QString LostDays() const;
    // The day count of a report that takes one (empty for the others), and its field focused
    // with the text selected, for a count to be typed again.
    QString DaysOf(TClinicReport report) const;
    void FocusDays(TClinicReport report);
    // Before the report's call: the result area and the report's panels are shown, the
    // percentage list cleared.
    void BeginReport(TClinicReport report);
    // The report's reply shown under its heading, which then takes the focus.
    void ShowReport(TClinicReport report, const QString& clinicName, const QString& days,
                    const QStringList& reply);

signals:
    // "&%", "&Find", "&Lost" or "&Poor" was pressed.
    void ReportRequested(TClinicReport report);
    // "U&nlock" / "&Unlock" were pressed.
    void UnlockListRequested();
    void UnlockRequested();
    // The patient list was entered (its first line is then selected).
    void ListEntered();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PlaceLast4Heading();

    // The percentage panel holds a result of its own (its heading and its list).
    bool FPercentShown = false;

    std::unique_ptr<TUtilitiesControls> FUi;
};
