/*
 * Runs blocking TLS over an already connected socket, using QSslSocket's wait functions instead of
 * signals. Open sets up verification, does the handshake and returns a channel, or nullptr with a
 * sentence saying why. The caller files the channel with KeepTlsChannel; later calls look it up by
 * socket number and send and receive through it until CloseTlsChannel destroys it. CodeOf turns
 * failures in Send and Receive into error-table numbers, which stay in FLastErrorCode.
 */
#include "broker/TlsChannel.h"

#include "broker/wire/ErrorTable.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>

#include <unistd.h>

#include <map>
#include <set>

namespace {

// The error-table code for a failed TLS socket.
int CodeOf(QAbstractSocket::SocketError error) {
    switch (error) {
    case QAbstractSocket::SocketTimeoutError:
        return kCodeTimedOut;
    case QAbstractSocket::RemoteHostClosedError:
        return 10054; // connection reset by peer
    case QAbstractSocket::NetworkError:
        return 10050; // network is down
    case QAbstractSocket::SocketResourceError:
        return 10055; // no buffer space
    default:
        return 10053; // connection aborted
    }
}

// The map owns the channels, so erasing or replacing an entry destroys the channel and closes its
// socket.
std::map<int, std::unique_ptr<TTlsChannel>>& Channels() {
    static std::map<int, std::unique_ptr<TTlsChannel>> channels;
    return channels;
}

// These verification errors come to the same thing for the user, that no trusted authority vouches
// for the certificate, so they share one sentence in TlsRefusalText.
bool IsUnknownIssuer(QSslError::SslError error) {
    switch (error) {
    case QSslError::UnableToGetIssuerCertificate:
    case QSslError::UnableToGetLocalIssuerCertificate:
    case QSslError::UnableToVerifyFirstCertificate:
    case QSslError::SelfSignedCertificate:
    case QSslError::SelfSignedCertificateInChain:
    case QSslError::CertificateUntrusted:
        return true;
    default:
        return false;
    }
}

} // namespace

TTlsChannel::TTlsChannel() : FSocket(std::make_unique<QSslSocket>()) {}

TTlsChannel::~TTlsChannel() {
    // abort() closes the socket at once; a close_notify is not waited for.
    FSocket->abort();
}

std::unique_ptr<TTlsChannel> TTlsChannel::Open(int socket, const TTlsRequest& request, int limitMs,
                                               std::string& failure) {
    std::unique_ptr<TTlsChannel> channel(new TTlsChannel());
    QSslSocket& ssl = *channel->FSocket;
    // Ownership turns here: until this succeeds the descriptor has to be closed by hand,
    // afterwards each early return closes it through the channel's destructor.
    if (!ssl.setSocketDescriptor(socket, QAbstractSocket::ConnectedState)) {
        failure = "The connection could not be handed to TLS: " + ssl.errorString().toStdString();
        ::close(socket); // not taken over
        return nullptr;
    }
    if (!QSslSocket::supportsSsl()) {
        failure = "TLS is not available on this workstation (no TLS library).";
        return nullptr;
    }
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!request.CaFile.empty()) {
        const QString path = QString::fromStdString(request.CaFile);
        const QList<QSslCertificate> authorities =
            QFile::exists(path) ? QSslCertificate::fromPath(path, QSsl::Pem) : QList<QSslCertificate>();
        // An unusable CA file fails the connection instead of falling back to the system store,
        // which would trust authorities the request did not name.
        if (authorities.isEmpty()) {
            failure = "The CA file \"" + request.CaFile + "\" is missing or holds no certificate.";
            return nullptr;
        }
        configuration.setCaCertificates(authorities);
    }
    ssl.setSslConfiguration(configuration);
    // The socket was connected elsewhere, so Qt has no host name of its own to compare with the
    // certificate.
    ssl.setPeerVerifyName(QString::fromStdString(request.PeerName));
    ssl.startClientEncryption();
    if (ssl.waitForEncrypted(limitMs)) {
        return channel;
    }
    // Certificate errors are looked at first, because a refused certificate also leaves a general
    // socket error that would end up in the last branch.
    const QList<QSslError> errors = ssl.sslHandshakeErrors();
    if (!errors.isEmpty()) {
        failure = TlsRefusalText(errors, request.PeerName);
    } else if (ssl.error() == QAbstractSocket::SocketTimeoutError) {
        failure = "The server did not complete the TLS handshake in time.";
    } else {
        failure = "The server does not speak TLS on this port (" + ssl.errorString().toStdString() + ").";
    }
    return nullptr;
}

