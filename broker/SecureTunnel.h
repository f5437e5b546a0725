#pragma once
// The SSH tunnel a broker may connect through: "SSH" starts OpenSSH, "PLINK" starts plink.
// Every value is one argument of its own (no shell is involved), and the plink password
// travels in a private temporary file, never on a command line.
#include <QString>
#include <QStringList>

#include <memory>

class ISignOnPrompts;
class QProcess;
class QTemporaryFile;

// How a broker reaches its server: directly, through an OpenSSH tunnel or through plink.
enum class TSecure { secureNone, secureAttachmate, securePlink };

// The broker's tunnel settings a tunnel starts from. `User` and `Password` may be empty: the
// prompts are asked for them, and `User` keeps what was used.
struct TTunnelRequest {
    TSecure Kind = TSecure::secureNone;
    QString TunnelPort; // the local port, the broker's listener port when none was given
    QString Server;
    int ListenerPort = 0;
    QString User;
    QString Password; // a secret: never logged
};

// The tunnel switches of a command line (each compared in capitals).
struct TunnelSwitches {
    bool Ssh = false;   // "SSH"
    bool Plink = false; // "PLINK"
    QString Port;       // "SSHPORT=…"
    QString User;       // "SSHUSER=…", as typed
    QString Password;   // "SSHPW=…", as typed; a secret
    bool Hide = false;  // "SSHHIDE"
    bool HavePort = false;
    bool HaveUser = false;
    bool HavePassword = false;
};

TunnelSwitches ReadTunnelSwitches(const QStringList& arguments);

// The program and its arguments for a tunnel. `passwordFile` is the path plink reads the
// password from. Returns false (with `error`) when a value could be taken for an option.
struct TunnelCommand {
    QString Program;
    QStringList Arguments;
};
bool BuildTunnelCommand(TSecure kind, const QString& tunnelPort, const QString& server, int listenerPort,
                        const QString& user, const QString& passwordFile, TunnelCommand& command,
                        QString& error);

class TSecureTunnel {
public:
    TSecureTunnel();
    ~TSecureTunnel(); // ends a running tunnel

    // Starts the tunnel (asking `prompts` for a missing user or plink password); waits 5
    // seconds for it to come up. False with `error` when it could not be started.
    bool Start(TTunnelRequest& request, ISignOnPrompts& prompts, QString& error);
    bool Running() const;
    void Stop();

private:
    std::unique_ptr<QProcess> FProcess;
    std::unique_ptr<QTemporaryFile> FPasswordFile;
};
