#pragma once
// "Change Zelvo Verify Code" and its controller.
#include "broker/wire/BrokerError.h"

#include <QDialog>

#include <optional>

class QLineEdit;
class QPushButton;
class TTelvar;

class TfrmVCEdit : public QDialog {
    Q_OBJECT
public:
    TfrmVCEdit(TTelvar& broker, QWidget* parent = nullptr);
    ~TfrmVCEdit() override;

    // Shows the old code greyed and disabled.
    void SetKnownOldCode(const QString& oldCode);
    bool Changed() const { return FChanged; }
    int FailedConfirmations() const { return FFailures; }
    // The failure of a server call made from the window, which then closed without a change.
    const std::optional<EBrokerError>& CallFailure() const { return FCallFailure; }

    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void TryChange();
    void ShowHelp();
    void UpdateDefaultButton();
    void CloseAfterFailure(const EBrokerError& error);

    TTelvar& FBroker;
    bool FChanged = false;
    int FFailures = 0;
    bool FNewEdited = false;
    bool FHaveHelp = false;
    QString FHelpLine;
    std::optional<EBrokerError> FCallFailure;
    QLineEdit* FOld = nullptr;
    QLineEdit* FNew = nullptr;
    QLineEdit* FConfirm = nullptr;
    QPushButton* FOk = nullptr;
};

// Holds the broker and the old code while the window runs.
class TVCEdit {
public:
    TVCEdit(TTelvar& broker, QWidget* parent = nullptr) : FBroker(broker), FParent(parent) {}
    ~TVCEdit();

    // Keeps the old code (shown greyed and disabled when it has at least 8 characters), then ChangeVC.
    bool ChangeVCKnowOldVC(const QString& oldCode);
    // True only when the window closed with OK after a successful change.
    bool ChangeVC();

private:
    TTelvar& FBroker;
    QWidget* FParent;
    QString FOldCode;
};