bool TTlsChannel::Send(const char* data, std::size_t length, int limitMs) {
    if (FSocket->write(data, static_cast<qint64>(length)) != static_cast<qint64>(length)) {
        FLastErrorCode = CodeOf(FSocket->error());
        return false;
    }
    // write() only queues the bytes; waiting until the queue is empty pushes them out without an
    // event loop.
    while (FSocket->bytesToWrite() > 0) {
        if (!FSocket->waitForBytesWritten(limitMs)) {
            FLastErrorCode = CodeOf(FSocket->error());
            return false;
        }
    }
    return true;
}

// The channel stays in the map, so TlsChannelOf still finds it and the number is not taken for a
// plain socket.
void TTlsChannel::Shut() {
    FSocket->abort();
}

long TTlsChannel::Receive(char* buffer, std::size_t length, int limitMs) {
    // Bytes already decrypted are returned without waiting, and the second look after a failed
    // wait delivers data that arrived just before the connection closed.
    if (FSocket->bytesAvailable() == 0 && !FSocket->waitForReadyRead(limitMs) &&
        FSocket->bytesAvailable() == 0) {
        if (FSocket->error() == QAbstractSocket::RemoteHostClosedError ||
            FSocket->state() != QAbstractSocket::ConnectedState) {
            return 0;
        }
        FLastErrorCode = CodeOf(FSocket->error());
        return -1;
    }
    const qint64 n = FSocket->read(buffer, static_cast<qint64>(length));
    if (n < 0) {
        FLastErrorCode = CodeOf(FSocket->error());
        return -1;
    }
    return static_cast<long>(n);
}

std::string TlsRefusalText(const QList<QSslError>& errors, const std::string& peerName) {
    std::set<std::string> seen;
    std::string text;
    for (const QSslError& error : errors) {
        std::string words;
        if (error.error() == QSslError::CertificateExpired) {
            words = "The server's certificate has expired.";
        } else if (error.error() == QSslError::CertificateNotYetValid) {
            words = "The server's certificate is not valid yet.";
        } else if (error.error() == QSslError::HostNameMismatch) {
            words = "The server's certificate carries the wrong name: it is not for \"" + peerName + "\".";
        } else if (IsUnknownIssuer(error.error())) {
            words = "The server's certificate comes from an unknown issuer.";
        } else if (error.error() == QSslError::CertificateRevoked) {
            words = "The server's certificate has been revoked.";
        } else {
            words = "The server's certificate was refused: " + error.errorString().toStdString() + ".";
        }
        // For example, UnableToGetLocalIssuerCertificate and UnableToVerifyFirstCertificate
        // together give the unknown-issuer sentence once, at the place of the first.
        if (seen.insert(words).second) {
            text += (text.empty() ? "" : " ") + words;
        }
    }
    return text;
}

// The map keeps ownership; the pointer is good until the entry is closed or replaced.
TTlsChannel* TlsChannelOf(int socket) {
    const auto found = Channels().find(socket);
    return found == Channels().end() ? nullptr : found->second.get();
}

void KeepTlsChannel(int socket, std::unique_ptr<TTlsChannel> channel) {
    Channels()[socket] = std::move(channel);
}

bool CloseTlsChannel(int socket) {
    return Channels().erase(socket) > 0;
}
