/*
 * Runs remote calls on the one shared broker and keeps the program's application context in force
 * around them. A call passes through RunCall, which loads the arguments, restores the main context
 * if another one is current, and then runs and logs the call. Start-up goes through
 * ConnectFromCommandLine, which settles server and port, connects and asks for the context. The
 * functions share one TLayerState, whose context names, termination flag and guard count decide
 * whether a lost connection is raised, shown or passed over quietly. SetAppContext has to be
 * granted once before there is a main context to restore.
 */
#include "RemoteCall.h"

#include "CallLog.h"
#include "base/Clock.h"
#include "base/MessageBox.h"
#include "base/Pieces.h"

#include "broker/BusyCursor.h"
#include "broker/SharedBroker.h"
#include "broker/Telvar.h"
#include "broker/settings/ServerListSettings.h"
#include "broker/signon/Rpcconf1.h"
#include "broker/wire/BrokerError.h"
#include "broker/wire/ErrorTable.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMetaObject>

#include <chrono>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

struct TLayerState {
    QString MainContext;
    QString CurrentContext;
    bool ShowCalls = false;
    std::function<void(const QString&)> Notifier;
    TServerChooser Chooser;
    TTerminationHandler Terminate;
    bool TerminationRequested = false;
    int LostConnectionRaised = 0;
    TLostConnectionListener LostConnectionListener;
};

TLayerState& State() {
    static TLayerState state;
    return state;
}

// Asks for the broker on each use instead of keeping a reference, because ResetRemoteCallLayer
// frees it.
TTelvar& Broker() {
    return EnsureSharedBroker(QCoreApplication::instance());
}

// The user is told that the connection is lost and the program is asked to end.
void EndAfterLostConnection() {
    // The listener runs before the box and before termination is requested, while the typed text
    // can still be kept.
    if (State().LostConnectionListener)
        State().LostConnectionListener();
    ShowMessageBox(QString::fromLatin1(kLostConnectionText), QString::fromLatin1(kLostConnectionCaption),
                   kMbError);
    RequestTermination();
}

void Notify(const QString& text) {
    if (State().ShowCalls && State().Notifier)
        State().Notifier(text);
}

// Runs the call now loaded in the shared broker and logs it.
void RunLoggedCall() {
    TTelvar& broker = Broker();
    const QString procedure = broker.RemoteProcedure();
    Notify(procedure);
    if (!broker.Connected()) {
        // Without this, CallRemoteLine could hand its caller the first line of an earlier call.
        broker.SetClearResults(true);
        // Once the program is running, a connection can also be lost outside a logged call
        // (by the keep-alive, or by a call made on the shared broker directly). Every later
        // call would then pass for done without reaching the server, so the user is told and
        // the program ends, as after a call that lost it.
        if (!State().MainContext.isEmpty() && State().LostConnectionRaised > 0)
            throw EBrokerError(QStringLiteral("The connection to the server is lost.").toStdString(),
                               "connection lost", 0, "");
        // An empty main context means start-up has not got that far, so nothing is shown. Once
        // termination has been requested, further calls return quietly instead of repeating the
        // message.
        if (!State().MainContext.isEmpty() && !State().TerminationRequested)
            EndAfterLostConnection();
        return;
    }
    TCallLog& log = CallLog();
    // Room is made before the call runs, so at a limit of 100 with 100 entries the oldest one goes
    // even if the call then throws.
    log.MakeRoom();
    std::optional<QString> context;
    // RunCall has just tried to restore the main context, so a differing name here is the empty
    // one left by a failed attempt.
    if (State().CurrentContext != State().MainContext)
        context = State().CurrentContext;
    QStringList entry = BuildCallLogHeader(procedure, broker.Param(), context);

    const auto started = std::chrono::steady_clock::now();
    try {
        broker.Call();
    } catch (const EBrokerError&) {
        // A broker that is still connected means the call itself failed, which is the caller's to
        // handle. Rethrowing skips the append and the closing notification, so such a call leaves
        // no log entry. A lost connection without a guard is shown and then logged like a finished
        // call.
        if (broker.Connected() || State().LostConnectionRaised > 0)
            throw;
        EndAfterLostConnection();
    }
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);

    entry[kCallLogTimingLine] = CallLogTimingLine(Now().time(), elapsed.count());
    AppendCallLogResults(entry, broker.Results());
    log.Append(std::move(entry));
    Notify(QString());
}

