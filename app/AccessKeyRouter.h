#pragma once
// Sends the main window's access keys (Alt + letter) where the window's rules say: the menu
// bar before any page control, and a letter several visible controls share to each of them in
// turn (Tab order), without pressing any. A letter of one control alone stays that control's.
#include <QObject>
#include <QPointer>

class QMainWindow;
class QWidget;

class TAccessKeyRouter : public QObject {
    Q_OBJECT
public:
    // Watches the key events of `window`'s controls for as long as the window lives.
    explicit TAccessKeyRouter(QMainWindow* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QMainWindow> FWindow;
};
