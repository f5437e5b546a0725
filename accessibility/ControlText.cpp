/*
 * Cleans captions for speech and finds controls nested, at any depth, inside spin boxes or combo
 * boxes.
 */
#include "accessibility/ControlText.h"

#include "foundation/controls/KDComboBox.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QWidget>

namespace accessibility {

QString WithoutAccelerators(QString text) {
    // A literal && is parked as \x01 while single marks go: "Save && E&xit" becomes "Save & Exit".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    return text.simplified();
}

bool IsInnerPart(const QWidget* control) {
    for (const QWidget* w = control->parentWidget(); w; w = w->parentWidget()) {
        if (qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w) ||
            qobject_cast<const TKDComboBox*>(w))
            return true;
    }
    return false;
}

} // namespace accessibility
