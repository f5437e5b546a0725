#pragma once
// "Broker Calls": pages through the call log from the newest call of the moment it opened,
// sets how many calls the log retains (taken when the window closes) and times one standard
// remote call ("RLT"). Codes in the log are already masked by the log itself.
//
// Control names: pnlTop (the panel above the text), lblMaxCalls, txtMaxCalls, udMax, btnRLT,
// lblCallID, cmdPrev, cmdNext, memData; the dialog is frmBroker.
#include "foundation/calllog/CallLogPaging.h"

#include <QDialog>

#include <functional>

class QLabel;
class QTextEdit;
class TCaptionEdit;
class TUpDown;

class TfrmBroker : public QDialog {
    Q_OBJECT
public:
    using THasKey = std::function<bool(const QString& key)>;
    // `hasKey` answers whether the user holds a security key (the server's answer in the
    // program); `screenReader` makes the call's distance reachable with Tab.
    TfrmBroker(THasKey hasKey, bool screenReader, QWidget* owner = nullptr);

    TCallLogPosition Position() const { return FPosition; }

    // Every way of closing hands the typed limit to the log.
    void done(int result) override;

protected:
    // Opens over the main window.
    void showEvent(QShowEvent* event) override;

private:
    void cmdPrevClick();
    void cmdNextClick();
    void btnRLTClick();
    void ShowCurrent();

    THasKey FHasKey;
    TCallLogPosition FPosition;
    TCaptionEdit* txtMaxCalls = nullptr;
    TUpDown* udMax = nullptr;
    QLabel* lblCallID = nullptr;
    QTextEdit* memData = nullptr;
};

// Creates the dialog, scales it to the main font, shows it modally and releases it.
void ShowCallLogViewer(QWidget* owner, TfrmBroker::THasKey hasKey, bool screenReader);
// Whether the user holds the security key: "KDWU HASKEY" answers "1".
bool UserHasKey(const QString& key);
