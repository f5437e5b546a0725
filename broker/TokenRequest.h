#pragma once
// The parts of the token sign-on that need no network: the token request's body, the service
// settings, the identity values read out of a token and the pieces the token travels in.
#include "broker/settings/TokenServiceSettings.h"

#include <QString>
#include <QStringList>
#include <QUrl>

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
