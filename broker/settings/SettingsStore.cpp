#include "broker/settings/SettingsStore.h"

std::unique_ptr<QSettings> OpenZelvoSettings(QSettings::Scope scope) {
    auto settings = std::make_unique<QSettings>(scope, QString::fromLatin1(kSettingsOrganisation));
    settings->setFallbacksEnabled(false);
    return settings;
}

QSettings NativeZelvoSettings(QSettings::Scope scope) {
    return QSettings(QSettings::NativeFormat, scope, QString::fromLatin1(kSettingsOrganisation));
}
