#pragma once
// The copy of the help file to the user's own folder. The bytes go to a temporary file beside the
// destination, which takes the destination's place only when complete: an aborted or failed copy
// leaves an older copy exactly as it was. The finished copy carries the source's modification
// time, which is how a later request knows it is current.
#include <QString>

#include <functional>

// Told after each block with the bytes copied so far and the file's size; false cancels the copy.
using THelpCopyReport = std::function<bool(qint64 copied, qint64 total)>;

bool CopyFileWithProgress(const QString& from, const QString& to, const THelpCopyReport& report);

// The copy the download runs; tests put one in place that they can hold. An empty one puts
// CopyFileWithProgress back. Returns the previous copier.
using THelpFileCopier =
    std::function<bool(const QString& from, const QString& to, const THelpCopyReport& report)>;
THelpFileCopier SetHelpFileCopier(THelpFileCopier copier);
bool CopyHelpFile(const QString& from, const QString& to, const THelpCopyReport& report);
