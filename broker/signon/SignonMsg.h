#pragma once
// "System Use Notification": the introduction text after a token sign-on.
#include <QDialog>

class QLabel;
class QTextBrowser;
class TTelvar;

class TfrmSignonMsg : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSignonMsg(TTelvar& broker, QWidget* parent = nullptr);
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TTelvar& FBroker;
    bool FIntroLoaded = false;
    QTextBrowser* FIntro = nullptr;
    QLabel* FConnection = nullptr;
};
