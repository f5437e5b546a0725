#pragma once
// The co-signer dialog: created next to the main window at program start and kept for the
// run. It names the co-signer of the note just submitted (mode 1) or the provider the lab
// orders are placed under (mode 2), as the main window's CosignMode says.
// Control names: edtCoSign (the name typed), lbCoSign (the people found), butCoSign ("&OK"),
// butXCoSign ("&Cancel Note" / "&Cancel Order"), lblCoSign (the banner).
#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;
class TKDListBox;
class TfrmTavrel;

class TfrmCosign : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCosign(TfrmTavrel* window);

    // Before showing: the texts of the mode, and the default person (found and selected).
    void PrepareForMode(int mode);
    void OfferDefault(const QString& id, const QString& name);

    TKDListBox* lbCoSign() const { return FList; }

    // The handlers, as the controls call them.
    void edtCoSignChange();
    void lbCoSignClick();
    void butCoSignClick();
    void butXCoSignClick();

    void reject() override; // Escape and the close box cancel as the Cancel button does

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The name field shows the entry's name, CosignerId takes its identifier, "&OK" is enabled.
    void TakeEntry(const QString& record);
    void ChooseCosigner();
    void ChooseOrderingProvider();
    void edtCoSignKeyPress();

    QPointer<TfrmTavrel> FWindow;
    QLabel* FBanner = nullptr;
    QLineEdit* FName = nullptr;
    TKDListBox* FList = nullptr;
    QPushButton* FOk = nullptr;
    QPushButton* FCancel = nullptr;
};
