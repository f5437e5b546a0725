#pragma once
// The parts of the token sign-on that need no network: the token request's body, the service
// settings, the identity values read out of a token and the pieces the token travels in.
#include <QString>
#include <QStringList>
#include <QUrl>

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

// The workstation's fully qualified name from its host name and DNS domain: the host name as
// it stands when it already holds a dot or there is no domain; empty without a host name.
QString FullyQualifiedName(const QString& hostName, const QString& domainName);
// The same for this workstation.
QString WorkstationFullyQualifiedName();

// "https://" + the service host + "/Issuer/smtoken/SAML2".
QString TokenIssuerAddress(const QUrl& service);

// The SOAP 1.1 envelope of the request for a token (a WS-Trust RequestSecurityToken).
QString TokenRequestBody(const QString& workstationName, const QString& clientPath,
                         const QString& programFileName, const QString& issuerAddress);

// The markers that precede the identity values inside a token.
inline constexpr char16_t kUpnMarker[] = u"<saml:Attribute Name=\"upn\"";
inline constexpr char16_t kLogonNameMarker[] = u"urn:oasis:names:tc:xspa:1.0:subject:subject-id";
inline constexpr char16_t kSecIdMarker[] = u"urn:kw:vrm:iam:secid";

// The value after `marker`: the text after its first occurrence (up to a second one, if any),
// cut before the first "</saml:AttributeValue>" and taken after the first
// "<saml:AttributeValue>". Empty when the marker or either tag is missing.
QString TokenIdentityValue(const QString& token, const QString& marker);

// The token as it is kept: the returned document's text with every CR and LF removed.
QString TokenFromDocument(const QByteArray& document);

// The token cut into consecutive pieces of 200 characters, the last one shorter.
QStringList TokenPieces(const QString& token);
