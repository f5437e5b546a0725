#include "app/logic/WindowFit.h"

#include <algorithm>

namespace app {

QRect FittedClientRect(const QSize& preferred, const QPoint& at, const QMargins& frame, const QRect& area) {
    const QSize room(area.width() - frame.left() - frame.right(),
                     area.height() - frame.top() - frame.bottom());
    const QSize size(std::max(1, std::min(preferred.width(), room.width())),
                     std::max(1, std::min(preferred.height(), room.height())));
    QRect framed(at - QPoint(frame.left(), frame.top()), size.grownBy(frame));
    // Right and bottom first, so a frame larger than the area keeps its top-left (the title bar)
    // on the area.
    if (framed.right() > area.right())
        framed.moveRight(area.right());
    if (framed.bottom() > area.bottom())
        framed.moveBottom(area.bottom());
    if (framed.left() < area.left())
        framed.moveLeft(area.left());
    if (framed.top() < area.top())
        framed.moveTop(area.top());
    return QRect(framed.topLeft() + QPoint(frame.left(), frame.top()), size);
}

} // namespace app
