#pragma once
// The main window: one patient's anticoagulation record for the length of one program run.
// Its behaviour is split by concern over several units:
//   TfrmTavrel.cpp            window, pages, menus wiring
//   TfrmTavrel_startup.cpp    the start-up (FormCreate) and how each loaded stage is shown
//   TfrmTavrel_lifecycle.cpp  activation, closing, time-out hooks, version check
//   TfrmTavrel_fit.cpp        the window's size and place on a small screen
//   TfrmTavrel_site.cpp       user, clinics, site parameters, indications, clinic change
//   TfrmTavrel_header.cpp     patient header and record-top load, preferences apply
//   TfrmTavrel_addtop.cpp     the record-top save
//   TfrmTavrel_newpatient.cpp new-patient mode
//   TfrmTavrel_menus.cpp      Edit / View / Help menus and page navigation
//   TfrmTavrel_utilities.cpp  the record-unlock tool
//   TfrmTavrel_visitentry.cpp outside lab, new entry panel, dosing strength
//   TfrmTavrel_nextdraw.cpp   next draw date, weekend and no-draw days
//   TfrmTavrel_saveexit.cpp   "&Save/Exit" of the preferences
//   TfrmTavrel_goal.cpp       INR goal, indication look-up, reminder
//   TfrmTavrel_noteeditor.cpp the note editor: the generated notes, opening and closing
//   TfrmTavrel_notesigning.cpp submitting and signing the note, co-signer, lab orders, consults
//   TfrmTavrel_letters.cpp    the completed-visit and missed-appointment letters
//   TfrmTavrel_completion.cpp "&Complete visit", "&Temp Save", "File complication and &EXIT"
#include "app/RunState.h"
#include "app/controllers/BrokerStartupCalls.h"
#include "app/controllers/TBrokerNoteSigningCalls.h"
#include "app/controllers/TCompletionController.h"
#include "app/controllers/TLetterController.h"
#include "app/controllers/TNoteSigningController.h"
#include "app/controllers/TStartupController.h"
#include "app/dialogs/TBridgeCommentDlg.h"
#include "app/flowsheet/EntryEditValues.h"
#include "app/logic/RecordTop.h"
#include "app/logic/SiteParameters.h"
#include "app/logic/completion/VisitRecovery.h"
#include "app/logic/note/NoteComposition.h"
#include "app/pages/EnterInfoPage.h"
#include "app/pages/ExitPage.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <functional>

class QAction;
class QMenu;
class QTabWidget;
class QWidget;
class TDemographicsPage;
class TfrmCosign;
class TFlowsheetPage;
class THeaderPanel;
class TPreferencesPage;
class TUtilitiesPage;
class TfrmVQE;
enum class TClinicReport;

// Start-up progress values of FCreateProgress.
inline constexpr int kProgressStarted = 10;
inline constexpr int kProgressConnecting = 30;
inline constexpr int kProgressPatient = 40;
inline constexpr int kProgressClinics = 50;
inline constexpr int kProgressParameters = 60;
inline constexpr int kProgressHeader = 70;
inline constexpr int kProgressLoaded = 99;

inline constexpr char16_t kTavrelContext[] = u"KDTV ANTICOAGULATION CONTEXT";
// What the start-up says when the inactivity timer closed the sign-on nobody answered.
inline constexpr char16_t kSignOnTimedOutText[] =
    u"The sign-on timed out: it was left without an answer for too long and was closed.\r\n\r\n"
    u"Start Tavrel again to sign on.";
inline constexpr char16_t kSignOnTimedOutCaption[] = u"Sign-on Timed Out";

