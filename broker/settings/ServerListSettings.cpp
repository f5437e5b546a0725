#include "broker/settings/ServerListSettings.h"

#include "broker/settings/SettingsStore.h"

using namespace Qt::StringLiterals;

namespace {

const QString kServersGroup = u"Broker/Servers"_s;

QList<TStoredServer> ReadServerEntries(QSettings::Scope scope) {
    const auto settings = OpenZelvoSettings(scope);
    settings->beginGroup(kServersGroup);
    QList<TStoredServer> entries;
    for (const QString& key : settings->childKeys()) {
        // An SSH user name holding a comma would come back from the settings file as a list.
        const QVariant data = settings->value(key);
        const QString user =
            data.typeId() == QMetaType::QStringList ? data.toStringList().join(u',') : data.toString();
        entries.append({key, user});
    }
    settings->endGroup();
    return entries;
}

} // namespace

TStoredServers ReadStoredServers() {
    return {ReadServerEntries(QSettings::SystemScope), ReadServerEntries(QSettings::UserScope)};
}

bool WriteUserServerEntry(const QString& serverAndPort, const QString& sshUser) {
    const auto settings = OpenZelvoSettings(QSettings::UserScope);
    if (!settings->isWritable())
        return false;
    settings->beginGroup(kServersGroup);
    settings->setValue(serverAndPort, sshUser);
    settings->endGroup();
    settings->sync();
    return settings->status() == QSettings::NoError;
}
