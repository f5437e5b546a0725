// The broker's settings with write-back of defaults, and the SSH tunnel's switches and
// command lines.
#include "BrokerTestSupport.h"

#include "broker/SecureTunnel.h"
#include "broker/SharedBroker.h"
#include "broker/Telvar.h"
#include "broker/settings/BrokerSettings.h"

#include <QFile>

namespace {

// Each call opens its own QSettings on the machine part. The object cannot be copied; returning it
// works because C++17 builds it directly in the caller's variable.
QSettings Machine() {
    return QSettings(QSettings::NativeFormat, QSettings::SystemScope, QStringLiteral("Zelvo"));
}

} // namespace

// Starts from a half-filled store: one value set, one empty, one set against its default and the
// others absent. The broker is checked first, then the store it leaves behind. The fixture's
// FSettings has already redirected both scopes when the body starts.
TEST_F(BrokerTest, MissingSettingsAreWrittenBackWithTheirDefaults) {
    {
        // The inner block ends the writer's life before the broker is built, so the planted values
        // have been handed over by then.
        QSettings s = Machine();
        s.setValue(QStringLiteral("Broker/Server"), QStringLiteral("clinic.example"));
        s.setValue(QStringLiteral("Broker/ListenerPort"), QString()); // empty counts as missing
        // "0" is the opposite of the default "1", so this shows that a stored value is neither
        // replaced in the broker nor overwritten in the store.
        s.setValue(QStringLiteral("Broker/ClearResults"), QStringLiteral("0"));
    }
    // Construction alone must load the settings and write back the missing ones; nothing else is
    // called on the broker before the checks.
    TTelvar broker;
    EXPECT_EQ(broker.Server(), u"clinic.example");
    EXPECT_EQ(broker.ListenerPort(), 9200);
    EXPECT_FALSE(broker.ClearResults());
    EXPECT_TRUE(broker.ClearParameters());
    EXPECT_EQ(broker.RpcVersion(), u"0");
    EXPECT_EQ(broker.RPCTimeLimit(), 30);
    EXPECT_EQ(broker.KeepAliveInterval(), 81000);
    EXPECT_FALSE(broker.KeepAliveActive());
    EXPECT_EQ(TTelvar::BrokerVersion(), u"QKB*1.1*65");

    // Opened after the broker was built, to look at the raw strings in the store and not at the
    // broker's own fields.
    QSettings s = Machine();
    EXPECT_EQ(s.value(QStringLiteral("Broker/ListenerPort")).toString(), u"9200");
    EXPECT_EQ(s.value(QStringLiteral("Broker/ClearParameters")).toString(), u"1");
    EXPECT_EQ(s.value(QStringLiteral("Broker/ClearResults")).toString(), u"0");
    EXPECT_EQ(s.value(QStringLiteral("Broker/Server")).toString(), u"clinic.example");
    EXPECT_FALSE(s.contains(QStringLiteral("Broker/BrokerDr"))); // no default, nothing written
}

// The shared broker is one object for the whole process, so the first check holds only if no
// earlier test left one behind. SharedBroker just reports it, EnsureSharedBroker creates it at the
// first call and returns the same object afterwards, which the address comparisons show.
TEST_F(BrokerTest, SharedBrokerIsCreatedOnceWithTheProgramSettings) {
    EXPECT_EQ(SharedBroker(), nullptr);
    TTelvar& broker = EnsureSharedBroker();
    EXPECT_EQ(&EnsureSharedBroker(), &broker);
    EXPECT_EQ(SharedBroker(), &broker);
    EXPECT_TRUE(broker.KernelLogIn());
    EXPECT_EQ(broker.LogIn().Mode, TLoginMode::lmAppHandle);
    // Frees the object that the reference above names, so broker must not be used after this line.
    // It also leaves the process without a shared broker for the tests that follow.
    FreeSharedBroker();
    EXPECT_EQ(SharedBroker(), nullptr);
}

