/*
 * Builds the texts for requesting a sign-on token and takes a returned token apart, working on
 * strings alone except for the host and domain lookup in WorkstationFullyQualifiedName. The
 * workstation name and issuer address are inputs to TokenRequestBody. On the way back,
 * TokenFromDocument flattens the answer to one line, TokenIdentityValue reads single values out of
 * it and TokenPieces cuts it up.
 */
#include "broker/TokenRequest.h"

#include <QHostInfo>
#include <QSysInfo>

using namespace Qt::StringLiterals;

QString FullyQualifiedName(const QString& hostName, const QString& domainName) {
    const QString host = hostName.trimmed();
    const QString domain = domainName.trimmed();
    // Host ws1 with domain example.org gives ws1.example.org; host ws1.lan stays as it is.
    if (host.isEmpty() || host.contains(u'.') || domain.isEmpty())
        return host;
    return host + u'.' + domain;
}

QString WorkstationFullyQualifiedName() {
    return FullyQualifiedName(QSysInfo::machineHostName(), QHostInfo::localDomainName());
}

QString TokenIssuerAddress(const QUrl& service) {
    return u"https://"_s + service.host() + u"/Issuer/smtoken/SAML2"_s;
}

QString TokenRequestBody(const QString& workstationName, const QString& clientPath,
                         const QString& programFileName, const QString& issuerAddress) {
    // This address and the issuer's are escaped as they enter the envelope, so an ampersand or
    // angle bracket in a path cannot break the XML.
    const QString appliesTo = u"https://"_s + workstationName + u'/' + clientPath + u'/' + programFileName;
    return u"<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:ns=\"http://docs.oasis-open.org/ws-sx/ws-trust/200512\">"
           "<soapenv:Header/>"
           "<soapenv:Body>"
           "<ns:RequestSecurityToken>"
           "<ns:Base>"
           "<wss:TLS xmlns:wss=\"http://docs.oasis-open.org/wss/2004/01/"
           "oasis-200401-wss-wssecurity-secext-1.0.xsd\"/>"
           "</ns:Base>"
           "<wsp:AppliesTo xmlns:wsp=\"http://schemas.xmlsoap.org/ws/2004/09/policy\">"
           "<wsa:EndpointReference xmlns:wsa=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\">"
           "<wsa:Address>"_s +
           appliesTo.toHtmlEscaped() +
           u"</wsa:Address>"
           "</wsa:EndpointReference>"
           "</wsp:AppliesTo>"
           "<ns:Issuer>"
           "<wsa:Address xmlns:wsa=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\">"_s +
           issuerAddress.toHtmlEscaped() +
           u"</wsa:Address>"
           "</ns:Issuer>"
           "<ns:RequestType>http://schemas.xmlsoap.org/ws/2005/02/trust/Validate</ns:RequestType>"
           "</ns:RequestSecurityToken>"
           "</soapenv:Body>"
           "</soapenv:Envelope>"_s;
}

QString TokenIdentityValue(const QString& token, const QString& marker) {
    static const QString open = u"<saml:AttributeValue>"_s;
    static const QString close = u"</saml:AttributeValue>"_s;
    // An empty marker would be found at position 0, so the check below rules it out separately.
    const qsizetype at = token.indexOf(marker);
    if (marker.isEmpty() || at < 0)
        return {};
    QString rest = token.mid(at + marker.size());
    // The value has to close before the marker comes again, otherwise the result is empty.
    if (const qsizetype again = rest.indexOf(marker); again >= 0)
        rest.truncate(again);
    const qsizetype end = rest.indexOf(close);
    if (end < 0)
        return {};
    // Cutting at the closing tag first keeps the search for the opening one from reaching into a
    // later attribute.
    rest.truncate(end);
    const qsizetype start = rest.indexOf(open);
    if (start < 0)
        return {};
    return rest.mid(start + open.size());
}

QString TokenFromDocument(const QByteArray& document) {
    QString text = QString::fromUtf8(document);
    text.remove(u'\r');
    text.remove(u'\n');
    return text;
}

QStringList TokenPieces(const QString& token) {
    QStringList pieces;
    // 450 characters give pieces of 200, 200 and 50; 400 give exactly two, and an empty token
    // gives none.
    for (qsizetype at = 0; at < token.size(); at += 200)
        pieces.append(token.mid(at, 200));
    return pieces;
}
