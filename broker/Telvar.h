#pragma once
// The broker component: every remote procedure call of the program travels through it. It
// holds the server and port, the name and arguments of the next call and the lines of the
// last result; it connects (signing the user on inside the connect), creates application
// contexts, runs calls, keeps an idle connection alive and disconnects.
#include "broker/Params.h"
#include "broker/SecureTunnel.h"
#include "broker/SignOnPrompts.h"
#include "broker/ZelvoLogin.h"
#include "broker/wire/BrokerError.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QTimer;
class TQKBWinsock;

enum class TShowErrorMsgs { semRaise, semQuiet };

inline constexpr int kDefaultKeepAliveMs = 81000;

class TTelvar : public QObject {
    Q_OBJECT
public:
    // Reads the broker settings (writing back missing defaults) and creates the transport.
    explicit TTelvar(QObject* owner = nullptr);
    ~TTelvar() override; // disconnects first

    // --- published properties
    bool ClearParameters() const { return FClearParameters; }
    void SetClearParameters(bool value); // true also empties Param at once
    bool ClearResults() const { return FClearResults; }
    void SetClearResults(bool value); // true also empties Results at once
    bool Connected() const { return FConnected; }
    // Connects (with sign-on) or disconnects. Failures raise EBrokerError under semRaise.
    void SetConnected(bool value);
    bool DebugMode() const { return FDebugMode; }
    void SetDebugMode(bool value) { FDebugMode = value; }
    int ListenerPort() const { return FListenerPort; }
    void SetListenerPort(int port) { FListenerPort = port; }
    // The switches a connect reads (TLS=, the tunnel's); unset: the program's own command line.
    void SetCommandLine(const QStringList& arguments) { FCommandLine = arguments; }
    QStringList CommandLine() const;
    QStringList& Results() { return FResults; }
    const QStringList& Results() const { return FResults; }
    void SetResults(const QStringList& lines) { FResults = lines; }
    QString RemoteProcedure() const { return FRemoteProcedure; }
    void SetRemoteProcedure(const QString& name) { FRemoteProcedure = name; }
    QString RpcVersion() const { return FRpcVersion; }
    void SetRpcVersion(const QString& version) { FRpcVersion = version; }
    QString Server() const { return FServer; }
    void SetServer(const QString& server); // a different name while connected disconnects
    bool KernelLogIn() const { return FKernelLogIn; }
    void SetKernelLogIn(bool value) { FKernelLogIn = value; }
    TShowErrorMsgs ShowErrorMsgs() const { return FShowErrorMsgs; }
    void SetShowErrorMsgs(TShowErrorMsgs value) { FShowErrorMsgs = value; }
    TZelvoLogin& LogIn() { return FLogIn; }
    const TZelvoLogin& LogIn() const { return FLogIn; }
    TSecure UseSecureConnection() const { return FUseSecureConnection; }
    void SetUseSecureConnection(TSecure value) { FUseSecureConnection = value; }
    bool SSHHide() const { return FSSHHide; }
    void SetSSHHide(bool value) { FSSHHide = value; }

    // --- events; "assigned" means a non-empty function
    std::function<void(TTelvar&)> OnRPCCall;
    std::function<void(TTelvar&)> OnTelvarFailure;
    std::function<void(TTelvar&, const QString&)> OnPulseError;

