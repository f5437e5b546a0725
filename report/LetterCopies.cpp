/*
 * Keeps a PDF copy of a printed letter in the folder the user has set, under a name built from
 * patient, kind and date. Control runs from KeepLetterCopy through FreeLetterPath and
 * KeptLetterFileName to SafePart, and the finished path goes to the document, which writes the
 * file. No state is held here: the folder setting is asked for at each call.
 */
#include "report/LetterCopies.h"

#include "base/MessageBox.h"
#include "broker/settings/LetterSettings.h"
#include "report/ReportDocument.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace report {

namespace {

// A character not kept becomes a blank rather than vanishing, so the words around it stay apart:
// "O'Neil, J. .." gives "O Neil J.". Slashes go the same way, so no value can add a folder level
// to the path.
QString SafePart(const QString& text) {
    QString mapped;
    for (const QChar c : text) {
        const bool kept = c.isLetterOrNumber() || c == u'-' || c == u'.' || c == u'(' || c == u')';
        mapped += kept ? c : QChar(u' ');
    }
    // No word of dots alone, so no "..", no hidden file.
    QStringList words = mapped.split(u' ', Qt::SkipEmptyParts);
    words.removeIf([](const QString& word) { return word.count(u'.') == word.size(); });
    return words.join(u' ');
}

} // namespace

QString KeptLetterFolder() {
    return ReadKeptLetterFolder();
}

void SetKeptLetterFolder(const QString& folder) {
    WriteKeptLetterFolder(folder);
}

QString KeptLetterFileName(const QString& patientName, const QString& patientId, const QString& kind,
                           const QDate& date) {
    QString name = SafePart(patientName);
    const QString id = SafePart(patientId);
    // An id without a name stands alone as "(100)"; "Patient" is used only when both come out
    // empty.
    if (!id.isEmpty())
        name += (name.isEmpty() ? QString() : QStringLiteral(" ")) + u'(' + id + u')';
    if (name.isEmpty())
        name = QStringLiteral("Patient");
    return name + u' ' + SafePart(kind) + u' ' + date.toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral(".pdf");
}

QString FreeLetterPath(const QString& folder, const QString& patientName, const QString& patientId,
                       const QString& kind, const QDate& date) {
    const QDir dir(folder);
    const QString fileName = KeptLetterFileName(patientName, patientId, kind, date);
    QString path = dir.filePath(fileName);
    // chopped(4) takes off ".pdf", so the number lands before the extension: "X.pdf", "X 2.pdf",
    // "X 3.pdf".
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(fileName.chopped(4) + u' ' + QString::number(n) + QStringLiteral(".pdf"));
    return path;
}

QString SavedLetterFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() || !QDir(documents).exists() ? QDir::homePath() : documents;
}

std::optional<QString> KeepLetterCopy(TReportDocument& document, const QString& patientName,
                                      const QString& patientId, const QString& kind, const QDate& date) {
    const QString folder = KeptLetterFolder();
    if (folder.isEmpty())
        return std::nullopt;
    QString error;
    QDir dir(folder);
    // mkpath on "." makes the folder itself with its missing parents, and succeeds when it is
    // there already.
    if (!dir.mkpath(QStringLiteral("."))) {
        error = QStringLiteral("the folder cannot be made");
    } else {
        const QString path = FreeLetterPath(folder, patientName, patientId, kind, date);
        // WritePdf truncates whatever is at the path, hence the free name first.
        if (document.WritePdf(path, &error))
            return path;
    }
    ShowMessageBox(QStringLiteral("The letter was printed, but its copy could not be kept in \"") +
                       QDir::toNativeSeparators(folder) + QStringLiteral("\": ") + error + u'.',
                   QStringLiteral("Letter Copy Not Kept"), kMbWarning);
    return std::nullopt;
}

} // namespace report
