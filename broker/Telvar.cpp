/*
 * Runs remote procedure calls over a socket, connecting and signing on when a call finds no
 * connection. Call, lstCall and strCall end in pchCall, which sends the procedure name and
 * arguments through the transport and turns a broker failure into a raised error, an event or a
 * quiet return. Calls made during sign-on take the same path, so FConnecting marks a connect under
 * way. CreateContext works through a temporary broker on the same socket, and ConnectionRegistry
 * counts the brokers on a socket so that the last one to leave closes it. A timer sends a small
 * call while the connection is idle.
 */
#include "broker/Telvar.h"

#include "broker/ConnectionRegistry.h"
#include "broker/SecureTunnel.h"
#include "broker/SignOn.h"
#include "broker/TlsChoice.h"
#include "broker/Transport.h"
#include "broker/settings/BrokerSettings.h"
#include "broker/wire/CountedString.h"
#include "broker/wire/ErrorTable.h"
#include "broker/wire/Scramble.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <optional>

namespace {

constexpr int kMinimumTimeLimit = 30;
// 24 characters with the leading space; CloseTunnel cuts exactly that many off the title, so the
// two must change together.
const QString kSecureCaption = QStringLiteral(" (SSH Secure connection)");

// One byte per character, which Text reverses; characters outside Latin-1 do not survive.
std::string Bytes(const QString& text) {
    return text.toLatin1().toStdString();
}

QString Text(const std::string& bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// True when the socket is no longer usable. The range is Winsock's, from network down (10050) to
// socket shut down (10058): a reset, 10054, counts, while a timeout, 10060, counts only with the
// action "connection lost".
bool DropsConnection(const EBrokerError& error) {
    return (error.Code >= 10050 && error.Code <= 10058) || error.Action == "connection lost";
}

const QString kDebugInstructions = QStringLiteral(
    "Control of debugging has been moved from the client to the server. To start a Debug session, do the "
    "following:\r\n\r\n"
    "1. On the server, set initial breakpoints where desired.\r\n2. DO DEBUG^QKBTCPM.\r\n3. Enter a unique "
    "Listener port number (i.e., a port number not in general use).\r\n"
    "4. Connect the client application using the port number entered in Step #3.");

} // namespace

TTelvar::TTelvar(QObject* owner) : QObject(owner), FParam(this), FTransport(std::make_unique<TQKBWinsock>()) {
    const BrokerSettings settings = ReadBrokerSettings();
    FClearParameters = settings.ClearParameters;
    FClearResults = settings.ClearResults;
    FServer = settings.Server;
    FListenerPort = settings.ListenerPort;
    FKeepAlive = new QTimer(this);
    FKeepAlive->setInterval(kDefaultKeepAliveMs);
    // The timer fires on the user-interface thread: an error may not leave the slot, so it
    // goes to OnPulseError or, without one, to a notice.
    connect(FKeepAlive, &QTimer::timeout, this, [this] {
        try {
            KeepAlive();
        } catch (const EBrokerError& error) {
            SignOnPrompts().ShowNotice(QString::fromLatin1(error.what()));
        } catch (const std::exception& error) {
            SignOnPrompts().ShowNotice(QString::fromLatin1(error.what()));
        }
    });
}

// The copied non-zero socket makes Connect take its sharing branch, without a new sign-on.
// FConnected stays false, so the first call registers this broker on the socket. The event
// handlers are not copied, so failures here do not reach the host's OnTelvarFailure.
TTelvar::TTelvar(TTelvar& host, QObject* owner) : TTelvar(owner) {
    FSocket = host.FSocket;
    FShowErrorMsgs = host.FShowErrorMsgs;
    FServer = host.FServer;
    FListenerPort = host.FListenerPort;
    FDebugMode = host.FDebugMode;
    FPrompts = host.FPrompts;
    // Its own transport (count width 3), but on the same open connection.
    FTransport->IsConnected = host.FTransport->IsConnected;
    FTransport->xFlush = host.FTransport->xFlush;
    FTransport->IPprotocol = host.FTransport->IPprotocol;
}

TTelvar::~TTelvar() {
    try {
        SetConnected(false);
    } catch (...) {
        // Nothing may escape a destructor; the socket is closed by the disconnect anyway.
    }
    // Needed after the disconnect too, which leaves the tunnel alone while other brokers are on
    // the socket.
    CloseTunnel();
}

QString TTelvar::BrokerVersion() {
    return QStringLiteral("QKB*1.1*65");
}

void TTelvar::SetClearParameters(bool value) {
    if (value) {
        FParam.Clear();
    }
    FClearParameters = value;
}

void TTelvar::SetClearResults(bool value) {
    if (value) {
        FResults.clear();
    }
    FClearResults = value;
}

void TTelvar::SetConnected(bool value) {
    // The FConnecting test keeps calls made by the sign-on, which also ask for a connection, from
    // starting a second connect inside the first.
    if (value && !FConnected && !FConnecting) {
        Connect();
    } else if (!value && FConnected) {
        Disconnect();
    }
}

void TTelvar::SetServer(const QString& server) {
    if (server == FServer) {
        return;
    }
    if (FConnected) {
        SetConnected(false);
    }
    FServer = server;
}

void TTelvar::SetRPCTimeLimit(int seconds) {
    if (seconds != FRPCTimeLimit) {
        // A smaller value is raised, not refused: 10 becomes 30.
        FRPCTimeLimit = std::max(seconds, kMinimumTimeLimit);
    }
}

int TTelvar::KeepAliveInterval() const {
    return FKeepAlive->interval();
}

void TTelvar::SetKeepAliveInterval(int milliseconds) {
    FKeepAlive->setInterval(milliseconds);
}

bool TTelvar::KeepAliveActive() const {
    return FKeepAlive->isActive();
}

ISignOnPrompts& TTelvar::SignOnPrompts() const {
    if (FPrompts) {
        return *FPrompts;
    }
    static ISignOnPrompts windowless;
    const std::shared_ptr<ISignOnPrompts> installed = DefaultSignOnPrompts();
    // The process-wide prompts live until the program replaces them.
    return installed ? *installed : windowless;
}

// Empty lines are kept, but a final break adds none: "A\r\nB\n\nC\n" gives "A", "B", "" and "C",
// and an empty text gives no lines.
QStringList TTelvar::SplitReplyLines(const QString& text) {
    QStringList lines;
    const qsizetype n = text.size();
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines.append(text.mid(start, i - start));
            // Steps over the LF of a CR LF pair, which would otherwise add an empty line.
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') {
                ++i;
            }
            start = i + 1;
        }
        ++i;
    }
    if (start < n) {
        lines.append(text.mid(start));
    }
    return lines;
}

