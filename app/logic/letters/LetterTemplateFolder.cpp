/*
 * Looks at the file system afresh on each call, so a clinic folder that appears or vanishes
 * changes the next path built; the installed folder is the fallback and is returned without a
 * check.
 */
#include "app/logic/letters/LetterTemplateFolder.h"

#include <QDir>
#include <QFileInfo>

namespace letters {

QString LetterTemplateFolder(const QString& clinicFolder, const QString& installedFolder) {
    const QString folder = clinicFolder.trimmed();
    const QFileInfo info(folder);
    // A relative path is refused because it would resolve against the program's current directory.
    if (!folder.isEmpty() && QDir::isAbsolutePath(folder) && info.isDir())
        return QDir::cleanPath(folder);
    return installedFolder;
}

QString LetterTemplatePath(const QString& clinicFolder, const QString& installedFolder,
                           const QString& fileName) {
    return QDir(LetterTemplateFolder(clinicFolder, installedFolder)).filePath(fileName);
}

} // namespace letters
