#pragma once
// Printed letters kept as PDF files: the user's setting "Letters/KeepFolder" (user scope of the
// "Zelvo" settings) names the folder; without it no copy is kept.
#include <QDate>
#include <QString>

#include <optional>

namespace report {

class TReportDocument;

QString KeptLetterFolder();
void SetKeptLetterFolder(const QString& folder);

// "DOE JOHN Q (100) Completed Visit 2026-12-21.pdf": only letters, digits, blanks and ".-()"
// reach the file name, whatever the patient's name holds.
QString KeptLetterFileName(const QString& patientName, const QString& patientId, const QString& kind,
                           const QDate& date);

// The path for a letter in `folder`, named as above; a name in use there gets " 2", " 3" ...
// so no earlier letter is ever written over.
QString FreeLetterPath(const QString& folder, const QString& patientName, const QString& patientId,
                       const QString& kind, const QDate& date);
// The folder a letter saved from the preview goes to: the user's documents folder, else home.
QString SavedLetterFolder();

// Writes the copy into the folder (made when missing), next to earlier copies of the day:
// a name in use gets " 2", " 3" ... The file's path, or nothing (no folder set, or the copy
// failed; a failure is told to the user, the letter itself is printed already).
std::optional<QString> KeepLetterCopy(TReportDocument& document, const QString& patientName,
                                      const QString& patientId, const QString& kind, const QDate& date);

} // namespace report
