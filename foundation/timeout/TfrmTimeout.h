#pragma once
// The count-down shown when the program has been idle for the inactivity interval: "20" for
// five seconds, then 19 down to 0 one second apart, closing 24 seconds after it appeared unless
// the user presses "Don't Close Tavrel" (or Escape). Each of the two stages starts with the
// information beep.
//
// Control names: Label1, Label2, lblCount, cmdContinue; the dialog is frmTimeout.
#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class TClockTimer;
class TTimeoutClock;

class TfrmTimeout : public QDialog {
    Q_OBJECT
public:
    TfrmTimeout(TTimeoutClock& clock, std::function<void()> beep, QWidget* owner = nullptr);
    ~TfrmTimeout() override;

    // The user chose to keep working.
    bool Continued() const { return FContinue; }
    int Count() const { return FCount; }

    // Escape, like the button, keeps the program running.
    void reject() override;

protected:
    // Opens over the main window.
    void showEvent(QShowEvent* event) override;

private:
    void cmdContinueClick();
    void timCountDownTimer();

    bool FContinue = false;
    int FCount = 20;
    std::function<void()> FBeep;
    std::unique_ptr<TClockTimer> timCountDown;
    QLabel* lblCount = nullptr;
};
