/*
 * Runs ssh or plink as a child process that forwards a local port to the broker's listener.
 * ReadTunnelSwitches collects the choices from the command line; TSecureTunnel::Start asks the
 * prompts for what is missing, lets BuildTunnelCommand make the argument list and starts the
 * program. FProcess and FPasswordFile hold the running state. Start calls Stop first, so one
 * object has at most one tunnel, and after a failed Start both members are empty.
 */
#include "broker/SecureTunnel.h"

#include "broker/SignOnPrompts.h"

#include <QEventLoop>
#include <QProcess>
#include <QTemporaryFile>
#include <QTimer>

namespace {

constexpr int kTunnelStartMs = 5000;

// A value that begins with "-" would be read by the tunnel program as an option.
bool LooksLikeOption(const QString& value) {
    return value.startsWith(u'-');
}

QString AfterPrefix(const QString& argument, const QString& prefix) {
    return argument.mid(prefix.size());
}

} // namespace

TunnelSwitches ReadTunnelSwitches(const QStringList& arguments) {
    TunnelSwitches s;
    for (const QString& argument : arguments) {
        // Names are matched ignoring case, but values are cut from the original argument:
        // "sshuser=Smith" gives "Smith". When a switch is repeated, the last one counts.
        const QString upper = argument.toUpper();
        if (upper == u"SSH") {
            s.Ssh = true;
        } else if (upper == u"PLINK") {
            s.Plink = true;
        } else if (upper == u"SSHHIDE") {
            s.Hide = true;
        } else if (upper.startsWith(u"SSHPORT=")) {
            s.Port = AfterPrefix(argument, QStringLiteral("SSHPORT="));
            // The flag is set for an empty value too, so "SSHPORT=" can be told from a switch that
            // was not given.
            s.HavePort = true;
        } else if (upper.startsWith(u"SSHUSER=")) {
            s.User = AfterPrefix(argument, QStringLiteral("SSHUSER="));
            s.HaveUser = true;
        } else if (upper.startsWith(u"SSHPW=")) {
            s.Password = AfterPrefix(argument, QStringLiteral("SSHPW="));
            s.HavePassword = true;
        }
    }
    return s;
}

bool BuildTunnelCommand(TSecure kind, const QString& tunnelPort, const QString& server, int listenerPort,
                        const QString& user, const QString& passwordFile, TunnelCommand& command,
                        QString& error) {
    if (LooksLikeOption(user) || LooksLikeOption(server) || user.isEmpty() || server.isEmpty()) {
        error = QStringLiteral("The SSH user name and server must not be empty or begin with \"-\".");
        return false;
    }
    bool portOk = false;
    tunnelPort.toInt(&portOk);
    if (!portOk) {
        error = QStringLiteral("The SSH tunnel port is not a number.");
        return false;
    }
    // An IPv6 server address goes in brackets so its colons are not taken for separators.
    const QString host = server.contains(u':') ? u'[' + server + u']' : server;
    // Port 9500, server fe80::1 and listener 9200 give "9500:[fe80::1]:9200". The destination
    // below takes the server without brackets.
    const QString forwarding = tunnelPort + u':' + host + u':' + QString::number(listenerPort);
    const QString destination = user + u'@' + server;
    command = {};
    if (kind == TSecure::secureAttachmate) {
        command.Program = QStringLiteral("ssh");
        // ExitOnForwardFailure makes ssh end when it cannot open the port, which Start then sees
        // as a failure. The "--" closes the options, so the destination is not read as one.
        command.Arguments = {QStringLiteral("-N"),
                             QStringLiteral("-L"),
                             forwarding,
                             QStringLiteral("-o"),
                             QStringLiteral("ExitOnForwardFailure=yes"),
                             QStringLiteral("--"),
                             destination};
        return true;
    }
    if (kind == TSecure::securePlink) {
        command.Program = QStringLiteral("plink");
        // -batch: an unknown host key or a refused password ends plink instead of leaving it
        // waiting for an answer nobody can type.
        command.Arguments = {QStringLiteral("-ssh"),
                             QStringLiteral("-batch"),
                             QStringLiteral("-N"),
                             QStringLiteral("-L"),
                             forwarding,
                             QStringLiteral("-pwfile"),
                             passwordFile,
                             destination};
        return true;
    }
    error = QStringLiteral("No secure connection was asked for.");
    return false;
}

TSecureTunnel::TSecureTunnel() = default;

TSecureTunnel::~TSecureTunnel() {
    Stop();
}

bool TSecureTunnel::Running() const {
    // A process that is still starting counts as running.
    return FProcess && FProcess->state() != QProcess::NotRunning;
}

void TSecureTunnel::Stop() {
    if (FProcess) {
        if (FProcess->state() != QProcess::NotRunning) {
            // The program gets two seconds to end by itself before it is killed, so Stop can hold
            // the caller for about four seconds.
            FProcess->terminate();
            if (!FProcess->waitForFinished(2000)) {
                FProcess->kill();
                FProcess->waitForFinished(2000);
            }
        }
        FProcess.reset();
    }
    FPasswordFile.reset();
}

bool TSecureTunnel::Start(TTunnelRequest& request, ISignOnPrompts& prompts, QString& error) {
    Stop();
    if (request.User.isEmpty()) {
        // The answer is written into the caller's request, so a later Start with the same request
        // does not ask again. A password typed in below is not kept that way.
        request.User = prompts.AskSshUser();
    }
    QString passwordPath;
    if (request.Kind == TSecure::securePlink) {
        QString password = request.Password;
        if (password.isEmpty()) {
            password = prompts.AskPlinkPassword();
        }
        // QTemporaryFile creates the file readable and writable by its owner only (0600).
        FPasswordFile = std::make_unique<QTemporaryFile>();
        if (!FPasswordFile->open()) {
            error = QStringLiteral("The password file for the SSH tunnel could not be created.");
            FPasswordFile.reset();
            return false;
        }
        FPasswordFile->write(password.toUtf8());
        // plink opens the file by name, so the password must have left Qt's buffer before the
        // program starts.
        FPasswordFile->flush();
        passwordPath = FPasswordFile->fileName();
    }
    TunnelCommand command;
    if (!BuildTunnelCommand(request.Kind, request.TunnelPort, request.Server, request.ListenerPort,
                            request.User, passwordPath, command, error)) {
        FPasswordFile.reset();
        return false;
    }
    FProcess = std::make_unique<QProcess>();
    FProcess->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Standard output is discarded, while error messages pass through to this program's own error
    // output.
    FProcess->setStandardOutputFile(QProcess::nullDevice());
    FProcess->start(command.Program, command.Arguments);
    if (!FProcess->waitForStarted(kTunnelStartMs)) {
        // The error text has to be read before Stop, which destroys the process object; the same
        // goes for the exit code below.
        error = QStringLiteral("The SSH tunnel program could not be started: ") + FProcess->errorString();
        Stop();
        return false;
    }
    // The tunnel needs a moment to log in and open its forwarding port.
    FProcess->waitForFinished(kTunnelStartMs);
    if (FProcess->state() == QProcess::NotRunning) {
        error =
            QStringLiteral("The SSH tunnel program ended at once (exit code %1).").arg(FProcess->exitCode());
        Stop();
        return false;
    }
    // plink has read its password by now; the file goes at once rather than with the tunnel.
    FPasswordFile.reset();
    return true;
}
