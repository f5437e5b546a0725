/*
 * Gives a control its spoken name twice: as its accessible name and as the text of a hidden buddy
 * label, which the caller's pointer keeps for reuse.
 */
#include "foundation/controls/CaptionEdit.h"

#include <QLabel>

QLabel* PlaceCaptionLabel(QWidget* control, QPointer<QLabel>& label, const QString& caption) {
    control->setAccessibleName(caption);
    QWidget* parent = control->parentWidget();
    // Without a parent only the accessible name is set.
    if (!parent)
        return label;
    // A control moved to another parent gets a new label there, and the old one is deleted.
    if (!label || label->parentWidget() != parent) {
        delete label;
        label = new QLabel(parent);
        label->setObjectName(control->objectName().isEmpty()
                                 ? QStringLiteral("CaptionLabel")
                                 : control->objectName() + QStringLiteral("Caption"));
        label->setBuddy(control);
    }
    label->setText(caption);
    label->setGeometry(control->x(), control->y(), 0, 0);
    label->hide();
    return label;
}

TCaptionEdit::TCaptionEdit(QWidget* parent) : QLineEdit(parent) {}

void TCaptionEdit::SetCaption(const QString& caption) {
    FCaption = caption;
    PlaceCaptionLabel(this, FCaptionLabel, caption);
}
