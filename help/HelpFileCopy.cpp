/*
 * Copies a file block by block through a QSaveFile, then stamps the result with the source's
 * modification time. CopyHelpFile runs whichever copier the shared static holds, so
 * SetHelpFileCopier changes what later calls do.
 */
#include "help/HelpFileCopy.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

constexpr qint64 kBlockSize = 256 * 1024;

THelpFileCopier& Copier() {
    static THelpFileCopier copier = CopyFileWithProgress;
    return copier;
}

} // namespace

bool CopyFileWithProgress(const QString& from, const QString& to, const THelpCopyReport& report) {
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const qint64 total = source.size();
    const QDateTime modified = QFileInfo(source).lastModified();
    QSaveFile target(to);
    if (!target.open(QIODevice::WriteOnly))
        return false;
    qint64 copied = 0;
    // Reported once with 0 bytes before any block, so a cancel can come before anything is read.
    if (report && !report(copied, total)) {
        target.cancelWriting();
        return false;
    }
    QByteArray block;
    while (!source.atEnd()) {
        block = source.read(kBlockSize);
        // The source was not at its end, so an empty block means the read failed.
        if (block.isEmpty() || target.write(block) != block.size()) {
            target.cancelWriting();
            return false;
        }
        copied += block.size();
        if (report && !report(copied, total)) {
            target.cancelWriting();
            return false;
        }
    }
    if (!target.commit())
        return false;
    // The time is set on the committed file under its final name; ReadWrite opens it without
    // truncating.
    QFile copy(to);
    return copy.open(QIODevice::ReadWrite) && copy.setFileTime(modified, QFileDevice::FileModificationTime);
}

THelpFileCopier SetHelpFileCopier(THelpFileCopier copier) {
    THelpFileCopier previous = Copier();
    Copier() = copier ? std::move(copier) : THelpFileCopier(CopyFileWithProgress);
    return previous;
}

bool CopyHelpFile(const QString& from, const QString& to, const THelpCopyReport& report) {
    return Copier()(from, to, report);
}
