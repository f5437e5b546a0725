#include "broker/settings/BrokerSettings.h"

#include "broker/settings/SettingsStore.h"

namespace {

bool AsFlag(const QString& text) {
    return text.trimmed() == u"1";
}

// One value of the machine part; when it is missing or empty and `defaultValue` is not empty,
// the default is written back and returned.
QString ReadMachineSetting(const QString& key, const QString& defaultValue = {}) {
    QSettings settings = NativeZelvoSettings(QSettings::SystemScope);
    QString value = settings.value(key).toString();
    if (value.isEmpty() && !defaultValue.isEmpty()) {
        value = defaultValue;
        if (settings.isWritable()) {
            settings.setValue(key, defaultValue);
            settings.sync();
        }
    }
    return value;
}

} // namespace

BrokerSettings ReadBrokerSettings() {
    BrokerSettings s;
    s.ClearParameters =
        AsFlag(ReadMachineSetting(QStringLiteral("Broker/ClearParameters"), QStringLiteral("1")));
    s.ClearResults = AsFlag(ReadMachineSetting(QStringLiteral("Broker/ClearResults"), QStringLiteral("1")));
    s.Server = ReadMachineSetting(QStringLiteral("Broker/Server"), QStringLiteral("BROKERSERVER"));
    bool ok = false;
    const int port =
        ReadMachineSetting(QStringLiteral("Broker/ListenerPort"), QStringLiteral("9200")).toInt(&ok);
    s.ListenerPort = ok ? port : 9200;
    s.BrokerDr = ReadBrokerHelpFolder();
    return s;
}

QString ReadBrokerHelpFolder() {
    return ReadMachineSetting(QStringLiteral("Broker/BrokerDr"));
}
