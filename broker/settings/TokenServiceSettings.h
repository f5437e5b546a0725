#pragma once
// The workstation's token service settings: the machine part of the settings store under
// "Common/IAM".
#include <QString>

// What the workstation knows about its token service. The address is the data of the first
// value of the machine key "Common/IAM"; the rest lives under "Common/IAM/Workstation", a
// subkey, so it never becomes that first value.
struct TTokenServiceSettings {
    QString Address;           // empty: no token service is configured
    QString ClientPath;        // the client path segment of the applies-to address
    QString ClientCertificate; // PEM file of the workstation's certificate; empty: none presented
    QString ClientKey;         // PEM file of its private key
    QString ServiceCA;         // PEM file of the CA the service's certificate must chain to;
                               // empty: the system's trust store
    int WaitMs = 5000;         // the longest the sign-on waits for the service
};

inline constexpr int kTokenServicePort = 9301;
inline constexpr int kDefaultTokenWaitMs = 5000;

// "https://" host ":9301/STS/RequestSecurityToken"; empty for an empty host.
QString DefaultTokenServiceAddress(const QString& host);

// The token service settings from the machine part of the settings store. Without an address
// in the first value, the default address for the configured service host is used; without a
// service host either, there is no token service.
TTokenServiceSettings ReadTokenServiceSettings();

// The wait in milliseconds for a stored "WaitSeconds" text (decimals allowed), kept between
// 0.1 s and 60 s; the default for text that is not a number.
int TokenWaitMsFromText(const QString& seconds);
