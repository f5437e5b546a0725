#pragma once
// A small HTTPS token service on loopback for the token sign-on tests and the demo. It requires a
// client certificate from its CA, answers the token request (a WS-Trust RequestSecurityToken
// posted to /STS/RequestSecurityToken) with a signed SAML 2 assertion for the identity it knows
// for the certificate's common name, and refuses everything else with an HTTP error.
//
//     TTokenServicePeer service;             // listens on 127.0.0.1 at a free port
//     settings: Common/IAM first value = service.Address()
#include "TestAssertion.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSslServer>
#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <string>

struct TTokenServiceIdentity {
    std::string SubjectId;
    std::string Upn;
    std::string SecId;
};

class TTokenServicePeer : public QObject {
    Q_OBJECT
public:
    struct TOptions {
        QString Certificate;     // PEM files of the service's TLS certificate and key
        QString Key;             // (the test service certificate unless named)
        QString ClientCA;        // the CA the workstations' certificates must chain to
        unsigned short Port = 0; // 0: a free port
    };
    TTokenServicePeer();
    explicit TTokenServicePeer(TOptions options);
    ~TTokenServicePeer() override;

    unsigned short Port() const { return FPort; }
    // "https://127.0.0.1:<port>/STS/RequestSecurityToken"
    QString Address() const;

    // The identity vouched for a certificate's common name (paula.provider is known from the start).
    void SetIdentity(const QString& commonName, TTokenServiceIdentity identity);
    // Changes every assertion before it is signed (expired, another issuer, another signer …).
    std::function<void(TTestAssertion&)> Adjust;
    // "now" for the assertions' times.
    std::function<std::chrono::system_clock::time_point()> Now = [] {
        return std::chrono::system_clock::now();
    };

    int Issued() const { return FIssued; }
    int Refused() const { return FRefused; }
    // TLS handshakes that failed (no or untrusted client certificate, a client that refused ours).
    int HandshakeFailures() const { return FHandshakeFailures; }
    QByteArray LastRequestBody() const { return FLastBody; }
    QString LastRefusal() const { return FLastRefusal; }

private:
    void OnConnection();
    void OnData(class QSslSocket* socket);
    void Answer(QSslSocket* socket, const QByteArray& head, const QByteArray& body);
    void Reply(QSslSocket* socket, int status, const QByteArray& reason, const QByteArray& body);

    QSslServer FServer;
    unsigned short FPort = 0;
    std::map<QString, TTokenServiceIdentity> FIdentities;
    QHash<QSslSocket*, QByteArray> FBuffers;
    int FIssued = 0;
    int FRefused = 0;
    int FHandshakeFailures = 0;
    QByteArray FLastBody;
    QString FLastRefusal;
};

// Whether a token request body has the shape the token service expects; empty when it has, else
// what is wrong. `appliesTo` receives the applies-to address.
QString TokenRequestProblem(const QByteArray& body, QString* appliesTo = nullptr);