// Switch names match in any mix of capitals while the values keep their case and punctuation:
// "sshuser=JDoe" gives JDoe, and the semicolon in the password survives.
TEST(Tunnel, SwitchesAreReadInCapitalsAndValuesAsTyped) {
    const TunnelSwitches s = ReadTunnelSwitches(
        {QStringLiteral("ssh"), QStringLiteral("SshPort=9400"), QStringLiteral("sshuser=JDoe"),
         QStringLiteral("SSHPW=Se;cret"), QStringLiteral("sshhide"), QStringLiteral("D=123")});
    EXPECT_TRUE(s.Ssh);
    EXPECT_FALSE(s.Plink);
    EXPECT_EQ(s.Port, u"9400");
    EXPECT_EQ(s.User, u"JDoe");
    EXPECT_EQ(s.Password, u"Se;cret");
    EXPECT_TRUE(s.Hide);
    EXPECT_TRUE(ReadTunnelSwitches({QStringLiteral("PLINK")}).Plink);
    // The whole name has to match; a word that merely begins with SSH does not turn the tunnel on.
    EXPECT_FALSE(ReadTunnelSwitches({QStringLiteral("SSHX")}).Ssh);
}

// Checks the argument lists without starting a process. Each value has to stay one list element,
// because no shell is there to split or quote it.
TEST(Tunnel, CommandsKeepEveryValueOneArgumentAndThePasswordOffTheCommandLine) {
    TunnelCommand ssh;
    QString error;
    ASSERT_TRUE(BuildTunnelCommand(TSecure::secureAttachmate, QStringLiteral("9400"),
                                   QStringLiteral("clinic.example"), 9200, QStringLiteral("jdoe"), QString(),
                                   ssh, error));
    EXPECT_EQ(ssh.Program, u"ssh");
    // The forward reads local port, target host, target port: 9400:clinic.example:9200.
    // ExitOnForwardFailure makes ssh quit when it cannot open the local port, where it would
    // otherwise stay up without a tunnel. The "--" ends the options, so the destination after it
    // cannot be taken for one.
    EXPECT_EQ(ssh.Arguments, (QStringList{QStringLiteral("-N"), QStringLiteral("-L"),
                                          QStringLiteral("9400:clinic.example:9200"), QStringLiteral("-o"),
                                          QStringLiteral("ExitOnForwardFailure=yes"), QStringLiteral("--"),
                                          QStringLiteral("jdoe@clinic.example")}));

    // An IPv6 address has colons of its own, so it needs brackets to stay apart from the colons
    // between the ports: fd00::5 becomes [fd00::5].
    TunnelCommand v6;
    ASSERT_TRUE(BuildTunnelCommand(TSecure::secureAttachmate, QStringLiteral("9400"),
                                   QStringLiteral("fd00::5"), 9200, QStringLiteral("jdoe"), QString(), v6,
                                   error));
    EXPECT_TRUE(v6.Arguments.contains(QStringLiteral("9400:[fd00::5]:9200")));

    // plink gets the path of a password file, so the list of arguments, which other processes may
    // be able to see, holds only a file name.
    TunnelCommand plink;
    ASSERT_TRUE(BuildTunnelCommand(TSecure::securePlink, QStringLiteral("9400"),
                                   QStringLiteral("clinic.example"), 9200, QStringLiteral("jdoe"),
                                   QStringLiteral("/tmp/pw-file"), plink, error));
    EXPECT_EQ(plink.Program, u"plink");
    const qsizetype pw = plink.Arguments.indexOf(QStringLiteral("-pwfile"));
    // indexOf gives -1 when the option is missing, and at(pw + 1) would then look at the first
    // argument, so the test has to stop here.
    ASSERT_GE(pw, 0);
    EXPECT_EQ(plink.Arguments.at(pw + 1), u"/tmp/pw-file");
    EXPECT_FALSE(plink.Arguments.contains(QStringLiteral("-pw")));
    EXPECT_EQ(plink.Arguments.last(), u"jdoe@clinic.example"); // options come before the host

    // A value that would be read as an option is refused.
    const std::pair<const char*, const char*> refused[] = {
        {"-oProxyCommand=touch x", "clinic.example"}, {"jdoe", "-oProxyCommand=x"}, {"", "clinic.example"}};
    // The rows cover a user that starts with a dash, a server that starts with a dash, and an
    // empty user.
    for (const auto& [user, server] : refused) {
        TunnelCommand none;
        EXPECT_FALSE(BuildTunnelCommand(TSecure::secureAttachmate, QStringLiteral("9400"),
                                        QString::fromLatin1(server), 9200, QString::fromLatin1(user),
                                        QString(), none, error))
            << user << " " << server;
    }
    // A port has to be a number; the semicolon in "94;00" makes the build fail.
    TunnelCommand badPort;
    EXPECT_FALSE(BuildTunnelCommand(TSecure::securePlink, QStringLiteral("94;00"),
                                    QStringLiteral("clinic.example"), 9200, QStringLiteral("jdoe"),
                                    QStringLiteral("/tmp/pw"), badPort, error));
}

