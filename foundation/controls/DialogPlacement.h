#pragma once
// Where the program's dialogs open: over the window they belong to (their owner, else the
// program's main window), kept inside that window's screen. Called as the dialog is shown, so
// a size set while it was built (scaled to the main font) is the size that is centred.
class QWidget;

void CentreOverOwner(QWidget* dialog);
