#pragma once
// The header above the pages: who the patient is, the last INR, the record's headline facts
// and the clinic, INR goal and indication choices.
//
// Control names: lblPtName, lblSSN, lblComplex ("Complex Patient" / "Inactive Patient"),
// lblAgree, lblMsgMachine, lblPeople ("OK to leave anticoag message with ..."), lblIncomplete
// ("Incomplete Entry"), lblPoorControl ("Poor control: " + criteria met), pnlLastINR with lblLastINRCap
// ("Last INR:"), lblLastINR and lblLastINRDate, lblAutoPrimCap/lblAutoPrim, lblAutoSecCap/lblAutoSec, lblSite
// + cbxSite, lblGoal + cbxINRGoal, lblIndic + cbxIndic.
#include "app/logic/visit/LastInrColour.h"

#include <QFrame>
#include <QStringList>

#include <memory>

struct THeaderControls;

class THeaderPanel : public QFrame {
    Q_OBJECT
public:
    explicit THeaderPanel(QWidget* parent = nullptr);
    ~THeaderPanel() override;

    void ShowPatient(const QString& name, const QString& ssnText);

    // The last INR as value and date; an empty date is taken out of the Tab order.
    void ShowLastInr(const QString& value, const QString& date);
    QString LastInrValue() const;
    QString LastInrDate() const;
    // "Last INR:", or "Old INR:" while a past INR is being recorded.
    void SetLastInrCaption(const QString& caption);
    void ShowLastInrColour(visit::TLastInrColour colour);

    // 0 standard (no label), 1 "Complex Patient", 2 "Inactive Patient".
    void ShowComplexity(int level);
    void ShowAgreement(const QString& text);
    void ShowMessagePermission(const QString& text);
    // The person line is shown from the first Apply with the person permission on.
    void ShowPeopleLine();
    void SetPeopleText(const QString& text);
    void ShowIncompleteEntry();
    // The red poor-control flag naming the criteria met; hidden for an empty text. Greyed out
    // when the goal changes until it is computed again.
    void ShowPoorControl(const QString& text);
    void GreyOutPoorControl();

    // The clinic's automatic indications (empty: none) and the caption of the indication
    // choice that follows from them; a new patient's caption keeps its "* " mark.
    void ShowAutoIndications(const QString& primary, const QString& secondary, bool newPatient);
    // The three choices are needed to enrol a patient: yellow, captions marked "* ".
    void MarkRequiredFields();

    // Clinic list: "name^id" lines; a single clinic is selected at once.
    void SetClinics(const QStringList& lines);
    int ClinicCount() const;
    // The clinic id (piece 2) of a line, of the selected line when index is -1; empty when none.
    QString ClinicId(int index = -1) const;
    QString ClinicText() const;
    // Selects the clinic whose name is piece 1 of its line; a selection by the program runs
    // no clinic change.
    void SelectClinicNamed(const QString& name);
    void FocusClinic();

    QString Goal() const;
    // A goal set by the program is no goal change.
    void SetGoalQuietly(const QString& goal);

    QString IndicationText() const;
    void SetIndicationText(const QString& text);
    // The indication items, keeping the text shown.
    void SetIndications(const QStringList& items);
    QStringList Indications() const;
    // The items with one of them selected (a looked-up diagnosis in its place).
    void SetIndicationsSelecting(const QStringList& items, int index);
    // The selected indication line ("name^code"); empty when none is selected.
    QString IndicationLine() const;
    void FocusGoal();
    void FocusIndication();

    // With a screen reader the header's texts join the Tab order.
    void MakeStaticTextsReachable();

signals:
    // The user picked a clinic / left the clinic list.
    void ClinicChanged();
    void ClinicExited();
    // The user touched the goal or the indication choice.
    void ChoiceTouched();
    // The goal's text changed by the user; an item was picked from its list; the list was left.
    void GoalChanged(const QString& goal);
    void GoalPicked(const QString& goal);
    void GoalLeft();
    // An indication was picked by the user; the list was left.
    void IndicationPicked();
    void IndicationLeft();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool ClinicListHolds(const QWidget* widget) const;

    std::unique_ptr<THeaderControls> FUi;
    QString FLastInrDate; // as the server writes it; the label shows the workstation's form
};
