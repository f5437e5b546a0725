#pragma once
// The token sign-on's request to the organisation's security token service: an HTTPS POST of a
// WS-Trust request that the workstation's TLS client certificate vouches for, answered with a
// signed SAML 2 assertion (the token). Every failure gives an empty token, so the sign-on goes
// on to the sign-on window.
//
//     TQKBLumexToken token;                 // asks the service while being created
//     if (!token.LumexToken().isEmpty()) …  // the four values, all empty without a token
#include "broker/TokenRequest.h"

#include <QObject>
#include <QString>

// How the request ended; tests and the diagnostics read it, the sign-on only needs the token.
enum class TTokenOutcome {
    Token,       // a token came back
    NoService,   // no service address is configured
    BadSettings, // the client certificate, its key or the CA file could not be read
    TlsRefused,  // the service's certificate did not verify (or it refused ours)
    TimedOut,    // no whole answer within the configured wait
    Failed,      // the connection failed or the service answered with an error status
    NotAToken,   // the answer was not an XML document
};

// Performs the request while being created; never shown, so it needs no window of its own.
// The user interface is served while it waits.
class TQKBLumexFrm : public QObject {
    Q_OBJECT
public:
    explicit TQKBLumexFrm(const TTokenServiceSettings& settings, QObject* owner = nullptr);

    QString Token() const { return FToken; }
    TTokenOutcome Outcome() const { return FOutcome; }
    // Why there is no token, for the diagnostics; empty with a token.
    QString Problem() const { return FProblem; }

private:
    void Request(const TTokenServiceSettings& settings);

    QString FToken;
    TTokenOutcome FOutcome = TTokenOutcome::Failed;
    QString FProblem;
};

class TQKBLumexToken : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString LumexToken READ LumexToken)
    Q_PROPERTY(QString LumexADUPN READ LumexADUPN)
    Q_PROPERTY(QString LumexLogonName READ LumexLogonName)
    Q_PROPERTY(QString LumexSECID READ LumexSECID)
public:
    // Asks the service named in the machine settings.
    explicit TQKBLumexToken(QObject* owner = nullptr);
    TQKBLumexToken(const TTokenServiceSettings& settings, QObject* owner = nullptr);

    QString LumexToken() const { return FLumexToken; }
    QString LumexADUPN() const { return FLumexADUPN; }
    QString LumexLogonName() const { return FLumexLogonName; }
    QString LumexSECID() const { return FLumexSECID; }
    TTokenOutcome Outcome() const { return FOutcome; }
    QString Problem() const { return FProblem; }

private:
    void Obtain(const TTokenServiceSettings& settings);

    QString FLumexToken;
    QString FLumexADUPN;
    QString FLumexLogonName;
    QString FLumexSECID;
    TTokenOutcome FOutcome = TTokenOutcome::Failed;
    QString FProblem;
};
