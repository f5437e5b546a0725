#pragma once
// A help request: the program's folder becomes the current folder, the help-file manager makes
// sure the help file can be opened, and the help window shows `topic` from it.
#include <QString>

class QWidget;

// The help set installed with the program (share/tavrel/help/Tavrel_help_file.qch).
QString InstalledHelpFile();

void ShowHelpTopic(QWidget* owner, const QString& topic);