class TfrmTavrel : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmTavrel(QWidget* parent = nullptr);
    ~TfrmTavrel() override;

    // The start-up sequence. False: the program must end (the reason has been shown) and
    // the window is never shown.
    bool FormCreate();
    // Run each time the window becomes the active window.
    void FormActivate();

    // Time-out hooks handed to the inactivity timer.
    bool TimeoutCondition() const { return FCreateProgress < kProgressHeader; }
    void TimeOutAction();
    bool GetTimedOut() const;

    bool CheckVersion();
    // The Help menu's call-log entry, shown and enabled only for a user with its key.
    void SetBrokerCallMenu(bool allowed);
    // Enables or disables every direct child of the container, last child first, then the container.
    static void EnableChildControls(QWidget* container, bool enabled);
    // With a screen reader every page's static texts join the Tab order.
    void SetStaticTextTabStopTrue();
    // Colours the header's last-INR panel from its INR and the goal.
    void ColourLastInrPanel();

    // Site parameters and indications. LoadSiteParameters answers false when the clinic is
    // not set up (the program must end).
    bool LoadSiteParameters(const QString& clinicId);
    void cbxSiteChange();
    // The clinic list's exit check: false (after the warning) when it has no text.
    bool CheckClinicSelected();

    // "&Apply" of the preferences page as far as the loaded record needs it.
    void ApplyPreferences();
    // The preferences page's Apply when that page is showing: its choices reach the record
    // state before the page is left or a save reads them.
    void SettlePreferences();
    // Builds and sends "KDTV1 ADDTOP".
    void AddTop();
    // "&Save/Exit": after the user's Yes, the record top is saved (a patient not yet enrolled
    // is enrolled first) and the program ends without its closing steps.
    void SaveAndExit();
    // The record-top text of "KDTV1 ADDTOP" as it would be sent now.
    QList<QPair<QString, QString>> AddTopItemsNow();

    // The new-entry "Update" command: copies the last INR, dates and total into the summary.
    void UpdateNewEntry();

    int CreateProgress() const { return FCreateProgress; }
    const TRunState& Run() const { return FRun; }
    TRunState& Run() { return FRun; }
    const SiteParameters& Site() const { return FSite; }
    bool ICD10Active() const { return FICD10Active; }
    QStringList Letters() const { return FLetterText; }

    // The pages; each shows and reports through its own interface, its controls stay its own.
    THeaderPanel* Header() const { return FHeader; }
    QTabWidget* pcMain() const { return FPages; }
    TDemographicsPage* Demographics() const { return FDem; }
    TPreferencesPage* Preferences() const { return FUp; }
    TFlowsheetPage* Flowsheet() const { return FFlow; }
    TEnterInfoPage* EnterInfo() const { return FInfo; }
    TExitPage* ExitPage() const { return FExit; }
    TUtilitiesPage* Utilities() const { return FStat; }
    TBridgeCommentDlg* BridgeCommentDialog() const { return FBridgeDlg; }
    // Takes the bridging comment dialog, filled with the comments loaded for the patient.
    void SetBridgeCommentDialog(TBridgeCommentDlg* dialog);

    // Files the pending note when the user answers Yes at closing (the note signing sets it).
    // A failure is thrown; the user is told the note was not filed.
    std::function<void()> OnFileNote;
    // Whether the note editor is still empty: the letters offer their text for the note only
    // then. Unset: empty.
    std::function<bool()> NoteEditorEmpty;

    // Note signing and lab orders. CheckCosignature answers "1" when the co-signer dialog was
    // shown, "0" when nobody had to be chosen, empty in any other mode; OrderLab places one
    // order ("INR" or "CBC") for the next draw; FileProgressNote sets the pending note's
    // locations and signs it.
    QString CheckCosignature(const QString& noteTitle = QString());
    void OrderLab(const QString& patient, const QString& provider, const QString& test);
    void FileProgressNote();
    // "&Submit Note" of the note editor: checks the signature code, creates the note on the
    // server and names its co-signer.
    void SubmitNote();
    // Pending consults of the patient: the consult list is filled and the panel offered.
    void LookUpPendingConsults();
    // The consult list holds an entry (the visit's completion then leaves the window open).
    bool ConsultsPending() const;
    // "&OK" and "&Cancel" of the consult panel; both close the window.
    void btnConsultClick();
    void btnCanConClick();
    // The co-signer dialog the program entry created; without one the window makes its own.
    void SetCosignDialog(TfrmCosign* dialog);
    TfrmCosign* CosignDialog();

    // The note editor. The builders put the generated note into the emptied editor and set
    // the note's title and label; GeneratedNoteText keeps the text to tell a later edit.
    void BuildStartNote();
    void BuildClinicNote();
    QString GeneratedNote() const { return GeneratedNoteText; }
    void btnIntakeNoteClick();
    void btnInterimNoteClick();
    void btnDCstartClick();
    // Shows or hides what the editor covers on the Exit page; each call inverts the last.
    void ToggleExitVisible(TNoteButton button);
    // The Exit page was shown: a note nobody has edited follows what changed on other pages.
    void tsExitShow();
    // After a submission: the editor closes, no other note can be opened in this run, the
    // page's other groups come back and "&Complete visit" has the focus.
    void CloseNoteEditorAfterSubmission();

    // Visit completion. btnCompClick validates, then places the lab orders, sends the encounter
    // data, the record top and the flowsheet entry, files the note and ends the program; a
    // refused or failed save keeps the window open with everything entered and says what was
    // saved. btnTempSaveClick saves the entry in progress the same way; btnFileCClick files the
    // complications alone and ends the program.
    void btnCompClick();
    void btnTempSaveClick();
    void btnFileCClick();
    // VisitTypeCode (and for phone visits VisitCategory) from the visit kind of "VQE Data".
    void SetVisitTypeCode();
    // EncounterLocation and VisitCategory from the visit kind.
    void SetEClinic();
    // The "Service Connection" dialog of the run (created with the window when none is given).
    void SetVQEDialog(TfrmVQE* dialog);
    TfrmVQE& VQEDialog();

    // Record-unlock tool.
    void ShowUnlockList();
    void UnlockSelected();
    void RunClinicReport(TClinicReport report);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    // The window's size and place on the screen's work area, its frame included.
    void FitToScreen();
    void BuildWindow();
    void BuildMenus();
    void BuildFileMenu();
    void BuildEditMenu();
    void BuildViewMenu();
    void BuildHelpMenu();
    void WireControls();

    // start-up steps, in their order
    void ResetRunValues();
    void StartInactivityTimer();
    bool StepConnect();
    void ReadPatientArgument();
    void PrepareVisitDefaults();
    void ShowControlQuality(); // TfrmTavrel_quality.cpp
    void StepReadyChecks();
    bool StartupEnded() const;

    // start-up and loading: the controller makes the calls, the window shows each stage
    void ShowStartupStage(TStartupStage stage, const TStartupLoad& load);
    void ShowPatient(const TPatientLoad& patient);
    void ApplySite(const SiteParameters& site);
    void ShowLocalInrs(const std::optional<QStringList>& lines);
    void LoadRecordTop(const app::RecordTopLoad& top);
    void ShowLockedRecord(const app::RecordTopLoad& top);
    void ShowOutsideInrs(const std::optional<QStringList>& outside);
    TBrokerStartupCalls FStartupCalls{[this] { return FClosed; }};
    TStartupController FStartup{FStartupCalls, [this](TStartupStage stage, const TStartupLoad& load) {
                                    ShowStartupStage(stage, load);
                                }};

    // header and record
    void LoadBridging(const app::RecordTopLoad& top);
    void LoadGoalAndIndication(const app::RecordTopLoad& top);
    void LoadNextDraw(const app::RecordTopLoad& top);
    void LoadCareDates(const app::RecordTopLoad& top);
    void LoadCareArrangements(const app::RecordTopLoad& top);
    void LoadFeeBasis(const app::RecordTopLoad& top);
    void LoadReminder(const app::RecordTopLoad& top);
    void LoadRecordTexts(const app::RecordTopLoad& top);
    void ApplyComplexity(int level);
    void ApplyNoDrawDays(const QString& digits);
    void ApplyPrefill();
    void ApplyEntryInProgress();
    void SetDischarged(bool discharged);

    // preferences Apply
    void ApplyMorningMeds();
    void ApplyMessagePermission();
    void ApplyComplexityChoice();
    void ApplyAgreement();
    void ApplyPeople();

    // site parameters
    void ApplySiteParameters();
    void ApplyEncounterCredit();
    void ApplyLabOrderItems();
    void ApplyDrawTimes();
    void ShowPillStrength(float strength);

    // new patient
    void EnterNewPatientMode();
    void ProposeNewPatientDoses();

    // visit entry
    void WireVisitEntry();
    void PrepareVisitEntry();
    void OutsideLabOk();
    void OutsideLabCancel();
    void HistoricalYes();
    void HistoricalNo();
    void EntryOk();
    void ClearInr();
    // goal, indication and reminder
    void WireGoalAndIndication();
    void ShowGoalChange(const QString& goal);
    void GoalChanged(const QString& goal);
    void GoalLeft();
    void IndicationPicked();
    void IndicationLeft();
    void ReminderAccepted();
    // "&Save/Exit" and the bridging comments of the preferences
    void WirePreferences();
    // letters (TfrmTavrel_letters.cpp): the controller builds each letter, the window prints it
    void WireLetters();
    void btnCVClick();
    void btnMAClick();
    // False (after the warning) unless the next draw date is after today.
    bool CheckLetterReturnDate();
    void PrintCompletedVisitLetter();
    void PrintMissedAppointmentLetter();
    TLetterContext LetterContext() const;
    // False when the template could not be used (the visit is left as it was).
    bool PrintLetter(const TLetterPrint& letter);
    TLetterController FLetters;
    // next draw
    void WireNextDraw();
    void PlusDays(int days);
    // Weekend question and no-draw test of the next draw date; false on a no-draw day.
    bool CheckDrawDate();

    // note editor
    void WireNoteEditor();
    // The indication check before a note opens; false after its warning.
    bool CheckNoteIndication();
    // Opens a start or interim note once the checks have passed.
    void OpenNote(TNoteButton button);
    note::TNoteInput NoteInput() const;

    // note signing: the controller decides, the window shows its results
    void WireNoteSigning();
    app::TBrokerNoteSigningCalls FNoteSigningCalls;
    app::TNoteSigningController FNoteSigning{FNoteSigningCalls};

    // visit completion: the controller decides from the pages' values; the window applies
    void WireCompletion();
    bool CompletionChecks();
    TCompletionResult::TOutcome SaveVisit();
    // After a connection lost in the save: the user reconnects and the save runs again, or the
    // program ends with what was typed kept. True when the visit was saved in the end.
    bool ReconnectAndSave();
    // flowsheet entry editing: the controller sends the correction; the page shows what was taken
    void SaveEntryEdit(const TEntryEditRequest& request);
    // The visit is filed while pending consults keep the window open: the user learns what is
    // left, and a later "&Complete visit" sends nothing again.
    void ShowVisitFiled();

    // typed values kept when the program must end unsaved (TfrmTavrel_recovery.cpp)
    completion::TTypedValues TypedVisitValues() const;
    // Something was typed for the visit since the start-up (or put back from a kept file).
    bool VisitTyped() const;
    // Writes the kept file of the patient; false after telling the user it could not be kept.
    bool KeepTypedVisit();
    // At the end of the start-up: a kept visit of the patient is offered back.
    void OfferKeptVisit();
    void ForgetKeptVisit();
    // The window closes with a typed visit unsaved: Save / Discard / Cancel. False: stay open.
    bool SettleTypedVisit();

    // life cycle
    void FormClose();
    void ReleaseRecordLock();
    void SettlePendingNote();
    void KeepAbove(bool above);

    // menus and navigation
    void EditMenuOpening();
    void SelectPage(QWidget* page, bool focus = true);
    void SelectInfoPage(TInfoSubPage subPage);
    void MainPageChanged(int index);
    // Selects a page without running the page-change rules (a rule sends the user back).
    void SetPageQuietly(QWidget* page);
    void ShowAbout();
    void ShowHelpContents();
    // F1: the help page of the control with the focus (else of the page shown).
    void ShowContextHelp();
    void ShowCallLog();

    THeaderPanel* FHeader = nullptr;
    QTabWidget* FPages = nullptr;
    TDemographicsPage* FDem = nullptr;
    TPreferencesPage* FUp = nullptr;
    TFlowsheetPage* FFlow = nullptr;
    TEnterInfoPage* FInfo = nullptr;
    TExitPage* FExit = nullptr;
    TUtilitiesPage* FStat = nullptr;
    QPointer<TBridgeCommentDlg> FBridgeDlg;
    QPointer<TfrmCosign> FCosignDlg;
    QPointer<TfrmVQE> FVQEDlg;

    QMenu* FEditMenu = nullptr;
    QAction* FUndo = nullptr;
    QAction* FCut = nullptr;
    QAction* FCopy = nullptr;
    QAction* FPaste = nullptr;
    QAction* FLastBrokerCall = nullptr;
    QPointer<QWidget> FEditCtrl;

    TRunState FRun;
    SiteParameters FSite;
    QStringList FLetterText;
    QStringList FLocalInrLines; // the hidden list of "KDTV INR" lines
    QString FPercentInGoalReply;
    QString FShowRateReply;

    TNoteButton ReturnFocus = TNoteButton::Interim;
    int FCreateProgress = 0;
    bool FTabCutWarn = false;
    bool FDosageWarn = false;
    bool FICD10Active = false;
    bool IndicChanging = false;
    bool FBuilding = true; // the window is being built: change events are ignored
    bool FKeptAbove = false;
    bool FClosed = false;
    bool FLocked = false; // this run holds the record lock
    bool FChangingPage = false;
    bool FSubPageChosen = false; // the first activation chose the Enter Information sub-page
    bool FFitPending = true;     // the window is to be fitted again once its frame is known
    bool FCheckingDrawDate = false;
    bool FCompleting = false;                // a completion is running (its boxes keep the events going)
    bool FSaveInterrupted = false;           // the last completion's save failed part-way
    bool FVisitFiled = false;                // the visit was saved; only pending consults keep the window
    completion::TTypedValues FTypedBaseline; // the visit's values when the start-up ended
    QStringList FBaselineInstructions;
    QPointer<QWidget> FShownPage; // the main page shown, so a page change knows which one it leaves
    QString GeneratedNoteText;
};