    // --- public properties
    TParams& Param() { return FParam; }
    const TParams& Param() const { return FParam; }
    int Socket() const { return FSocket; }
    int RPCTimeLimit() const { return FRPCTimeLimit; }
    void SetRPCTimeLimit(int seconds); // never below 30
    QString CurrentContext() const { return FCurrentContext; }
    TZelvoUser& User() { return FUser; }
    const TZelvoUser& User() const { return FUser; }
    QString TelvarError() const { return FTelvarError; }
    void SetTelvarError(const QString& text) { FTelvarError = text; }
    static QString BrokerVersion(); // "QKB*1.1*65"
    // "access;verify": set before connecting to sign on silently. A secret: never logged.
    QString AccessVerifyCodes() const { return FAccessVerifyCodes; }
    void SetAccessVerifyCodes(const QString& codes) { FAccessVerifyCodes = codes; }
    QString SecurityPhrase() const { return FSecurityPhrase; }
    void SetSecurityPhrase(const QString& phrase) { FSecurityPhrase = phrase; }
    QString OnCallResultStr() const { return FOnCallResultStr; }
    // No context manager is ever attached in this program.
    bool ContextorAttached() const { return false; }
    // The shared user context. Without a context manager there is no context: no token in it,
    // the user is never cleared from it, never came from it or was put into it, and no proposed
    // change of it concerns this user.
    QString GetCCOWtoken() const { return {}; }
    bool IsUserCleared() const { return false; }
    bool WasUserDefined() const { return false; }
    bool IsUserContextPending(const QStringList& /*proposedItems*/) const { return false; }
    QString SSHport() const { return FSSHport; }
    void SetSSHport(const QString& port) { FSSHport = port; }
    QString SSHUser() const { return FSSHUser; }
    void SetSSHUser(const QString& user) { FSSHUser = user; }
    QString SSHpw() const { return FSSHpw; }
    void SetSSHpw(const QString& password) { FSSHpw = password; }
    int IPsecSecurity() const { return FIPsecSecurity; }
    void SetIPsecSecurity(int value) { FIPsecSecurity = value; }
    int IPprotocol() const { return FIPprotocol; }
    void SetIPprotocol(int value) { FIPprotocol = value; }
    QString LumexToken() const { return FLumexToken; }
    void SetLumexToken(const QString& v) { FLumexToken = v; }
    QString LumexSECID() const { return FLumexSECID; }
    void SetLumexSECID(const QString& v) { FLumexSECID = v; }
    QString LumexADUPN() const { return FLumexADUPN; }
    void SetLumexADUPN(const QString& v) { FLumexADUPN = v; }
    QString LumexLogonName() const { return FLumexLogonName; }
    void SetLumexLogonName(const QString& v) { FLumexLogonName = v; }

    // --- operations
    // Whether the server granted the application context (an empty name clears it).
    bool CreateContext(const QString& contextName);
    // Runs RemoteProcedure with Param; the reply lines are added to Results (emptied first
    // when ClearResults).
    void Call();
    // Runs the call and puts the reply lines into `lines`; Results is untouched.
    void lstCall(QStringList& lines);
    // Runs the call and returns the whole reply text, line breaks included.
    QString strCall();
    // The common call under the three above.
    QString pchCall();

    // The socket transport (the main window raises its CountWidth after the context exists).
    TQKBWinsock& Transport() { return *FTransport; }
    int KeepAliveInterval() const;
    void SetKeepAliveInterval(int milliseconds);
    bool KeepAliveActive() const;
    // Runs one keep-alive tick now, as the timer does.
    void KeepAlive();

    // Sign-on windows and token service for this broker; nullptr falls back to the
    // process-wide prompts (SetDefaultSignOnPrompts) and then to the windowless defaults.
    void SetSignOnPrompts(std::shared_ptr<ISignOnPrompts> prompts) { FPrompts = std::move(prompts); }
    ISignOnPrompts& SignOnPrompts() const;

    // Splits a reply text into lines at CR LF, a lone CR or a lone LF.
    static QStringList SplitReplyLines(const QString& text);

private:
    // A temporary broker on the socket of `host`, with a transport of its own.
    TTelvar(TTelvar& host, QObject* owner);

    void Connect();
    void Disconnect();
    void HandleConnectError(const EBrokerError& error);
    QString ErrorWithReason(const EBrokerError& error) const;
    // Starts the tunnel of the broker's settings; raises EBrokerError when it cannot start.
    void StartTunnel();
    void CloseTunnel();

    bool FClearParameters = true;
    bool FClearResults = true;
    bool FConnected = false;
    bool FConnecting = false;
    bool FDebugMode = false;
    int FListenerPort = 9200;
    std::optional<QStringList> FCommandLine;
    QStringList FResults;
    QString FRemoteProcedure;
    QString FRpcVersion = QStringLiteral("0");
    QString FServer;
    bool FKernelLogIn = true;
    TShowErrorMsgs FShowErrorMsgs = TShowErrorMsgs::semRaise;
    TZelvoLogin FLogIn;
    TSecure FUseSecureConnection = TSecure::secureNone;
    bool FSSHHide = false;

    TParams FParam;
    int FSocket = 0;
    int FRPCTimeLimit = 30;
    QString FCurrentContext;
    TZelvoUser FUser;
    QString FTelvarError;
    QString FAccessVerifyCodes;
    QString FSecurityPhrase;
    QString FOnCallResultStr;
    QString FSSHport;
    QString FSSHUser;
    QString FSSHpw;
    int FIPsecSecurity = 0;
    int FIPprotocol = 0;
    QString FLumexToken;
    QString FLumexSECID;
    QString FLumexADUPN;
    QString FLumexLogonName;

    QString FLastServer;
    int FLastPort = -1;
    QTimer* FKeepAlive = nullptr;
    std::unique_ptr<TQKBWinsock> FTransport;
    std::unique_ptr<TSecureTunnel> FTunnel;
    std::shared_ptr<ISignOnPrompts> FPrompts;
};
