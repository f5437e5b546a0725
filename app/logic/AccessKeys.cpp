/*
 * Finds what a typed letter acts on by comparing it with the letters marked in captions. The
 * search goes from the focus groups to all controls and then to the menus, and the first stage
 * with a match settles it. Nothing is pressed or focused here; the caller gets an action and an
 * index.
 */
#include "app/logic/AccessKeys.h"

#include <numeric>

namespace app {

QChar AccessKeyOf(const QString& caption) {
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption.at(i) != u'&')
            continue;
        // In "Save && E&xit" the pair is skipped whole, so its second "&" does not mark the blank
        // after it, and the result is "x".
        if (caption.at(i + 1) == u'&') {
            ++i;
            continue;
        }
        return caption.at(i + 1).toLower();
    }
    return {};
}

namespace {

// Among `among` (indices in Tab order), the controls whose letter is `wanted`.
QList<int> Sharing(QChar wanted, const QStringList& controls, const QList<int>& among) {
    QList<int> sharing;
    for (const int i : among)
        if (i >= 0 && i < controls.size() && AccessKeyOf(controls.at(i)) == wanted)
            sharing << i;
    return sharing;
}

TAccessKeyChoice Among(const QList<int>& sharing, int focused) {
    if (sharing.size() == 1)
        return {TAccessKeyAction::Press, sharing.front()};
    // The next one after the focused control in Tab order, round to the first.
    for (const int i : sharing)
        if (i > focused)
            return {TAccessKeyAction::FocusNext, i};
    // With controls 2, 5 and 8 sharing a letter, focus on 5 leads to 8 and focus on 8 comes round
    // to 2. The list must not be empty, which the callers check.
    return {TAccessKeyAction::FocusNext, sharing.front()};
}

} // namespace

TAccessKeyChoice ChooseAccessKeyTarget(QChar key, const QStringList& menus, const QStringList& controls,
                                       int focused, const QList<QList<int>>& focusGroups) {
    const QChar wanted = key.toLower();
    // A null key would match every caption without a letter, since AccessKeyOf gives a null QChar
    // for those.
    if (wanted.isNull())
        return {};
    for (const QList<int>& group : focusGroups)
        if (const QList<int> sharing = Sharing(wanted, controls, group); !sharing.isEmpty())
            return Among(sharing, focused);
    QList<int> all(controls.size());
    std::iota(all.begin(), all.end(), 0);
    if (const QList<int> sharing = Sharing(wanted, controls, all); !sharing.isEmpty())
        return Among(sharing, focused);
    for (int i = 0; i < menus.size(); ++i)
        if (AccessKeyOf(menus.at(i)) == wanted)
            return {TAccessKeyAction::OpenMenu, i};
    return {};
}

} // namespace app
