#pragma once
// The "Service Connection" dialog: the patient's service connection text beside the
// visit-related condition questions that apply to the encounter. Shown modally it answers
// 1 (OK), 2 (Cancel) or 4 (answers incomplete: the caller shows it again).
#include "encounter/SCConditions.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;
class TfraVisitRelated;
class TVQEData;

class TfrmVQE : public QDialog {
    Q_OBJECT
public:
    enum TResult { rsOK = 1, rsCancel = 2, rsIncomplete = 4 };

    // `data` is the answers kept for the whole run (the program's own by default).
    explicit TfrmVQE(QWidget* parent = nullptr, TVQEData* data = nullptr);

    // Loads the service connection text ("KDWVQE SCDIS") and the questions that apply
    // ("KDWVQE SCSEL"), and shows the current answers. A failed call raises.
    void Initialize(const QString& patient, const QString& encounterDate, const QString& location);
    bool AskAny() const { return FConditions.AskAny; }
    // The answers as the encounter message carries them.
    QString GetSCString() const;
    void Clear();

    void SetScreenReaderActive(bool active) { FScreenReader = active; }
    TfraVisitRelated* Frame() const { return FFrame; }

public:
    // Escape and the close request answer Cancel.
    void reject() override { done(rsCancel); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OKClicked();
    void CentreOnMainWindow();

    TVQEData* FData;
    TSCConditions FConditions;
    QPlainTextEdit* FText = nullptr;
    TfraVisitRelated* FFrame = nullptr;
    QPushButton* FOK = nullptr;
    QPushButton* FCancel = nullptr;
    bool FScreenReader = false;
    // Shown again for answers still missing: the dialog stays where it was.
    bool FKeepPlace = false;
};

// Shows the dialog until it is answered completely (true) or cancelled (false); an incomplete
// answer brings it back with the answers kept.
bool AskVisitConditions(TfrmVQE& dialog);
