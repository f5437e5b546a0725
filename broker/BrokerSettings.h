#pragma once
// The broker's settings: the per-machine part of the settings store under "Broker".
// Values that are missing or empty are written back with their defaults (silently skipped
// where the store is not writable).
#include <QString>

struct BrokerSettings {
    bool ClearParameters = true;
    bool ClearResults = true;
    QString Server = QStringLiteral("BROKERSERVER");
    int ListenerPort = 9200;
    QString BrokerDr; // folder of the broker help file; no default
};

inline constexpr char kSettingsOrganisation[] = "Zelvo";

// Reads the four values with write-back of missing defaults, and BrokerDr as it stands.
BrokerSettings ReadBrokerSettings();

// One value of the machine part ("Broker/Server", "Broker/Servers/…"); when it is missing
// or empty and `defaultValue` is not empty, the default is written back and returned.
QString ReadMachineSetting(const QString& key, const QString& defaultValue = {});
