/*
 * Runs a small HTTPS service that checks a token request and answers with an assertion for the
 * holder of the client certificate. The constructor loads the key and certificates and starts
 * listening. OnConnection ties each socket to OnData, which gathers bytes in FBuffers until the
 * request is whole and passes it to Answer; Reply then writes the response and closes, so a
 * connection carries one request. Everything after construction is driven by Qt signals, so an
 * event loop has to be running.
 */
#include "TokenServicePeer.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QXmlStreamReader>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Covers head and body together, since OnData measures its whole buffer.
constexpr qsizetype kRequestLimit = 64 * 1024;

QString CertFile(const QString& named, const char* fallback) {
    return named.isEmpty() ? QString::fromStdString(TestCertificate(fallback)) : named;
}

QSslKey ReadKey(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    QSslKey key(file.readAll(), QSsl::Rsa, QSsl::Pem, QSsl::PrivateKey);
    // QSslKey does not throw on data it cannot decode as an RSA private key; it is simply null.
    if (key.isNull())
        throw std::runtime_error("no RSA key in " + path.toStdString());
    return key;
}

} // namespace

// Walks the XML once, then returns the first problem found, or empty text for an acceptable
// request. The output parameter may be null and is written only on success. path holds
// "namespace|name" for each open element, so matching the end of the joined path identifies an
// element by namespace and parent, whatever prefixes the sender chose.
QString TokenRequestProblem(const QByteArray& body, QString* appliesTo) {
    const QString trust = u"http://docs.oasis-open.org/ws-sx/ws-trust/200512"_s;
    const QString addressing = u"http://schemas.xmlsoap.org/ws/2004/08/addressing"_s;
    QXmlStreamReader reader(body);
    QStringList path;
    bool sawTls = false;
    QString requestType, endpoint, issuer;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            path.append(reader.namespaceUri().toString() + u'|' + reader.name().toString());
            const QString here = path.join(u'/');
            // path already includes this element, so a size of 5 means four levels below the root.
            if (reader.name() == u"TLS" && path.size() == 5)
                sawTls = true;
            if (here.endsWith(trust + u"|RequestType"_s))
                requestType = reader.readElementText();
            else if (here.endsWith(u"|EndpointReference/"_s + addressing + u"|Address"_s))
                endpoint = reader.readElementText();
            else if (here.endsWith(trust + u"|Issuer/"_s + addressing + u"|Address"_s))
                issuer = reader.readElementText();
            else
                continue;
            path.removeLast(); // readElementText consumed the end element
        } else if (token == QXmlStreamReader::EndElement) {
            path.removeLast();
        }
    }
    // An XML error also ends the loop, so it has to be ruled out before the values gathered so far
    // are judged.
    if (reader.hasError())
        return u"the request is not well-formed XML"_s;
    if (requestType != u"http://schemas.xmlsoap.org/ws/2005/02/trust/Validate")
        return u"the request type is not Validate"_s;
    if (!sawTls)
        return u"the request does not ask for the TLS credentials"_s;
    if (!endpoint.startsWith(u"https://") || !issuer.startsWith(u"https://"))
        return u"the request names no https applies-to or issuer address"_s;
    if (appliesTo)
        *appliesTo = endpoint;
    return {};
}

TTokenServicePeer::TTokenServicePeer() : TTokenServicePeer(TOptions{}) {}

TTokenServicePeer::TTokenServicePeer(TOptions options) {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    const QList<QSslCertificate> own =
        QSslCertificate::fromPath(CertFile(options.Certificate, "service.pem"));
    // fromPath reports an unreadable file as an empty list, not as an error.
    if (own.isEmpty())
        throw std::runtime_error("the token service has no certificate");
    tls.setLocalCertificateChain(own);
    tls.setPrivateKey(ReadKey(CertFile(options.Key, "service.key")));
    tls.setCaCertificates(QSslCertificate::fromPath(CertFile(options.ClientCA, "ca.pem")));
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer); // a workstation without a certificate is refused
    FServer.setSslConfiguration(tls);
    // A socket is announced here only once its TLS handshake is complete; failed handshakes end up
    // in the counter below.
    connect(&FServer, &QTcpServer::pendingConnectionAvailable, this, &TTokenServicePeer::OnConnection);
    connect(&FServer, &QSslServer::errorOccurred, this,
            [this](QSslSocket*, QAbstractSocket::SocketError) { ++FHandshakeFailures; });
    if (!FServer.listen(QHostAddress::LocalHost, options.Port))
        throw std::runtime_error("the token service cannot listen: " + FServer.errorString().toStdString());
    // With port 0 the system chooses one, so the real number is known only after listen.
    FPort = FServer.serverPort();
    FIdentities[u"paula.provider"_s] = {kTestSubjectId, kTestUpn, kTestSecId};
}

