/*
 * Remembers the main window in a QPointer, which turns null by itself once the window is
 * destroyed, so MainFont() then falls back to DefaultFont() instead of reading a dead widget.
 */
#include "base/MainFont.h"

#include <QPointer>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

QPointer<QWidget>& MainWindowPointer() {
    static QPointer<QWidget> window;
    return window;
}

} // namespace

QFont DefaultFont() {
    QFont font(u"MS Sans Serif"_s, 8);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QFont MainFont() {
    QWidget* window = MainWindowPointer();
    return window ? window->font() : DefaultFont();
}

void SetMainWindow(QWidget* window) {
    MainWindowPointer() = window;
}

QWidget* MainWindow() {
    return MainWindowPointer();
}
