#include "app/AccessKeyRouter.h"

#include "app/logic/AccessKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>

namespace {

// A control with an access key, and where its key takes the focus (a label's buddy).
struct TKeyedControl {
    QString Caption;
    QWidget* Control;
    QWidget* Target;
};

// The visible, enabled controls of the window that carry an access key, in Tab order.
QList<TKeyedControl> KeyedControls(QMainWindow& window) {
    QList<TKeyedControl> controls;
    for (QWidget* w = window.nextInFocusChain(); w && w != &window; w = w->nextInFocusChain()) {
        if (!w->isVisible() || !w->isEnabled() || window.menuBar()->isAncestorOf(w))
            continue;
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            controls.append({button->text(), button, button});
        else if (auto* label = qobject_cast<QLabel*>(w);
                 label && label->buddy() && label->buddy()->isEnabled())
            controls.append({label->text(), label, label->buddy()});
    }
    return controls;
}

// For each group around the focus, innermost first, the indices of its controls.
QList<QList<int>> FocusGroups(QMainWindow& window, const QList<TKeyedControl>& controls) {
    QList<QList<int>> groups;
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != &window)
        return groups;
    for (QWidget* w = focus->parentWidget(); w && w != &window; w = w->parentWidget()) {
        if (!qobject_cast<QGroupBox*>(w))
            continue;
        QList<int> inside;
        for (int i = 0; i < controls.size(); ++i)
            if (w->isAncestorOf(controls.at(i).Control))
                inside << i;
        groups << inside;
    }
    return groups;
}

// What the control's own access key does: a button is pressed (a check box toggles), a label
// hands the focus to its buddy.
void Press(const TKeyedControl& control) {
    if (auto* button = qobject_cast<QAbstractButton*>(control.Control)) {
        if (button->focusPolicy() != Qt::NoFocus)
            button->setFocus(Qt::ShortcutFocusReason);
        button->click();
        return;
    }
    control.Target->setFocus(Qt::ShortcutFocusReason);
}

QChar KeyLetter(const QKeyEvent& key) {
    // The modifiers must be Alt exactly: Alt+Shift+A gives a null QChar, and eventFilter then lets
    // the key through. Qt's codes for A to Z and 0 to 9 equal their character codes, so Key_A
    // becomes "a".
    if (key.modifiers() != Qt::AltModifier)
        return {};
    const int code = key.key();
    if ((code >= Qt::Key_A && code <= Qt::Key_Z) || (code >= Qt::Key_0 && code <= Qt::Key_9))
        return QChar(code).toLower();
    return {};
}

} // namespace

TAccessKeyRouter::TAccessKeyRouter(QMainWindow* window) : QObject(window), FWindow(window) {
    qApp->installEventFilter(this);
}

bool TAccessKeyRouter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!FWindow || !widget || widget->window() != FWindow)
        return false;
    const QChar letter = KeyLetter(*static_cast<QKeyEvent*>(event));
    if (letter.isNull())
        return false;

    QStringList menus;
    QList<QAction*> menuActions;
    for (QAction* action : FWindow->menuBar()->actions()) {
        if (!action->isVisible() || !action->isEnabled())
            continue;
        menus << action->text();
        menuActions << action;
    }
    const QList<TKeyedControl> controls = KeyedControls(*FWindow);
    QStringList captions;
    int focused = -1;
    for (int i = 0; i < controls.size(); ++i) {
        captions << controls.at(i).Caption;
        if (controls.at(i).Target == QApplication::focusWidget())
            focused = i;
    }
    const app::TAccessKeyChoice choice =
        app::ChooseAccessKeyTarget(letter, menus, captions, focused, FocusGroups(*FWindow, controls));
    if (choice.Action == app::TAccessKeyAction::PassOn)
        return false;
    // Claimed before the shortcuts are looked up, so neither a control's nor the menu bar's own
    // key fires as well; acted on when the key press itself arrives.
    event->accept();
    if (event->type() == QEvent::ShortcutOverride)
        return true;
    if (choice.Action == app::TAccessKeyAction::OpenMenu)
        FWindow->menuBar()->setActiveAction(menuActions.at(choice.Index));
    else if (choice.Action == app::TAccessKeyAction::Press)
        Press(controls.at(choice.Index));
    else
        controls.at(choice.Index).Target->setFocus(Qt::ShortcutFocusReason);
    return true;
}
