#pragma once
// Where the letter templates are read from: the clinic's letter template folder when it is an
// absolute path of a folder that exists on this workstation, else the templates installed with
// the program.
#include <QString>

namespace letters {

QString LetterTemplateFolder(const QString& clinicFolder, const QString& installedFolder);
// The template file `fileName` ("CVisit.rav") in that folder.
QString LetterTemplatePath(const QString& clinicFolder, const QString& installedFolder,
                           const QString& fileName);

} // namespace letters
