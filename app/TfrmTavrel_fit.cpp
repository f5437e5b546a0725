// The window's size and place on the screen: the size the pages are laid out for, or less on a
// small screen, where the window manager's frame and the desktop's panels take room too.
#include "app/TfrmTavrel.h"

#include "app/logic/WindowFit.h"

#include <QMoveEvent>
#include <QScreen>
#include <QShowEvent>

namespace {

// The client size the pages are laid out for.
constexpr QSize kPreferredSize(1100, 760);
// The frame a window manager adds, until the real one is known: a title bar and borders.
constexpr QMargins kAssumedFrame(4, 32, 4, 8);

} // namespace

void TfrmTavrel::FitToScreen() {
    const QScreen* where = screen();
    if (!where || isMaximized() || isFullScreen())
        return;
    const QRect area = where->availableGeometry();
    const QRect client = geometry();
    const QRect outer = frameGeometry();
    const QMargins frame(client.left() - outer.left(), client.top() - outer.top(),
                         outer.right() - client.right(), outer.bottom() - client.bottom());
    if (frame.isNull()) {
        // Not framed yet: the size leaves room for a usual frame, and the window manager
        // chooses the place.
        resize(app::FittedClientRect(kPreferredSize, client.topLeft(), kAssumedFrame, area).size());
        return;
    }
    FFitPending = false;
    if (area.contains(outer))
        return;
    const QRect fitted = app::FittedClientRect(client.size(), client.topLeft(), frame, area);
    resize(fitted.size());
    move(fitted.topLeft() - QPoint(frame.left(), frame.top()));
}

void TfrmTavrel::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (FFitPending && !event->spontaneous())
        FitToScreen();
}

// The window manager's frame becomes known once it has placed the window.
void TfrmTavrel::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    if (FFitPending && isVisible() && frameGeometry() != geometry())
        FitToScreen();
}