// Arguments are loaded first, so a refused one throws before the server is asked for anything. The
// context may then be created between loading and calling, which relies on CreateContext leaving
// the loaded procedure and parameters in place.
void RunCall(const QString& procedure, const TCallArgs& args) {
    const TBusyCursor busy;
    SetCallParams(procedure, args);
    EnsureMainContext();
    RunLoggedCall();
}

void DefaultTermination() {
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
}

} // namespace

void SetCallParams(const QString& procedure, const TCallArgs& args) {
    // An empty name is refused before the broker is touched. A refused argument is found later,
    // when the new procedure name and the arguments before it are already loaded.
    if (procedure.isEmpty())
        throw ERemoteCallError("No RPC Name");
    TTelvar& broker = Broker();
    broker.SetClearParameters(true);
    broker.SetRemoteProcedure(procedure);
    LoadCallArguments(broker.Param(), procedure, args);
}

void CallRemote(const QString& procedure, const TCallArgs& args) {
    RunCall(procedure, args);
}

QString CallRemoteLine(const QString& procedure, const TCallArgs& args) {
    RunCall(procedure, args);
    const QStringList& results = Broker().Results();
    return results.isEmpty() ? QString() : results.front();
}

void EnsureMainContext() {
    TLayerState& state = State();
    // Also true when both names are empty, so calls made before any context was granted ask for
    // none. With main context "A" and current context "B", the next call creates "A" again.
    if (state.CurrentContext == state.MainContext)
        return;
    bool granted = false;
    try {
        granted = Broker().CreateContext(state.MainContext);
    } catch (const EBrokerError&) {
        // The call goes ahead and meets the server's own refusal.
        granted = false;
    }
    // The empty name differs from the main context, so the next call tries again.
    state.CurrentContext = granted ? state.MainContext : QString();
}

QString MainContext() {
    return State().MainContext;
}

QString CurrentContext() {
    return State().CurrentContext;
}

// Server, port and debug mode must be set before SetConnected, which opens the connection with
// them. A port of 0 or below leaves the broker's own setting alone.
void OpenBrokerConnection(const QString& server, int port, bool debugMode) {
    TTelvar& broker = Broker();
    broker.SetServer(server);
    if (port > 0)
        broker.SetListenerPort(port);
    broker.SetDebugMode(debugMode);
    broker.SetConnected(true);
}

bool SetAppContext(const QString& contextName) {
    // A broker error travels on to the caller here, and a refusal leaves both kept names
    // unchanged.
    const bool granted = Broker().CreateContext(contextName);
    if (granted) {
        if (State().MainContext.isEmpty())
            State().MainContext = contextName;
        State().CurrentContext = contextName;
    }
    return granted;
}

// Names are compared in upper case but values are cut from the argument as typed: "s=Alpha" gives
// the server "Alpha".
ConnectArguments ParseConnectArguments(const QStringList& arguments) {
    ConnectArguments result;
    for (const QString& argument : arguments) {
        const QString upper = argument.toUpper();
        if (upper == u"DEBUG"_s)
            result.Debug = true;
        if (upper == u"SHOWRPCS"_s)
            result.ShowCalls = true;
        const QString name = PieceOf(argument, u'=', 1).toUpper();
        if (name == u"S"_s || name == u"SERVER"_s)
            result.Server = PieceOf(argument, u'=', 2);
        else if (name == u"P"_s || name == u"PORT"_s)
            result.PortText = PieceOf(argument, u'=', 2);
    }
    return result;
}

// " 9300 " gives 9300, while "abc" and empty text give 9200. "0" is a number and comes back as 0,
// which OpenBrokerConnection then does not set.
int PortFromText(const QString& portText) {
    bool ok = false;
    const int port = portText.trimmed().toInt(&ok);
    return ok ? port : kDefaultListenerPort;
}

int ChooseServerAndPortDefault(QString& server, QString& port) {
    // The "Connect To" window needs a widget application; a console program takes the list.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        return signon::ChooseServerAndPort(server, port);
    return ChooseStoredServer(server, port);
}

bool ConnectFromCommandLine(const QString& contextName) {
    const QStringList arguments = QCoreApplication::arguments();
    return ConnectFromCommandLine(contextName, arguments.mid(1));
}

