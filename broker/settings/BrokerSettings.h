#pragma once
// The broker's settings: the machine part of the settings store under "Broker".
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

// Reads the four values with write-back of missing defaults, and BrokerDr as it stands.
BrokerSettings ReadBrokerSettings();

// "Broker/BrokerDr" alone, as it stands: the folder of the broker help file.
QString ReadBrokerHelpFolder();
