#include "broker/settings/LetterSettings.h"

#include "broker/settings/SettingsStore.h"

namespace {
const QString kKeepFolderKey = QStringLiteral("Letters/KeepFolder");
}

QString ReadKeptLetterFolder() {
    return NativeZelvoSettings(QSettings::UserScope).value(kKeepFolderKey).toString().trimmed();
}

void WriteKeptLetterFolder(const QString& folder) {
    QSettings settings = NativeZelvoSettings(QSettings::UserScope);
    if (folder.isEmpty())
        settings.remove(kKeepFolderKey);
    else
        settings.setValue(kKeepFolderKey, folder);
    settings.sync();
}
