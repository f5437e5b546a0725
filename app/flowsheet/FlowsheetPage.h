#pragma once

// The Flowsheet page content (placed by the main window on the page "tsFlow"), together
// with the INR chart and the two statistic boxes that the main window places on the
// Demographics page.
//
// The start-up controller makes every remote call in its order; the main window hands each
// reply over here, in that order:
//   "KDTV INR"       -> LoadLocalInrs(reply)   (header's last INR: the window's)
//   "KDTV1 FLOWTT"   -> ShowFlowsheet(record read from the reply)   then Prefill(DefaultPillStrength)
//                                                               and EntryInProgress(RecordStatus)
//   "KDTV1 OUTINR"   with the record's RecentInrList  -> MergeOutsideInrs(reply, header date, value)
//            on a broker error: ShowOutsideInrError(); the chart keeps what it has
//   "KDTV1 PCGOAL"   with PatientId and PercentInGoalBox()->StartUpFlag()
//                              -> LoadPercentInGoal(reply line)
//   "KDTV2 SHOWRATE" -> LoadShowRate(reply line)
// "&Switch" calls "KDTV1 PCGOAL" itself through the caller the window sets with
// SetPercentInGoalCaller. The goal's text goes to SetGoal (record top, goal changes).
//
// Page controls (objectName): heading label "lblFlowHeading" ("Anticoagulation Activity
// (in order of INR entry)"), grid "sgFlow" (a QTableWidget whose header shows the headings
// "INR date", "INR", "Pt Notice", "TWD", "Comp"; grid row r, counting the headings as row 0,
// is table row r - 1 and holds entry r - 1), comments box "gbxComments"
// ("Comments:" / "Complications Noted:") with the memo "memComments", button "btnEdit"
// ("&Edit").

#include "app/flowsheet/EntryEditValues.h"
#include "app/flowsheet/FlowsheetRecord.h"
#include "app/flowsheet/GoalStatistics.h"
#include "app/flowsheet/InrChart.h"
#include "app/flowsheet/Prefill.h"
#include "app/flowsheet/TimeInRange.h"

#include <QDateTime>
#include <QList>
#include <QPair>

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>

class QGroupBox;
class TFlowsheetEditBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

inline constexpr char16_t kFlowsheetHeading[] = u"Anticoagulation Activity (in order of INR entry)";

class TFlowsheetPage : public QWidget {
    Q_OBJECT
public:
    explicit TFlowsheetPage(QWidget* parent = nullptr);
    ~TFlowsheetPage() override;

    // Made here, placed by the main window on the Demographics page (which then owns them).
    TInrChart* Chart() const { return FChart; }
    TPercentInGoalBox* PercentInGoalBox() const { return FPercent; }
    TShowRateBox* ShowRateBox() const { return FShowRate; }

    void SetSpeech(const TSpeechHooks& hooks);
    void SetPercentInGoalCaller(TPercentInGoalCall call);

    // The start-up's local INR results into the chart.
    void LoadLocalInrs(const QStringList& reply);
    // The start-up's flowsheet: grid, entry lists, comments. now decides which outside results are
    // recent (the program's clock by default).
    void LoadFlowsheet(const QStringList& reply, const QDateTime& now = QDateTime());
    // The same with the reply already read.
    void ShowFlowsheet(const TFlowsheetRecord& record);
    const TFlowsheetRecord& Record() const { return FRecord; }
    // The newest entry's values for the Enter Information page; nothing when empty.
    std::optional<TNewestEntryPrefill> Prefill(float defaultPillStrength) const;
    // The entry left in progress by a temporary save; nothing unless "TEMPSAVE".
    std::optional<TEntryInProgress> EntryInProgress(const QString& recordStatus) const;
    // The argument of "KDTV1 OUTINR".
    QString RecentInrList() const { return FRecord.RecentInrList; }
    // The start-up's outside INR results, merged with the header's last INR.
    TOutsideInrMerge MergeOutsideInrs(const QStringList& reply, const QString& headerDate,
                                      const QString& headerValue);
    // "A problem was encountered communicating with the servers.", "Connection Error".
    static void ShowOutsideInrError();
    // The start-up's two statistics.
    void LoadPercentInGoal(const QString& reply);
    void LoadShowRate(const QString& reply);
    // The time in therapeutic range of the loaded flowsheet under the record's goal, shown in the
    // percent box ("lblTTR"); the assessment is returned for the header's poor-control flag.
    quality::TControlAssessment ShowControlQuality(const QString& currentGoal, const QDate& today);
    // The goal changed: the percent and TTR figures were computed for the old goal.
    void GreyOutGoalFigures();
    TTimeInRangeLabel* TimeInRangeLabel() const { return FTtr; }
    // Chart title from the goal.
    void SetGoal(const QString& goal);

    // The Flowsheet page was shown: with no entry "&Edit" is disabled and the
    // "No Flowsheet Entries" warning shown; otherwise the lowest dated row is selected.
    void PageShown();
    // The Flowsheet page is being left; false (after the "Accept Changes" warning) when a
    // daily-dosing change is open, and the window selects the Flowsheet page again.
    bool ConfirmLeave(bool dailyDosingChangeOpen);

    // row counts the headings as row 0 (entry = row - 1).
    // Shows the comments (or, from a " *" cell of the "Comp" column, the complications) of
    // the entry of a grid row; a row without an entry gives the "No Results" warning.
    void ShowRowDetails(int row, int column);

    // Entry editing: a correction the server took is shown in its row and the edit closes.
    void ShowSavedEdit(const TEditBoxValues& values);
    bool EditMode() const { return FEditMode; }

    // A new patient has no entries to comment on: the comments box is hidden.
    void EnterNewPatientMode();
    // With a screen reader the page's texts join the Tab order.
    void MakeStaticTextsReachable();

    QTableWidget* Grid() const { return FGrid; }
    QPushButton* EditButton() const { return FEdit; }
    // The grid row (headings = row 0) at the top of the view.
    int TopRow() const;

signals:
    // A grid row (headings = row 0) was selected by the user, after its details were shown.
    void RowSelected(int row, int column);
    // The user saved the correction of the entry being edited.
    void EditSaveRequested(const TEntryEditRequest& request);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FillGrid();
    void ScrollToPendingRow();
    void GridCellClicked(int row, int column);
    // entry editing (FlowsheetPage_edit.cpp)
    void WireEditing(QLayout* column);
    void SetEditMode(bool on);
    void BeginEdit(int row);
    void SaveEdit();
    void DeletionTicked();
    void CloseEdit();

    TFlowsheetRecord FRecord;
    QLabel* FHeading = nullptr;
    QTableWidget* FGrid = nullptr;
    QGroupBox* FCommentsBox = nullptr;
    QPlainTextEdit* FComments = nullptr;
    QPushButton* FEdit = nullptr;
    int FPendingTopRow = 0;
    TFlowsheetEditBox* FEditBox = nullptr;
    bool FEditMode = false;
    int FEditRow = -1; // grid row (headings = row 0) of the entry being edited
    QString FEditEntryId;
    QString FEditEntryDateText;
    QString FEditNextDrawLine;
    QPointer<TInrChart> FChart;
    QPointer<TPercentInGoalBox> FPercent;
    QPointer<TShowRateBox> FShowRate;
    QPointer<TTimeInRangeLabel> FTtr; // inside the percent box
};