TTokenServicePeer::~TTokenServicePeer() {
    FServer.close();
}

QString TTokenServicePeer::Address() const {
    return u"https://127.0.0.1:"_s + QString::number(FPort) + u"/STS/RequestSecurityToken"_s;
}

void TTokenServicePeer::SetIdentity(const QString& commonName, TTokenServiceIdentity identity) {
    FIdentities[commonName] = std::move(identity);
}

void TTokenServicePeer::OnConnection() {
    // Takes every waiting connection, so several that arrive together are all served.
    while (FServer.hasPendingConnections()) {
        auto* socket = qobject_cast<QSslSocket*>(FServer.nextPendingConnection());
        if (!socket)
            continue;
        connect(socket, &QSslSocket::readyRead, this, [this, socket] { OnData(socket); });
        // Buffers are keyed by socket address, so the entry must go before the object does, or a
        // later socket at the same address could inherit its bytes. deleteLater is needed because
        // this runs inside the socket's own signal.
        connect(socket, &QSslSocket::disconnected, this, [this, socket] {
            FBuffers.remove(socket);
            socket->deleteLater();
        });
        // Data that came in before readyRead was connected would raise no signal of its own, so it
        // is picked up now.
        if (socket->bytesAvailable() > 0)
            OnData(socket);
    }
}

void TTokenServicePeer::OnData(QSslSocket* socket) {
    // This reference points into FBuffers, and Reply removes the entry. It must not be used after
    // Reply or Answer has run, which is why Answer gets copies of head and body.
    QByteArray& buffer = FBuffers[socket];
    buffer += socket->readAll();
    if (buffer.size() > kRequestLimit)
        return Reply(socket, 413, "Payload Too Large", {});
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    const QByteArray head = buffer.left(headEnd);
    qsizetype length = 0;
    for (const QByteArray& line : head.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        // 15 is the length of "content-length:". Splitting at the newline leaves a carriage return
        // on the line, which trimmed removes. Without this header the length stays 0 and the body
        // is taken as empty.
        if (trimmed.toLower().startsWith("content-length:"))
            length = trimmed.mid(15).trimmed().toLongLong();
    }
    // With the blank line found at 100 and a length of 20, the body starts at 104 and 124 bytes
    // are needed; until then the next readyRead continues.
    if (buffer.size() < headEnd + 4 + length)
        return;
    Answer(socket, head, buffer.mid(headEnd + 4, length));
}

void TTokenServicePeer::Answer(QSslSocket* socket, const QByteArray& head, const QByteArray& body) {
    FLastBody = body;
    const QByteArray requestLine = head.left(head.indexOf("\r\n"));
    if (!requestLine.startsWith("POST /STS/RequestSecurityToken "))
        return Reply(socket, 404, "Not Found", {});
    QString appliesTo;
    if (const QString problem = TokenRequestProblem(body, &appliesTo); !problem.isEmpty()) {
        FLastRefusal = problem;
        return Reply(socket, 400, "Bad Request", problem.toUtf8());
    }
    // The name comes from the certificate presented in the handshake, not from the request body.
    // value(0) gives an empty name when the certificate has none.
    const QString commonName = socket->peerCertificate().subjectInfo(QSslCertificate::CommonName).value(0);
    const auto known = FIdentities.find(commonName);
    if (known == FIdentities.end()) {
        FLastRefusal = u"no identity is known for "_s + commonName;
        return Reply(socket, 403, "Forbidden", FLastRefusal.toUtf8());
    }
    TTestAssertion assertion = DefaultTestAssertion(Now());
    assertion.SubjectId = known->second.SubjectId;
    assertion.Upn = known->second.Upn;
    assertion.SecId = known->second.SecId;
    // Called after the identity is filled in and before the assertion is built, so a test's
    // changes become part of what is signed.
    if (Adjust)
        Adjust(assertion);
    const std::string token = BuildTestAssertion(assertion);
    ++FIssued;
    Reply(socket, 200, "OK", QByteArray::fromStdString(token));
}

void TTokenServicePeer::Reply(QSslSocket* socket, int status, const QByteArray& reason,
                              const QByteArray& body) {
    // Every status but 200 counts as a refusal. The 404 and 413 answers are included, though they
    // leave FLastRefusal as it was.
    if (status != 200)
        ++FRefused;
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
    reply += status == 200 ? "Content-Type: text/xml; charset=utf-8\r\n" : "Content-Type: text/plain\r\n";
    reply += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    FBuffers.remove(socket);
    socket->write(reply);
    // Closes only after the pending bytes are written, so the reply is not cut short.
    socket->disconnectFromHost();
}
