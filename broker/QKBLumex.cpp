/*
 * Asks the token service for a token over HTTPS and picks the user's identity values out of it.
 * TQKBLumexToken creates a short-lived TQKBLumexFrm, whose constructor runs the whole request and
 * leaves an outcome, a problem text and, on success, the token; the token object copies these and
 * then looks up its values. The settings are checked before the network is used. A local event
 * loop runs during the wait, so other events of the program can be handled before the constructor
 * returns.
 */
#include "broker/QKBLumex.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTimer>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace {

// Reads to the very end because an error can come late: "<a><b/>" has start elements but fails for
// want of its closing tag.
bool IsXmlDocument(const QByteArray& bytes) {
    QXmlStreamReader reader(bytes);
    bool element = false;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement)
            element = true;
    }
    return element && !reader.hasError();
}

QSslKey ReadKey(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray pem = file.readAll();
    // QSslKey has to be told the algorithm, so both are tried until one can read the text. If
    // neither can, the null key tells the caller.
    for (QSsl::KeyAlgorithm algorithm : {QSsl::Rsa, QSsl::Ec}) {
        QSslKey key(pem, algorithm, QSsl::Pem, QSsl::PrivateKey);
        if (!key.isNull())
            return key;
    }
    return {};
}

// The TLS settings of the request; empty text when they are right, else what is wrong.
QString ConfigureTls(const TTokenServiceSettings& settings, QSslConfiguration& tls) {
    tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!settings.ServiceCA.isEmpty()) {
        const QList<QSslCertificate> authorities = QSslCertificate::fromPath(settings.ServiceCA, QSsl::Pem);
        if (authorities.isEmpty())
            return u"the service CA file "_s + settings.ServiceCA + u" holds no certificate"_s;
        // This replaces the default authorities for the request and does not add to them, so the
        // service's chain must lead to a certificate in this file.
        tls.setCaCertificates(authorities);
    }
    // A client certificate is optional here; without one the key setting is not looked at.
    if (settings.ClientCertificate.isEmpty())
        return {};
    const QList<QSslCertificate> own = QSslCertificate::fromPath(settings.ClientCertificate, QSsl::Pem);
    if (own.isEmpty())
        return u"the client certificate file "_s + settings.ClientCertificate + u" holds no certificate"_s;
    const QSslKey key = ReadKey(settings.ClientKey);
    if (key.isNull())
        return u"the client key file "_s + settings.ClientKey + u" holds no readable private key"_s;
    // The first certificate in the file has to be the client's own, the one the private key
    // belongs to, with its issuers after it.
    tls.setLocalCertificateChain(own);
    tls.setPrivateKey(key);
    return {};
}

} // namespace

TQKBLumexFrm::TQKBLumexFrm(const TTokenServiceSettings& settings, QObject* owner) : QObject(owner) {
    setObjectName(u"frmLumex"_s);
    Request(settings);
}

void TQKBLumexFrm::Request(const TTokenServiceSettings& settings) {
    const QUrl address(settings.Address);
    if (settings.Address.isEmpty()) {
        FOutcome = TTokenOutcome::NoService;
        FProblem = u"no token service is configured"_s;
        return;
    }
    if (!address.isValid() || address.scheme() != u"https" || address.host().isEmpty()) {
        FOutcome = TTokenOutcome::BadSettings;
        FProblem = u"the token service address is not an https address: "_s + settings.Address;
        return;
    }
    QSslConfiguration tls;
    if (const QString problem = ConfigureTls(settings, tls); !problem.isEmpty()) {
        FOutcome = TTokenOutcome::BadSettings;
        FProblem = problem;
        return;
    }

    const QString body = TokenRequestBody(WorkstationFullyQualifiedName(), settings.ClientPath,
                                          QFileInfo(QCoreApplication::applicationFilePath()).fileName(),
                                          TokenIssuerAddress(address));
    QNetworkRequest request(address);
    request.setSslConfiguration(tls);
    request.setHeader(QNetworkRequest::ContentTypeHeader, u"text/plain"_s);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // A redirect is not followed: a 302 arrives as a finished reply, misses the test for status
    // 200 below and ends as Failed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    QNetworkAccessManager network;
    network.setCache(nullptr);
    QPointer<QNetworkReply> reply = network.post(request, body.toUtf8());
    bool tlsFailed = false;
    // The errors are only noted, not ignored, so Qt breaks the connection off. The flag is
    // captured by reference, so the reply must not outlive this method.
    connect(reply, &QNetworkReply::sslErrors, this,
            [&tlsFailed](const QList<QSslError>&) { tlsFailed = true; });

    // The user interface is served while the service answers, for no longer than the wait.
    QEventLoop wait;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &wait, &QEventLoop::quit);
    connect(reply, &QNetworkReply::finished, &wait, &QEventLoop::quit);
    deadline.start(settings.WaitMs);
    // A quit that comes before exec has no effect, so a reply that is already finished must not
    // enter the loop; it would sit there until the deadline.
    if (!reply->isFinished())
        wait.exec();
    deadline.stop();

    if (!reply->isFinished()) {
        reply->abort();
        FOutcome = TTokenOutcome::TimedOut;
        FProblem =
            u"the token service did not answer within "_s + QString::number(settings.WaitMs) + u" ms"_s;
    } else if (tlsFailed || reply->error() == QNetworkReply::SslHandshakeFailedError) {
        // Tested ahead of the general error, because a failed handshake also sets error() and
        // would otherwise be reported as Failed.
        FOutcome = TTokenOutcome::TlsRefused;
        FProblem = u"the TLS connection to the token service failed: "_s + reply->errorString();
    } else if (reply->error() != QNetworkReply::NoError) {
        FOutcome = TTokenOutcome::Failed;
        FProblem = u"the token service could not be reached: "_s + reply->errorString();
    } else if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) {
        FOutcome = TTokenOutcome::Failed;
        FProblem = u"the token service answered with status "_s +
                   reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toString();
    } else {
        const QByteArray document = reply->readAll();
        if (IsXmlDocument(document)) {
            FToken = TokenFromDocument(document);
            FOutcome = TTokenOutcome::Token;
        } else {
            FOutcome = TTokenOutcome::NotAToken;
            FProblem = u"the token service's answer is not an XML document"_s;
        }
    }
    // Deleted by hand so that the reply goes before its manager and before the flag its handler
    // refers to.
    delete reply.data();
}

TQKBLumexToken::TQKBLumexToken(QObject* owner) : QObject(owner) {
    Obtain(ReadTokenServiceSettings());
}

TQKBLumexToken::TQKBLumexToken(const TTokenServiceSettings& settings, QObject* owner) : QObject(owner) {
    Obtain(settings);
}

void TQKBLumexToken::Obtain(const TTokenServiceSettings& settings) {
    {
        // The request is over when this constructor returns, so the three values read next are
        // final. The block frees the form before the token is searched.
        const TQKBLumexFrm form(settings);
        FLumexToken = form.Token();
        FOutcome = form.Outcome();
        FProblem = form.Problem();
    }
    FLumexADUPN = TokenIdentityValue(FLumexToken, QString::fromUtf16(kUpnMarker));
    FLumexLogonName = TokenIdentityValue(FLumexToken, QString::fromUtf16(kLogonNameMarker));
    FLumexSECID = TokenIdentityValue(FLumexToken, QString::fromUtf16(kSecIdMarker));
}
