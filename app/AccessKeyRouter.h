#pragma once
// Sends the main window's access keys (Alt + letter) where the window's rules say: the visible
// controls before the menu bar, the group holding the focus before the rest of the window; a
// letter of one control presses it, a letter several controls share goes to each of them in
// turn (Tab order) without pressing any.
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
