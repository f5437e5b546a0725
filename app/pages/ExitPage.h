#pragma once
// The "Exit" page: letters and notes, the next draw, lab orders, encounter data, the note
// editor's signing field and the buttons that finish the visit.
//
// Control names: pnlLettNote with btnCV ("Completed &Visit"), btnMA ("Missed &Appointment "),
// btnIntakeNote ("Inta&ke Note"), btnInterimNote ("Inte&rim Note"), btnDCstart ("D&/C Note");
// gbxNextDraw ("Return for INR Draw") with dtpNextApp, dtpAppTime, btnPlus14,
// btnPlus28, ckbCallback ("next day callback"); pnlNoDraw ("Do NOT draw on:") with lblNoDraw;
// gbxLabs with ckbOrderINR, ckbOrderCBC; gbxPCE ("VQE Data") with rbPhoneS, rbPhoneC,
// rbOVisit, rbSoffice, rbOclass, rbLetter, ckbNone, lblICD, edtICD9; btnComp, btnTempSave;
// the note editor gbxDC (TNoteEditorGroup, with the signature field edtSigDC).
#include "app/logic/completion/VisitKind.h"
#include "app/pages/ExitLetterValues.h"
#include "app/pages/ExitOrderValues.h"
#include "app/pages/ExitPageValues.h"

#include <QDate>
#include <QTime>
#include <QWidget>

#include <memory>

struct TExitControls;
class TConsultPanel;
class TNoteEditorGroup;

// The three buttons that open the note editor.
enum class TNoteButton { Intake, Interim, Discharge };
class TCompletedVisitLetterGroup;
class TMissedAppointmentLetterGroup;

class TExitPage : public QWidget {
    Q_OBJECT
public:
    explicit TExitPage(QWidget* parent = nullptr);
    ~TExitPage() override;

    // The missed-appointment letter needs a scheduled draw.
    void EnableMissedAppointmentLetter(bool enabled);
    // The letter groups (ExitPage_letters.cpp): one open at a time in place of the letter buttons,
    // which come back, focused, when it closes.
    TCompletedVisitLetterGroup* CompletedVisitLetter() const;
    TMissedAppointmentLetterGroup* MissedAppointmentLetter() const;
    void OpenCompletedVisitLetter();
    void OpenMissedAppointmentLetter(const QDate& missed);
    // The return date and, when shown, its time, as the letters print them.
    TExitLetterValues LetterValues() const;

    QString DiagnosisCode() const;
    void SetDiagnosisCode(const QString& code);
    // The visit kind chosen in "VQE Data" and "Do not file data for this visit".
    completion::TVisitKindChoice VisitKindChoice() const;
    // What the visit's save takes from the page.
    TExitSaveValues SaveValues() const;
    // The encounter data group can be filled in (the clinic's credit, no past entry).
    bool EncounterDataEnabled() const;
    // The loaded indication's code, unless a code is shown already.
    void OfferDiagnosisCode(const QString& code);
    // "Add'l Indication:" under an automatic primary indication, else the primary code's kind.
    void ShowIndicationCaption(bool autoPrimary, bool icd10);
    // A temporary save files no encounter data: "Do not file data for this visit" is ticked.
    void CheckNoFile();

    void ShowNextDraw(const QDate& date);
    QDate NextDrawDate() const;
    // The clinic's draw times: the time picker is shown only when it uses them.
    void ShowDrawTimes(bool used);
    void ShowDrawTime(const QTime& time);
    bool DrawTimeShown() const;
    QTime DrawTime() const;
    bool NextDayCallback() const;
    // "Do NOT draw on:" with the days' text (" Tues Thur").
    void ShowNoDrawDays(const QString& text);
    void HideNoDrawDays();
    bool NoDrawDaysShown() const;
    void FocusNextDraw();

    // The clinic's encounter credit: without it the data group is off and "Do not file data
    // for this visit" is ticked.
    void ShowEncounterCredit(bool credit);
    // A clinic without an INR (CBC) order item cannot order it: its box is off; a clinic with
    // the item leaves the box as it is.
    void ShowLabOrderItems(bool inrOrderable, bool cbcOrderable);
    // A discharged patient has no next draw and no lab orders; undoing the discharge brings
    // back the next draw (on nextDraw) and the orders the clinic can place (the INR ticked).
    void ShowDischarged(bool discharged, bool inrOrderable, bool cbcOrderable, const QDate& nextDraw);

    // A past (historical) entry files no encounter data and cannot be temporarily saved;
    // undoing it gives back what the clinic's encounter credit allows.
    void ShowHistoricalEntry(bool historical);
    // An outside INR newer than the last one needs no local draw.
    void UncheckInrOrder();
    // "Order Local &INR draw" / "Order Local C&BC" are ticked.
    bool InrOrderChecked() const;
    bool CbcOrderChecked() const;
    // The lab orders of the next draw as the page holds them.
    TLabOrderValues LabOrderValues() const;
    // A new patient: the signature and the next draw are marked, the draw proposed on the visit.
    void EnterNewPatientMode(const QDate& entryDate);

    // With a screen reader the page's texts join the Tab order.
    void MakeStaticTextsReachable();

    // The note editor (start, interim and discharge notes).
    TNoteEditorGroup* NoteEditor() const;
    // The page's part of opening and closing the editor: each call hides what is shown of the
    // letters and notes panel (with the next draw, labs, encounter data and the finishing
    // buttons when the note takes the whole page), or shows again what the last call hid.
    void ToggleNotePanels(bool wholePage);
    void FocusNoteButton(TNoteButton button);
    bool NoteButtonEnabled(TNoteButton button) const;
    // One note per visit: once one is submitted none can be opened.
    void DisableNoteButtons();
    void FocusCompleteVisit();
    // A letter's "Include in Note?" is ticked.
    bool InstructionsInNote() const;

    // The pending consults a start note may resolve (its own widget, shown over the page).
    TConsultPanel* ConsultPanel() const;

signals:
    void NoteButtonClicked(TNoteButton button);
    // "Completed &Visit" / "Missed &Appointment ".
    void CompletedVisitClicked();
    void MissedAppointmentClicked();
    // "+ &14 days" / "+ &28 days".
    void PlusDaysClicked(int days);
    // The focus left the next draw date for another control of the window.
    void NextDrawLeft();
    // "&Complete visit" / "&Temp Save".
    void CompleteClicked();
    void TempSaveClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildLetterGroups(QLayout* column);
    std::unique_ptr<TExitControls> FUi;
};
