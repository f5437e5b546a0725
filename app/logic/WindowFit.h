#pragma once
// Where the main window goes on a screen smaller than it would like: the window manager's frame
// (title bar, borders) and the desktop's panels take room of their own, and the whole frame must
// stay on the screen's work area.
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace app {

// The client rectangle for a window that would like `preferred` inside a frame of `frame` around
// it, asked to start at `at` (its client top-left) on the work area `area`: as large as
// preferred but no larger than the area leaves room for, moved just far enough that the frame
// lies wholly on the area.
QRect FittedClientRect(const QSize& preferred, const QPoint& at, const QMargins& frame, const QRect& area);

} // namespace app
