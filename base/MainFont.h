#pragma once
// The font dialogs are scaled to: the main window's font, or the default font while there is
// no main window yet.
#include <QFont>

class QWidget;

QFont MainFont();
// The main window registers itself here when it is created (and nullptr when it goes).
void SetMainWindow(QWidget* window);
QWidget* MainWindow();
// The stand-in font: "MS Sans Serif", 8 points (the platform substitutes its nearest face).
QFont DefaultFont();
