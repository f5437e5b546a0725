#pragma once
// Which control an access key (Alt + letter) goes to in the main window. The menu bar's keys
// come first; a key that several controls of the page share moves the focus to the next of
// them at each press; a key of one control alone is that control's own.
#include <QChar>
#include <QStringList>

namespace app {

// The letter after the single "&" of a caption, in lower case; a null QChar when the caption
// has none ("&&" is a written ampersand).
QChar AccessKeyOf(const QString& caption);

enum class TAccessKeyAction {
    PassOn,    // not the window's to decide: the control's own key, or nobody's
    OpenMenu,  // open menu `Index` of the menu bar
    FocusNext, // several controls share the key: focus control `Index`
};

struct TAccessKeyChoice {
    TAccessKeyAction Action = TAccessKeyAction::PassOn;
    int Index = -1;
};

// `menus`: the menu bar's captions; `controls`: the captions of the page's reachable
// controls in Tab order; `focused`: the index among them of the control with the focus (-1
// for none of them).
TAccessKeyChoice ChooseAccessKeyTarget(QChar key, const QStringList& menus, const QStringList& controls,
                                       int focused);

} // namespace app