bool ConnectFromCommandLine(const QString& contextName, const QStringList& arguments) {
    const ConnectArguments parsed = ParseConnectArguments(arguments);
    // Only switches the display on; without the argument, an earlier SetShowCalls(true) stays in
    // force.
    if (parsed.ShowCalls)
        State().ShowCalls = true;
    QString server = parsed.Server;
    QString portText = parsed.PortText;
    // One missing value is enough to run the chooser, which receives both texts and may replace
    // the one given. Any outcome but 2 goes on to connect.
    if (server.isEmpty() || portText.isEmpty()) {
        const TServerChooser& chooser = State().Chooser;
        const int outcome =
            chooser ? chooser(server, portText) : ChooseServerAndPortDefault(server, portText);
        if (outcome == 2)
            return false;
    }
    try {
        // TLS= and the tunnel's switches come from the same command line as the server.
        Broker().SetCommandLine(arguments);
        OpenBrokerConnection(server, PortFromText(portText), parsed.Debug);
        const bool connected = SetAppContext(contextName) && Broker().Connected();
        // Set after sign-on and context creation, so the limit of 300 seconds is not yet in force
        // during those steps.
        Broker().SetRPCTimeLimit(kCallTimeLimitSeconds);
        return connected;
    } catch (const EBrokerError& error) {
        if (error.Code != kCodeSignOnNotCompleted)
            ShowMessageBox(QString::fromLatin1(error.what()), u"Error"_s, kMbError);
        return false;
    }
}

TServerChooser SetServerChooser(TServerChooser chooser) {
    TServerChooser previous = std::move(State().Chooser);
    State().Chooser = std::move(chooser);
    return previous;
}

// A stored "alpha,9300" gives server "alpha" and port "9300". The result is always 1, since there
// is nobody to cancel.
int ChooseStoredServer(QString& server, QString& port) {
    const TStoredServers stored = ReadStoredServers();
    for (const QList<TStoredServer>& part : {stored.Machine, stored.User}) {
        if (!part.isEmpty()) {
            server = PieceOf(part.front().ServerAndPort, u',', 1);
            port = PieceOf(part.front().ServerAndPort, u',', 2);
            return 1;
        }
    }
    server = u"BROKERSERVER"_s;
    port = QString::number(kDefaultListenerPort);
    return 1;
}

bool ShowCalls() {
    return State().ShowCalls;
}

void SetShowCalls(bool on) {
    State().ShowCalls = on;
}

void SetCallNotifier(std::function<void(const QString&)> notifier) {
    State().Notifier = std::move(notifier);
}

// Installing an empty handler brings back DefaultTermination.
TTerminationHandler SetTerminationHandler(TTerminationHandler handler) {
    TTerminationHandler previous = std::move(State().Terminate);
    State().Terminate = std::move(handler);
    return previous;
}

void RequestTermination() {
    // Set before the handler runs, so that a call the handler makes on the unconnected broker does
    // not show the message and request termination again.
    State().TerminationRequested = true;
    if (State().Terminate)
        State().Terminate();
    else
        DefaultTermination();
}

TLostConnectionRaised::TLostConnectionRaised() {
    // A count rather than a flag lets guards nest: with two alive, the end of the inner one leaves
    // 1 and losses are still raised.
    ++State().LostConnectionRaised;
}

TLostConnectionRaised::~TLostConnectionRaised() {
    --State().LostConnectionRaised;
}

TLostConnectionListener SetLostConnectionListener(TLostConnectionListener listener) {
    TLostConnectionListener previous = std::move(State().LostConnectionListener);
    State().LostConnectionListener = std::move(listener);
    return previous;
}

bool ReconnectBroker() {
    const TBusyCursor busy;
    TTelvar& broker = Broker();
    try {
        broker.SetConnected(true);
    } catch (const EBrokerError&) {
        return false;
    }
    if (!broker.Connected())
        return false;
    const QString context = State().MainContext;
    bool granted = false;
    try {
        granted = broker.CreateContext(context);
    } catch (const EBrokerError&) {
        granted = false;
    }
    // After a refusal the empty name makes the next call ask for the main context again.
    State().CurrentContext = granted ? context : QString();
    if (granted)
        State().TerminationRequested = false;
    return granted;
}

// The notifier, chooser and termination handler stay installed. The guard count is left alone too,
// because living guards will still subtract from it.
void ResetRemoteCallLayer() {
    State().MainContext.clear();
    State().CurrentContext.clear();
    State().ShowCalls = false;
    State().TerminationRequested = false;
    State().LostConnectionListener = {};
    CallLog().Clear();
    CallLog().SetLimit(kDefaultCallLogLimit);
    FreeSharedBroker();
}
