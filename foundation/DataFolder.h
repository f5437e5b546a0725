#pragma once
// Where the client's run-time data lies (the letter templates in "letters", the help collection in
// "help"): share/tavrel beside the folder of the executable, so the installed /usr/bin/tavrel reads
// /usr/share/tavrel and build/bin/tavrel the build folder's share/tavrel, which links to the
// source tree's data.
#include <QString>
#include <QStringView>

// The folder, or one of its subfolders; the path is returned whether or not it exists.
QString TavrelDataFolder(QStringView subfolder = {});
