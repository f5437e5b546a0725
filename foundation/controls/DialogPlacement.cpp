/*
 * Centres a dialog's outer frame over its owner's frame, then pulls it back inside the available
 * area of the owner's screen.
 */
#include "foundation/controls/DialogPlacement.h"

#include <QApplication>
#include <QMainWindow>
#include <QScreen>
#include <QWidget>

namespace {

QWidget* OwnerOf(QWidget* dialog) {
    if (QWidget* parent = dialog->parentWidget())
        return parent->window();
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != dialog && window->isVisible() && qobject_cast<QMainWindow*>(window))
            return window;
    return nullptr;
}

} // namespace

void CentreOverOwner(QWidget* dialog) {
    QWidget* owner = OwnerOf(dialog);
    // Without a visible owner the dialog's position is left alone.
    if (!owner || !owner->isVisible())
        return;
    const QRect over = owner->frameGeometry();
    // The frame's size once shown: before the first showing it is the client size.
    const QSize chrome = dialog->frameGeometry().size() - dialog->size();
    QRect frame(QPoint(0, 0), dialog->size() + chrome);
    frame.moveCenter(over.center());
    if (QScreen* screen = owner->screen()) {
        const QRect area = screen->availableGeometry();
        if (frame.right() > area.right())
            frame.moveRight(area.right());
        if (frame.bottom() > area.bottom())
            frame.moveBottom(area.bottom());
        // Left and top are corrected last so that an oversized dialog keeps its top-left corner in
        // view: 2100 wide on a 1920 wide area, left becomes -180, then 0.
        if (frame.left() < area.left())
            frame.moveLeft(area.left());
        if (frame.top() < area.top())
            frame.moveTop(area.top());
    }
    dialog->move(frame.topLeft());
}
