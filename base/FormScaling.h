#pragma once
// Scaling of dialogs to the main window's font, so a dialog made for one font size keeps its
// proportions under another.
#include <QFont>

class QWidget;

// The ratio rules both scalings use. Horizontal: value x the average character width of the
// new font / that of the old one (average over the 52 letters A-Z a-z), rounded half up.
// Vertical: value x |pixel height of the new font| / |pixel height of the old one|, likewise.
int ScaleHorizontally(int value, const QFont& oldFont, const QFont& newFont);
int ScaleVertically(int value, const QFont& oldFont, const QFont& newFont);

// Scales the form's client size and its fonts to MainFont(); children placed by layouts follow.
void ScaleFormToMainFont(QWidget* form);

// As ScaleFormToMainFont, and also scales the position and size of every child that no layout
// places (recursively; auto-size panels keep their children), the column widths of item views
// and the row height of tables.
void ScaleFormAndControlsToMainFont(QWidget* form);
