#pragma once
// Which control an access key (Alt + letter) goes to in the main window. The window's visible
// controls come before the menu bar, which gets a letter no such control has. A letter of one
// control presses it; a letter several controls share moves the focus to the next of them at
// each press. The group that holds the focus (an open note, say) answers its own letters before
// the rest of the window.
#include <QChar>
#include <QList>
#include <QStringList>

namespace app {

// The letter after the single "&" of a caption, in lower case; a null QChar when the caption
// has none ("&&" is a written ampersand).
QChar AccessKeyOf(const QString& caption);

enum class TAccessKeyAction {
    PassOn,    // nobody's letter: the key goes on as typed
    OpenMenu,  // open menu `Index` of the menu bar
    Press,     // the letter of one control: press control `Index`
    FocusNext, // several controls share the key: focus control `Index`
};

struct TAccessKeyChoice {
    TAccessKeyAction Action = TAccessKeyAction::PassOn;
    int Index = -1;
};

// `menus`: the menu bar's captions; `controls`: the captions of the window's reachable
// controls in Tab order; `focused`: the index among them of the control with the focus (-1
// for none of them); `focusGroups`: the indices of the controls inside each group around the
// focus, innermost group first.
TAccessKeyChoice ChooseAccessKeyTarget(QChar key, const QStringList& menus, const QStringList& controls,
                                       int focused, const QList<QList<int>>& focusGroups = {});

} // namespace app
