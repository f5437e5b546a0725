#pragma once
// The "Enter Information" page with its sub-pages: outside lab data, the new flowsheet
// entry with the weekly dosing grid, complications, and the hidden page that confirms a
// finished entry.
//
// Control names: pcInfo with the sub-pages tsOLD, tsNewFSEntry, tsComplications, tsHidden.
// Outside lab data: edtNewInr, edtNewHCT, dtpINR, edtLoc, edtLPhone, edtLFax, btnINRClose,
// btnCancel, lblHx ("Add as historical entry?"), btnYHx, btnNHx, and the hidden fee-basis
// group gbxFeeBasis (rbFeeNo, rbFeePrimary, rbFeeSecondary, dtpFeeExpires, dtpStandingOrder).
// New entry: lblNewHead ("New Flow Sheet Entry:" / "Flow Sheet Entry in Progress:"), lblNEInr,
// lblNEInrDate, lblNENoteDate, lblNETWD, pnlNewCom (edtPtNote, memNCom, btnNEntry "&Update",
// btnClose, btnCanEnt, btnNoINR "C&lear INR" / "&Undo", btnMissedAppt). Weekly dosing grid
// gbxDailyDosing: edtCTSun..edtCTSat (tablets), edtCMSun..edtCMSat (milligrams), edtTotT,
// edtTotM, cboPS with lblPS ("Pill Strength (mg):"), ckbTWD, lblAMMeds ("Takes AM meds"),
// btnDD, btnCanDose. Complications: ckbMCDeath, ckbMCR, ckbMCH, ckbMChgb, ckbMCtran,
// ckbMCother, ckbMinorC, ckbTT, ckbCC, gbxCompComments with memMCother, dtpComp, btnFileC.
// Hidden page: lblHiddenDone.
#include "app/flowsheet/DoseArithmetic.h"

#include <QDate>
#include <QWidget>

#include <memory>
#include <optional>

struct TEntryInProgress;
struct TEnterInfoControls;

enum class TInfoSubPage { OutsideLab, NewEntry, Complications };

class TEnterInfoPage : public QWidget {
    Q_OBJECT
public:
    explicit TEnterInfoPage(QWidget* parent = nullptr);
    ~TEnterInfoPage() override;

    void SelectSubPage(TInfoSubPage page);
    // The outside-lab page when a laboratory other than the clinic's own ("KWMC") is entered,
    // else the new entry.
    void SelectSubPageForLabLocation();

    void SetDrawDate(const QDate& date);
    void SetComplicationDate(const QDate& date);
    // Fee basis 1 primary, 2 secondary, else none; an invalid date leaves its picker alone.
    void ShowFeeBasis(int kind, const QDate& feeExpires, const QDate& standingOrderExpires);
    // An unset phone or fax leaves its field as it is.
    void ShowOutsideLab(const QString& location, const std::optional<QString>& phone,
                        const std::optional<QString>& fax);

    // The dosing grid. A column that could not be computed leaves its fields as they are.
    void SetDoses(const TDoseColumn& tablets, const TDoseColumn& milligrams);
    void SetTablets(const TDoseColumn& tablets);
    void SetMilligrams(const TDoseColumn& milligrams);
    TDayTexts Tablets() const;
    TDayTexts Milligrams() const;
    QString TotalMilligrams() const;
    // Selects the strength's item, or shows a strength outside the list as it is.
    void ShowPillStrength(float strength);
    // "Current Daily Dosing" / "Suggested Daily Dosing".
    void SetDosingCaption(const QString& caption);
    void ShowMorningMeds(bool morning);
    // "&OK" is offered while a daily-dosing change is open.
    bool DailyDosingChangeOpen() const;

    // The entry a temporary save left: its heading, comments, notice and outside values.
    void ShowEntryInProgress(const TEntryInProgress& entry);
    // The new entry's summary: the header's last INR and its date, the visit date, and the
    // weekly milligram total.
    void ShowEntrySummary(const QString& inr, const QString& inrDate, const QString& noteDate);

    // A new patient: the entry panel is open, the pill strength is marked, a complication
    // cannot be filed alone and no total weekly dose is recorded.
    void EnterNewPatientMode();

    // With a screen reader the summary and totals join the Tab order, and the grid is walked
    // day by day (Sunday's milligrams, then tablets and milligrams of each day).
    void MakeStaticTextsReachable();

signals:
    // "&Update" was pressed (by the program).
    void UpdateRequested();
    // The user picked the "New Flow Sheet Entry" tab.
    void NewEntryPicked();

private:
    std::unique_ptr<TEnterInfoControls> FUi;
};
