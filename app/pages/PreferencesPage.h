#pragma once
// The "Pt Preferences" page ("Update Patient Information"): the record-top values that
// describe the patient's care arrangements.
//
// Control names: memRisks, ckbRiskNote ("Include in Note?"), memSpecial, ckbMsgMachine,
// ckbPeople, memPeople, ckbAMMeds, gbxComplexity with rbStandard and rbComplex, ckbAgree
// ("Signed Agreement"), lblStart/edtStart, lblOrient/edtOrient, lblStop/edtStop,
// lblDuration/edtDuration, ckbUndetermined (hidden), ckbDC ("d/c from clinic"), ckbRestrict
// ("Restrict draw days"), pnlRestrict ("No draws on:") with ckbNoM, ckbNoT, ckbNoW, ckbNoTh,
// ckbNoF, btnRestrict ("&OK" / "&Revise") and btnRestrictX; ckbBridge ("Eligible for LMWH
// Bridging"), ckbBridgeView ("View/Edit Bridging Comments"), btnApply, btnSaveExit.
#include <QDate>
#include <QWidget>

#include <memory>

struct TPreferencesControls;

class TPreferencesPage : public QWidget {
    Q_OBJECT
public:
    explicit TPreferencesPage(QWidget* parent = nullptr);
    ~TPreferencesPage() override;

    // Set by the program: no bridging-comments dialog opens.
    void SetBridging(bool eligible, bool hasComments);
    bool BridgingEligible() const;

    // The date fields take the server's month/day/year texts and show them in the workstation's
    // form; what they give back is the server form again (a word such as "pending" as typed).
    void SetStartDate(const QString& date);
    void SetOrientationDate(const QString& date);
    void SetDuration(const QString& duration);
    QString StartDate() const;
    QString OrientationDate() const;
    QString Duration() const;
    QString StopDate() const;
    // "Indefinite" ticks the hidden "Undetermined"; "Inactive" discharges the patient.
    void ShowStopDate(const QString& stop);

    void SetSignedAgreement(bool signedAgreement);
    bool SignedAgreement() const;
    void SetMessageMachine(bool allowed);
    bool MessageMachine() const;
    void SetMorningMeds(bool morning);
    bool MorningMeds() const;

    // 0 standard, 1 complex, 2 inactive (no level chosen, and the patient is discharged).
    void ShowComplexity(int level);
    // The level chosen with the radio buttons: 0, 1, or -1 when neither is chosen.
    int ChosenComplexity() const;
    bool Discharged() const;
    // Ticks "d/c from clinic" (a discharge note was sent); the discharge handling follows.
    void TickDischarged();
    // The page's part of a discharge: the stop date is today, the duration and the level of
    // complexity cannot be changed; undoing it gives them back with the standard level.
    void ShowDischarged(bool discharged, const QDate& today);

    // The no-draw days ("1" Monday to "5" Friday) as restriction boxes.
    void ShowNoDrawDays(const QString& digits);
    // The digits of the restriction boxes ticked now.
    QString TickedNoDrawDays() const;

    bool PeopleAllowed() const;
    void SetPeopleAllowed(bool allowed);
    void SetPeople(const QString& text);
    void SetRisks(const QString& text);
    void SetSpecialInstructions(const QString& text);
    QString People() const;
    QString Risks() const;
    // The risks' "Include in Note?".
    bool RisksInNote() const;
    QString SpecialInstructions() const;

    // A new patient: the enrolment fields are marked, standard complexity is proposed, the
    // dates start at the visit (a server date text), and "&Save/Exit" waits for the visit.
    void EnterNewPatientMode(const QString& entryDate);

signals:
    // "d/c from clinic" changed (by the user or by the loaded record).
    void DischargedChanged(bool discharged);
    void SpecialInstructionsEdited();
    void RisksEdited();
    void PeopleEdited();
    void ApplyClicked();
    void SaveExitClicked();
    // "&OK" / "&Revise" of the draw restrictions with the ticked days' digits; "X" cancels them.
    void NoDrawDaysApplied(const QString& digits);
    void NoDrawDaysCancelled();
    // The user ticked or unticked "Eligible for LMWH Bridging"; ticked "View/Edit Bridging
    // Comments" (which then unticks itself: it works as a button).
    void BridgingClicked(bool eligible);
    void BridgingViewClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void WireChecks();
    std::unique_ptr<TPreferencesControls> FUi;
};
