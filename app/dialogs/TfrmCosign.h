#pragma once
// The co-signer dialog: created next to the main window at program start and kept for the
// run. It lets the user choose the co-signer of the note just submitted or the provider the lab
// orders are placed under, and reports the choice; the caller acts on it.
// Control names: edtCoSign (the name typed), lbCoSign (the people found), butCoSign ("&OK"),
// butXCoSign ("&Cancel Note" / "&Cancel Order"), lblCoSign (the banner).
#include "app/logic/notes/CosignChoice.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class TKDListBox;

class TfrmCosign : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCosign(QWidget* parent = nullptr);

    // Shows the dialog modally with the texts of the mode and the default person (found and
    // selected) and answers the person chosen, or nothing when cancelled.
    notes::TCosignChoice Choose(const notes::TCosignRequest& request);

    TKDListBox* lbCoSign() const { return FList; }

    // The handlers, as the controls call them.
    void edtCoSignChange();
    void lbCoSignClick();
    void butCoSignClick();
    void butXCoSignClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PrepareForMode(notes::TCosignMode mode);
    void OfferDefault(const QString& id, const QString& name);
    // The name field shows the entry's name, the choice takes its identifier, "&OK" is enabled.
    void TakeEntry(const QString& record);
    // Whether the choice names a person; warns as the mode says when it does not.
    bool CheckChoice();
    void edtCoSignKeyPress();

    notes::TCosignMode FMode = notes::TCosignMode::None;
    QString FChosenId;
    QLabel* FBanner = nullptr;
    QLineEdit* FName = nullptr;
    TKDListBox* FList = nullptr;
    QPushButton* FOk = nullptr;
    QPushButton* FCancel = nullptr;
};