QString TTelvar::ErrorWithReason(const EBrokerError& error) const {
    QString text = QString::fromLatin1(error.what());
    if (!FLogIn.ErrorText.isEmpty()) {
        text += u'\n' + FLogIn.ErrorText;
    }
    return text;
}

void TTelvar::StartTunnel() {
    FIPsecSecurity = 0;
    // Filled by position, so the values must keep the field order of TTunnelRequest. Without an
    // SSH port the tunnel uses the listener port's number, such as "9200".
    TTunnelRequest request{FUseSecureConnection,
                           FSSHport.isEmpty() ? QString::number(FListenerPort) : FSSHport,
                           FServer,
                           FListenerPort,
                           FSSHUser,
                           FSSHpw};
    FTunnel = std::make_unique<TSecureTunnel>();
    QString error;
    const bool started = FTunnel->Start(request, SignOnPrompts(), error);
    // Taken back before the result is checked, so a user name entered at the prompt is kept even
    // when the start fails.
    FSSHUser = request.User;
    if (!started) {
        FTunnel.reset();
        throw MakeBrokerError(error.toStdString(), 0);
    }
    // A tunnel that logs in as a user is a secure connection.
    if (!FSSHUser.isEmpty())
        FIPsecSecurity = 2;
}

void TTelvar::CloseTunnel() {
    if (FTunnel && FTunnel->Running()) {
        FTunnel->Stop();
        if (auto* window = qobject_cast<QWidget*>(parent())) {
            const QString caption = window->windowTitle();
            if (caption.contains(QStringLiteral("(SSH Secure connection)"))) {
                // "Orders (SSH Secure connection)" has 30 characters; keeping 30 - 24 = 6 leaves
                // "Orders". This relies on the suffix standing at the end of the title.
                window->setWindowTitle(caption.left(std::max<qsizetype>(0, caption.size() - 24)));
            }
        }
    }
    FTunnel.reset();
}

