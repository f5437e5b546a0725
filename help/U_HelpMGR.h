#pragma once
// The help-file manager: before every help request it makes sure the help file can be opened
// quickly. A help file on a local disk is used where it lies; one on a network file system is
// copied to the user's own data folder (<data>/Tavrel) when that copy is missing or out of date,
// on a worker thread behind an abortable progress dialog, and the application's help file then
// points at the copy. No failure reaches the caller: the user answers Abort, Retry or Ignore.
#include <QString>

// The help file the application opens (the application property "helpFile").
QString ApplicationHelpFile();
void SetApplicationHelpFile(const QString& path);

void LocalizeHelpFile(const QString& path);

// The user aborted a copy during this run.
bool HelpCopyCancelled();
// Forgets an abort (for tests; a new copy also starts with the flag cleared).
void ResetHelpCopyCancelled();

// The folder the local copy goes to: the user's data folder + the application title, or the data
// folder itself when that subfolder cannot be made.
QString LocalHelpFolder();
