/*
 * Resolves the data path from the executable's folder and folds away the "..", purely as text.
 */
#include "DataFolder.h"

#include <QCoreApplication>
#include <QDir>

QString TavrelDataFolder(QStringView subfolder) {
    QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/../share/tavrel");
    if (!subfolder.isEmpty())
        path += u'/' + subfolder;
    return QDir::cleanPath(path);
}
