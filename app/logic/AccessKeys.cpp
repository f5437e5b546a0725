/*
 * Finds the letter behind a caption's "&" and uses it to decide where a pressed key goes, menus
 * before controls.
 */
#include "app/logic/AccessKeys.h"

namespace app {

QChar AccessKeyOf(const QString& caption) {
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption.at(i) != u'&')
            continue;
        if (caption.at(i + 1) == u'&') {
            // Steps over both ampersands, so "A&&B&C" gives "c".
            ++i;
            continue;
        }
        return caption.at(i + 1).toLower();
    }
    return {};
}

TAccessKeyChoice ChooseAccessKeyTarget(QChar key, const QStringList& menus, const QStringList& controls,
                                       int focused) {
    const QChar wanted = key.toLower();
    // A caption without a key also yields a null QChar, so a null key would match it.
    if (wanted.isNull())
        return {};
    for (int i = 0; i < menus.size(); ++i)
        if (AccessKeyOf(menus.at(i)) == wanted)
            return {TAccessKeyAction::OpenMenu, i};
    QList<int> sharing;
    for (int i = 0; i < controls.size(); ++i)
        if (AccessKeyOf(controls.at(i)) == wanted)
            sharing << i;
    if (sharing.size() < 2)
        return {};
    // The next one after the focused control in Tab order, round to the first.
    for (const int i : sharing)
        if (i > focused)
            return {TAccessKeyAction::FocusNext, i};
    return {TAccessKeyAction::FocusNext, sharing.front()};
}

} // namespace app