void TTelvar::Connect() {
    FTelvarError.clear();
    FLogIn.ErrorText.clear();
    // Token values belong to one server and port, so a change of either drops them. FLastPort is
    // -1 until the first connect, which therefore keeps values set beforehand.
    if (FLastPort >= 0 && (FLastServer != FServer || FLastPort != FListenerPort)) {
        FLumexToken.clear();
        FLumexSECID.clear();
        FLumexADUPN.clear();
        FLumexLogonName.clear();
        FIPsecSecurity = 0;
        FIPprotocol = 0;
    }
    FLastServer = FServer;
    FLastPort = FListenerPort;
    FConnecting = true;
    try {
        if (FSocket != 0) {
            // A broker made to share another's connection: nothing to open or sign on.
            ConnectionRegistry::Register(*this);
            FKeepAlive->start();
        } else {
            if (FDebugMode) {
                SignOnPrompts().ShowNotice(kDebugInstructions);
            }
            FIPsecSecurity = 0;
            const TunnelSwitches switches = ReadTunnelSwitches(QCoreApplication::arguments().mid(1));
            // A switch picks the tunnel kind only where none was set. SSH is looked at first, so
            // it wins when both switches are given.
            if (switches.Ssh && FUseSecureConnection == TSecure::secureNone) {
                FUseSecureConnection = TSecure::secureAttachmate;
            }
            if (switches.Plink && FUseSecureConnection == TSecure::secureNone) {
                FUseSecureConnection = TSecure::securePlink;
            }
            // Unlike the kind, the port, user and password switches replace values already set on
            // the broker.
            if (switches.HavePort) {
                FSSHport = switches.Port;
            }
            if (switches.HaveUser) {
                FSSHUser = switches.User;
            }
            if (switches.HavePassword) {
                FSSHpw = switches.Password;
            }
            if (switches.Hide) {
                FSSHHide = true;
            }
            // Local copies, because a tunnel changes where the socket goes while FServer must keep
            // the name the user gave.
            QString server = FServer;
            int port = FListenerPort;
            if (FUseSecureConnection != TSecure::secureNone) {
                StartTunnel();
                // The tunnel listens on this workstation and forwards to the server.
                server = QStringLiteral("localhost");
                bool ok = false;
                const int tunnelPort = FSSHport.toInt(&ok);
                // An empty or non-numeric SSH port falls back to the listener port; for an empty
                // one that is the number StartTunnel used as well.
                port = ok ? tunnelPort : FListenerPort;
            }
            // TLS is asked of the server as the user named it, tunnel or not.
            FTransport->Tls = TlsRequestFor(FServer, FListenerPort, QCoreApplication::arguments().mid(1));
            // FSocket must be set before SignOnUser, whose calls go out on it.
            FSocket = FTransport->NetworkConnect(FDebugMode, Bytes(server), FRPCTimeLimit, port);
            SignOnUser(*this);
            // Must come before CreateContext: its temporary broker leaves the registry when
            // destroyed, and if it were the only one counted it would close the new connection.
            ConnectionRegistry::Register(*this);
            FLumexToken.clear();
            FKeepAlive->start();
            CreateContext(QString());
        }
        FConnected = true;
        FConnecting = false;
        if (FTunnel && FTunnel->Running()) {
            if (auto* window = qobject_cast<QWidget*>(parent())) {
                if (!window->windowTitle().contains(QStringLiteral("(SSH Secure connection)"))) {
                    window->setWindowTitle(window->windowTitle() + kSecureCaption);
                }
            }
        }
    } catch (const EBrokerError& error) {
        // Cleans up first, so that the handler sees a disconnected broker with TelvarError filled.
        // A handler takes the place of the exception; without one, semQuiet leaves the caller to
        // check Connected.
        HandleConnectError(error);
        if (OnTelvarFailure) {
            OnTelvarFailure(*this);
        } else if (FShowErrorMsgs != TShowErrorMsgs::semQuiet) {
            throw;
        }
    } catch (...) {
        // Other exceptions get the same cleanup but leave no error text, and they are passed on
        // even under semQuiet.
        HandleConnectError(EBrokerError({}, {}, 0, {}));
        FTelvarError.clear();
        throw;
    }
}

