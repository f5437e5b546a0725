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
#include "app/pages/EnterInfoSaveValues.h"
#include "app/pages/OutsideLabValues.h"

#include <QDate>
#include <QList>
#include <QWidget>

#include <memory>
#include <optional>

class QLineEdit;
struct TEntryInProgress;
struct TEnterInfoControls;

enum class TInfoSubPage { OutsideLab, NewEntry, Complications };

// What a cancelled dosing change goes back to.
struct TDosingContext {
    bool NewPatient = false;
    QString LastDailySchedule; // milligrams per day, Sunday first, "|" between them
    float DefaultPillStrength = 0;
    float RememberedPillStrength = 0; // -1: the site's default; 0: none yet
};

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
    QString TotalTablets() const;
    // The pill strength list's text as shown.
    QString PillStrengthText() const;
    // The strength the arithmetic uses: its item is selected, or a strength outside the list
    // is shown as it is.
    void ShowPillStrength(float strength);
    float PillStrength() const;
    float RememberedPillStrength() const;
    void SetDosingContext(const TDosingContext& context);
    // The warnings of the day fields wait until the window is fully loaded.
    void SetWindowLoaded(bool loaded);
    // With a screen reader the totals are enabled while a dosing change is open.
    void SetScreenReaderActive(bool active);
    // "Record total weekly dose".
    bool RecordTotalWeeklyDose() const;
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

    // What the visit's save takes from the page.
    TEnterInfoSaveValues SaveValues() const;

    // Outside lab data.
    TOutsideLabValues OutsideLab() const;
    void ShowHistoricalQuestion(bool shown);
    bool HistoricalQuestionShown() const;
    void FocusHistoricalYes();
    void FocusDrawDate();
    void ClearOutsideInr();
    void ClearOutsideHct();
    // Cancel of the page: INR, location, phone and fax are emptied (the HCT stays).
    void ClearOutsideLab();
    // The confirmation page of a finished entry.
    void ShowEntryComplete();

    // The new entry panel.
    QStringList Comments() const;
    // OK: empty comments become "NONE".
    void AcceptComments();
    // The comment lines as a whole.
    void SetComments(const QStringList& lines);
    // Cancel: comments and notice emptied.
    void ClearEntry();
    // The Clear INR button reads "&Undo" once the INR was cleared.
    bool ClearInrOffersUndo() const;
    void SetClearInrOffersUndo(bool undo);

    // Complications.
    // "MB:...^Minor Bleed^Thrombotic event^C:...^" (empty when nothing is checked).
    QString ComplicationsText() const;

signals:
    // The strength changed on leaving the strength list.
    void PillStrengthChanged(float strength, float remembered);
    void OutsideLabOkClicked();
    void OutsideLabCancelClicked();
    void HistoricalYesClicked();
    void HistoricalNoClicked();
    void EntryOkClicked();
    void EntryCancelClicked();
    void ClearInrClicked();
    void MissedApptClicked();
    // "File complication and &EXIT".
    void FileComplicationClicked();
    // "&Update" was pressed (by the program).
    void UpdateRequested();
    // The user picked the "New Flow Sheet Entry" tab.
    void NewEntryPicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // dosing grid (EnterInfoPage_dosing.cpp)
    void WireDosing();
    bool DosingEvent(QObject* watched, QEvent* event);
    void DayFieldChanged(QLineEdit* field, bool tablets, int day);
    void WarnTabletFraction(QLineEdit* field);
    void WarnDailyMaximum(const QList<QLineEdit*>& fields);
    void SelectWarned(QLineEdit* field, bool all);
    // The program writes a column (no sums follow); the milligram fields whose text changed.
    QList<QLineEdit*> WriteMilligrams(const TDoseColumn& milligrams);
    void WriteTablets(const TDoseColumn& tablets);
    void DailyDosingClicked();
    void CancelDosingClicked();
    void PillStrengthLeft();
    // outside lab and entry panel (EnterInfoPage_outsidelab.cpp)
    void WireOutsideLab();
    bool OutsideLabEvent(QObject* watched, QEvent* event);
    // complications (EnterInfoPage_complications.cpp)
    void WireComplications();

    std::unique_ptr<TEnterInfoControls> FUi;
};