// Runs a real child process to see what reaches it: the arguments, the password file's content and
// its mode, and whether the file is gone once Start has returned.
TEST_F(BrokerTest, PlinkGetsItsPasswordFromAPrivateFileThatIsRemovedOnceUp) {
    // A stand-in plink on the PATH records what it was given, then stays up as a tunnel does.
    QTemporaryDir bin;
    const QString script = bin.path() + QStringLiteral("/plink");
    {
        // The block closes the script before it is run; Linux refuses to execute a file that is
        // still open for writing.
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script saves its arguments, then walks through them, and at -pwfile copies the next
        // argument's file and its mode while that file still exists. The final exec replaces the
        // shell with sleep, so stopping the process leaves no child behind.
        f.write("#!/bin/sh\n"
                "echo \"$@\" > \"$FAKE_TUNNEL_DIR/args\"\n"
                "while [ $# -gt 0 ]; do\n"
                "  if [ \"$1\" = -pwfile ]; then cat \"$2\" > \"$FAKE_TUNNEL_DIR/pw\"; "
                "stat -c %a \"$2\" > \"$FAKE_TUNNEL_DIR/mode\"; fi\n"
                "  shift\n"
                "done\n"
                "exec sleep 30\n");
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", bin.path().toLocal8Bit() + ':' + oldPath);
    qputenv("FAKE_TUNNEL_DIR", bin.path().toLocal8Bit());

    TTunnelRequest request{
        TSecure::securePlink,   QStringLiteral("9400"),       QStringLiteral("clinic.example"), 9200,
        QStringLiteral("jdoe"), QStringLiteral("Top Secret!")};
    ISignOnPrompts prompts;
    TSecureTunnel tunnel;
    QString error;
    const bool started = tunnel.Start(request, prompts, error);
    // Restored before the ASSERT, which leaves the test at once on failure and would otherwise
    // pass the changed PATH on to later tests.
    qputenv("PATH", oldPath);
    ASSERT_TRUE(started) << error.toStdString();
    EXPECT_TRUE(tunnel.Running());

    // A file that was never written reads as an empty string, so the comparison fails plainly.
    // Trimming removes the line end that echo and stat add.
    auto read = [&](const char* name) {
        QFile f(bin.path() + u'/' + QString::fromLatin1(name));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
    };
    const QString args = read("args");
    // Looks for one word of the password, so that a password split at its blank would be caught as
    // well.
    EXPECT_FALSE(args.contains(u"Secret"));
    EXPECT_TRUE(args.contains(u"-L 9400:clinic.example:9200"));
    EXPECT_EQ(read("pw"), u"Top Secret!");
    // Mode 600: only the owner may read or write the password file.
    EXPECT_EQ(read("mode"), u"600");
    const QStringList words = args.split(u' ');
    const qsizetype at = words.indexOf(QStringLiteral("-pwfile"));
    ASSERT_GE(at, 0);
    // The path comes from the recorded arguments, so this checks the very file that plink was
    // given. The process is still running here, which shows that the removal does not wait for the
    // tunnel to end.
    EXPECT_FALSE(QFile::exists(words.value(at + 1)));
    // Stop must end the process itself; the script would otherwise sleep for 30 seconds and
    // Running would still be true.
    tunnel.Stop();
    EXPECT_FALSE(tunnel.Running());
}
