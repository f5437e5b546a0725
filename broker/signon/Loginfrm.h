#pragma once
// "Zelvo Sign-on": the server's introduction text and the access and verify code boxes.
#include "BrokerHelp.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QTextBrowser;
class TTelvar;

class TfrmSignon : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSignon(TTelvar& broker, QWidget* parent = nullptr);
    ~TfrmSignon() override;

    // The window closed after the server accepted the codes (and any forced change).
    bool SignedOn() const { return FSignedOn; }

    // Values of the setup reply shown after "Server:", "Volume:", "UCI:" and "Port:".
    void SetServerValues(const QString& server, const QString& volume, const QString& uci,
                         const QString& port);

    void done(int result) override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void TrySignOn();
    void CancelSignOn();
    void ClearCodes();

    TTelvar& FBroker;
    bool FSignedOn = false;
    bool FIntroLoaded = false;
    signon::TBrokerHelpScope FHelp;
    QTextBrowser* FIntro = nullptr;
    QLabel* FServer = nullptr;
    QLabel* FVolume = nullptr;
    QLabel* FUci = nullptr;
    QLabel* FPort = nullptr;
    QLineEdit* FAccess = nullptr;
    QLineEdit* FVerify = nullptr;
    QCheckBox* FChangeVerify = nullptr;
};

// The setup call for the sign-on window; true when the window is to be shown.
bool PrepareSignOnWindow(TTelvar& broker, TfrmSignon& window);
