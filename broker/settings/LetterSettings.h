#pragma once
// Where printed letters are kept as PDF copies: the user part of the settings store under
// "Letters" (a folder set for the machine shows through).
#include <QString>

// The folder, trimmed; empty: no copies are kept.
QString ReadKeptLetterFolder();
// Sets the folder; an empty one removes the setting.
void WriteKeptLetterFolder(const QString& folder);
