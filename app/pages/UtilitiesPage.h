#pragma once
// The "Utilities" page: the record-unlock tool and the clinic statistics.
//
// Control names: gbxUnlock ("Unlock Record:") with btnUnlockShow ("U&nlock") and the look-up
// panel pnlUnlock (orbxPTlU, the patient list by name and last 4 SSN, btnUnlock "&Unlock",
// btnUnlockCancel "&Cancel"); lblPCGoalLast ("Percent in Goal last"), pnlPCExplain,
// pnlLoadExplain.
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

signals:
    // "U&nlock" / "&Unlock" were pressed.
    void UnlockListRequested();
    void UnlockRequested();
    // The patient list was entered (its first line is then selected).
    void ListEntered();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<TUtilitiesControls> FUi;
};
