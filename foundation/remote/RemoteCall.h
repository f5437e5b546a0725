#pragma once
// The remote call layer: every read and write of clinical data goes through here. It loads a
// caller's arguments into the shared broker, makes sure the call runs in the program's
// application context, runs the call with the hourglass showing, logs it, and opens the
// connection at start-up from the command line.
#include "CallArgs.h"

#include <QString>
#include <QStringList>

#include <functional>

class TTelvar;

// Loads the procedure name and the arguments into the shared broker (created when needed).
// ERemoteCallError "No RPC Name" for an empty name, and for refused arguments.
void SetCallParams(const QString& procedure, const TCallArgs& args);

// Runs the call; the result lines stay in SharedBroker()->Results(). When the broker is not
// connected nothing is sent and Results is left empty (after the main context was granted,
// that means the connection was lost: it is shown and ends the program, once). A failure
// reported by the server travels on as EBrokerError; a lost connection is shown, ends the
// program (see SetTerminationHandler) and returns normally.
void CallRemote(const QString& procedure, const TCallArgs& args = {});
// As CallRemote; returns the first result line, or empty text when there is none.
QString CallRemoteLine(const QString& procedure, const TCallArgs& args = {});

// Recreates the main context when the last context this layer created is another one (or
// none because an earlier attempt failed). The call goes ahead whatever the outcome.
void EnsureMainContext();

// The context names this layer keeps.
QString MainContext();
QString CurrentContext();

// Sets Server, ListenerPort (when above 0) and DebugMode, then connects (signing on).
void OpenBrokerConnection(const QString& server, int port, bool debugMode);
// Asks the server for the application context; the first granted one becomes the main context.
bool SetAppContext(const QString& contextName);

// What the command line says about the connection.
struct ConnectArguments {
    bool Debug = false;
    bool ShowCalls = false;
    QString Server;
    QString PortText;
};
// DEBUG, SHOWRPCS, S= / SERVER=, P= / PORT= in any case; later arguments override earlier ones.
ConnectArguments ParseConnectArguments(const QStringList& arguments);
// The port number of the text; 9200 when the text is not a number.
int PortFromText(const QString& portText);
inline constexpr int kDefaultListenerPort = 9200;

// Opens the connection from the program's command line and creates the context: true when
// connected with the context granted. A failure is shown with caption "Error" (except when
// the user did not complete sign-on) and gives false; so does cancelling the server choice.
bool ConnectFromCommandLine(const QString& contextName);
// The same with the arguments given (without the program name).
bool ConnectFromCommandLine(const QString& contextName, const QStringList& arguments);

// The server choice run when the command line lacks the server or the port: fills both and
// returns 1 (OK) or 2 (cancelled). Without an installed chooser, ChooseServerAndPortDefault.
using TServerChooser = std::function<int(QString& server, QString& port)>;
TServerChooser SetServerChooser(TServerChooser chooser);
// The "Connect To" window of the known servers (taken without a window when there is only
// one) in a widget application; ChooseStoredServer in a console program.
int ChooseServerAndPortDefault(QString& server, QString& port);
// The windowless choice: the first known server of the machine, then of the user, part of the
// settings store ("Broker/Servers", names "server,port"); "BROKERSERVER", "9200" when none.
int ChooseStoredServer(QString& server, QString& port);

// SHOWRPCS: while on, the notifier (when installed) hears each procedure name as a call starts
// and an empty text when it has been logged.
bool ShowCalls();
void SetShowCalls(bool on);
void SetCallNotifier(std::function<void(const QString&)> notifier);

// How the program is asked to end after a lost connection. The default posts a quit to the
// application's event loop, so the program ends once the current event has been handled;
// tests install their own. Returns the previous handler.
using TTerminationHandler = std::function<void()>;
TTerminationHandler SetTerminationHandler(TTerminationHandler handler);
void RequestTermination();

// While one lives, a lost connection is neither shown nor ends the program: the call raises
// its EBrokerError (a call on an unconnected broker raises one too), so that the caller can
// offer to reconnect before anything typed is given up.
class TLostConnectionRaised {
public:
    TLostConnectionRaised();
    ~TLostConnectionRaised();
    TLostConnectionRaised(const TLostConnectionRaised&) = delete;
    TLostConnectionRaised& operator=(const TLostConnectionRaised&) = delete;
};
// Heard once just before a lost connection is shown and the program is asked to end, so that
// the window can keep what was typed. Returns the previous listener.
using TLostConnectionListener = std::function<void()>;
TLostConnectionListener SetLostConnectionListener(TLostConnectionListener listener);
// Connects the shared broker again (signing on as at start-up) and creates the main context
// anew. False when the server cannot be reached or the context is refused; the broker's
// TelvarError then says why.
bool ReconnectBroker();

inline constexpr char kLostConnectionText[] = "Application must shutdown due to lost Zelvo Connection.";
inline constexpr char kLostConnectionCaption[] = "Server Error";
inline constexpr int kCallTimeLimitSeconds = 300;

// Forgets the contexts and the call log and frees the shared broker (tests, program end).
void ResetRemoteCallLayer();