void TTelvar::HandleConnectError(const EBrokerError& error) {
    FKeepAlive->stop();
    // Unregistering first makes the count below cover only the other brokers.
    ConnectionRegistry::Unregister(*this);
    // A failed connect leaves no open socket behind, whatever failed (a connection shared
    // with another broker stays open for it).
    if (FSocket > 0 && ConnectionRegistry::BrokersOnSocket(FSocket) == 0) {
        FTransport->NetworkDisconnect(FSocket);
    }
    // With a zero socket the next connect opens a new one instead of taking the sharing branch.
    FSocket = 0;
    FConnected = false;
    FConnecting = false;
    CloseTunnel();
    FTelvarError = ErrorWithReason(error);
}

void TTelvar::Disconnect() {
    FConnected = false;
    FKeepAlive->stop();
    ConnectionRegistry::Unregister(*this);
    // This broker has already left the registry, so zero means that nobody else uses the socket
    // and it can be closed together with the tunnel.
    if (ConnectionRegistry::BrokersOnSocket(FSocket) == 0) {
        if (FSocket > 0) {
            FTransport->NetworkDisconnect(FSocket);
        }
        FSocket = 0;
        CloseTunnel();
    }
}

// Broker errors from the call are held in `failure` until the event, the argument clearing and the
// timer restart are done; only then are they raised or reported.
QString TTelvar::pchCall() {
    FTelvarError.clear();
    SetConnected(true);
    if (!FConnected && !FConnecting) {
        // The connect failed and was reported quietly (or to OnTelvarFailure).
        return {};
    }
    const bool timerWasRunning = FKeepAlive->isActive();
    // Keeps a tick from starting another call during this one, and the restart below begins a full
    // interval, so only idle time counts. During the first sign-on the timer is not yet running
    // and stays off.
    FKeepAlive->stop();

    QString reply;
    std::optional<EBrokerError> failure;
    try {
        std::vector<TWireArgument> wire = FParam.ToWire();
        std::string application;
        std::string security;
        const std::string text = FTransport->tCall(FSocket, Bytes(FRemoteProcedure), FRPCTimeLimit,
                                                   application, security, wire, Bytes(FRpcVersion));
        FParam.FromWire(wire);
        reply = Text(text);
        if (!security.empty()) {
            // A security text counts as a failure although the call returned; the reply is kept
            // and the connection stays open.
            failure.emplace(security, "Error Returned", 0, ErrorMnemonic(0));
        }
    } catch (const EBrokerError& error) {
        failure.emplace(error);
        reply.clear();
        if (DropsConnection(error)) {
            // Clears FConnected, so the timer is not restarted below and the next call connects
            // again.
            SetConnected(false);
        }
    } catch (const EPackError&) {
        // The request could not be built; nothing went out and the connection is unchanged.
        if (timerWasRunning && FConnected) {
            FKeepAlive->start();
        }
        throw;
    }

    // Runs after failures too, and before the arguments are cleared, so a handler can still read
    // them.
    if (OnRPCCall) {
        FOnCallResultStr = reply;
        OnRPCCall(*this);
    }
    if (FClearParameters) {
        FParam.Clear();
    }
    if (timerWasRunning && FConnected) {
        FKeepAlive->start();
    }
    if (!failure) {
        return reply;
    }
    FTelvarError = ErrorWithReason(*failure);
    if (OnTelvarFailure) {
        OnTelvarFailure(*this);
        if (!FCurrentContext.isEmpty() && FConnected) {
            // Asks for the current context again once the handler has run, since a handler is free
            // to use the broker.
            CreateContext(FCurrentContext);
        }
        return {};
    }
    if (FShowErrorMsgs == TShowErrorMsgs::semRaise) {
        throw EBrokerError(*failure);
    }
    // Reached only under semQuiet: the text is empty after a broker error but holds the server's
    // reply after a security error, so callers must look at TelvarError.
    return reply;
}

