/*
 * Reads the broker settings from the machine-wide store as text, with a default for each but
 * BrokerDr, and turns flags and port into typed values.
 */
#include "broker/BrokerSettings.h"

#include <QSettings>

namespace {

QSettings MachineSettings() {
    return QSettings(QSettings::NativeFormat, QSettings::SystemScope,
                     QString::fromLatin1(kSettingsOrganisation));
}

bool AsFlag(const QString& text) {
    return text.trimmed() == u"1";
}

} // namespace

QString ReadMachineSetting(const QString& key, const QString& defaultValue) {
    QSettings settings = MachineSettings();
    QString value = settings.value(key).toString();
    // An empty value counts as missing. The default is stored only where the store is writable;
    // otherwise it is still returned.
    if (value.isEmpty() && !defaultValue.isEmpty()) {
        value = defaultValue;
        if (settings.isWritable()) {
            settings.setValue(key, defaultValue);
            settings.sync();
        }
    }
    return value;
}

BrokerSettings ReadBrokerSettings() {
    BrokerSettings s;
    s.ClearParameters =
        AsFlag(ReadMachineSetting(QStringLiteral("Broker/ClearParameters"), QStringLiteral("1")));
    s.ClearResults = AsFlag(ReadMachineSetting(QStringLiteral("Broker/ClearResults"), QStringLiteral("1")));
    s.Server = ReadMachineSetting(QStringLiteral("Broker/Server"), QStringLiteral("BROKERSERVER"));
    bool ok = false;
    const int port =
        ReadMachineSetting(QStringLiteral("Broker/ListenerPort"), QStringLiteral("9200")).toInt(&ok);
    // Text that is no number, such as "abc", clears ok and gives 9200 instead of 0.
    s.ListenerPort = ok ? port : 9200;
    s.BrokerDr = ReadMachineSetting(QStringLiteral("Broker/BrokerDr"));
    return s;
}
