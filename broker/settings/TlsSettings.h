#pragma once
// Which servers are reached over TLS, and which authorities vouch for them. A server entry's own
// choice is kept under "Broker/ServersTLS" by the entry's name ("server,port", "1" or "0"),
// beside "Broker/Servers", so entries written before TLS existed still read as plain; the
// machine part holds the default for every other server and the CA file.
#include <QString>

#include <optional>

struct TTlsSettings {
    bool MachineDefault = false; // machine "Broker/TLS" = "1"
    QString CaFile;              // machine "Broker/TLSCAFile": PEM authorities; empty: the system's
};

TTlsSettings ReadTlsSettings();

// The server entry's own choice (the user part first, then the machine part; names compared
// ignoring case); nullopt when neither part has one.
std::optional<bool> ReadServerTls(const QString& serverAndPort);

// Sets the user part's choice for an entry; false when the user part cannot be written.
bool WriteUserServerTls(const QString& serverAndPort, bool tls);