QString TTelvar::strCall() {
    return pchCall();
}

void TTelvar::lstCall(QStringList& lines) {
    lines = SplitReplyLines(pchCall());
}

void TTelvar::Call() {
    if (FClearResults) {
        // Emptied before the call, so a call that raises leaves no lines of an earlier result
        // behind.
        FResults.clear();
    }
    QStringList lines;
    lstCall(lines);
    FResults.append(lines);
}

bool TTelvar::CreateContext(const QString& contextName) {
    SetConnected(true);
    if (!FConnected && !FConnecting) {
        FCurrentContext.clear();
        return false;
    }
    bool granted = false;
    // A separate broker leaves this one's procedure, arguments and results untouched. It is
    // created after the connect above because it copies the socket.
    TTelvar temporary(*this, this);
    try {
        temporary.SetRemoteProcedure(QStringLiteral("QKB CREATE CONTEXT"));
        TParamRecord& name = temporary.Param()[0];
        name.PType = TParamType::literal;
        name.Value = Text(ScrambleText(Bytes(contextName)));
        granted = temporary.strCall() == u"1";
        // Any reply other than "1" leaves no current context, even if one was granted before.
        FCurrentContext = granted ? contextName : QString();
    } catch (const EBrokerError& error) {
        FCurrentContext.clear();
        FTransport->xFlush = temporary.FTransport->xFlush;
        // The connection is shared: when it dropped under the temporary broker, it is gone
        // for this one too.
        if (DropsConnection(error) && FConnected) {
            SetConnected(false);
        }
        if (!temporary.FTelvarError.isEmpty()) {
            FTelvarError = temporary.FTelvarError;
        }
        // A refusal by the server is an ordinary false, recognised by this wording in the error
        // text; other errors are raised again.
        if (std::string_view(error.what()).find("does not have access to option") == std::string_view::npos) {
            throw;
        }
        return false;
    }
    FTransport->xFlush = temporary.FTransport->xFlush;
    if (!temporary.FTelvarError.isEmpty()) {
        FTelvarError = temporary.FTelvarError;
    }
    // The temporary broker leaves the registry on its destruction; this broker still holds
    // the socket, so the connection stays open.
    return granted;
}

// Borrows the broker's own call fields, so a call the program has half prepared must be put back
// on every way out. Results needs no saving, since strCall does not touch it.
void TTelvar::KeepAlive() {
    const bool savedClear = FClearParameters;
    TParams savedParam;
    savedParam.Assign(FParam);
    const QString savedProcedure = FRemoteProcedure;
    const QString savedVersion = FRpcVersion;
    auto restore = [&] {
        FClearParameters = savedClear;
        FParam.Assign(savedParam);
        FRemoteProcedure = savedProcedure;
        FRpcVersion = savedVersion;
    };
    try {
        FRemoteProcedure = QStringLiteral("QKB IM HERE");
        // Also empties Param at once, so the call goes out without arguments.
        SetClearParameters(true);
        FRpcVersion = QStringLiteral("1.106");
        strCall();
    } catch (const EBrokerError& error) {
        // Restored before the handler runs, so it finds the program's own call in place.
        restore();
        if (OnPulseError) {
            OnPulseError(*this, QString::fromLatin1(error.what()));
            return;
        }
        throw;
    } catch (...) {
        restore();
        throw;
    }
    restore();
}
