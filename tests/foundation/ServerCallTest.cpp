// The call layer and tavrel-call against the reference server, signed on as the demo provider.
#include "CallLog.h"
#include "RemoteCall.h"
#include "gui/GuiHarness.h"
#include "server/TestServer.h"

#include "broker/SharedBroker.h"
#include "broker/Telvar.h"

#include <QApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString kContext = u"KDTV ANTICOAGULATION CONTEXT"_s;
const QString kDemoCodes = u"PROV1234;PROV1234!!"_s;

// Members are built in order and destroyed in reverse, so the temporary settings are in place
// before the server starts and outlast it. TearDown runs before either goes, which means the call
// layer is reset while the server is still there to talk to.
class ServerCallTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureGuiApplication();
        // The tests compare CallLogCount() with exact numbers, so each has to begin without the
        // calls or the connection of the one before.
        ResetRemoteCallLayer();
    }
    void TearDown() override { ResetRemoteCallLayer(); }

    QStringList Target() const { return {u"S=127.0.0.1"_s, u"P="_s + QString::number(FServer.Port())}; }

    TTempSettingsScope FSettings;
    TTestServer FServer;
};

} // namespace

TEST_F(ServerCallTest, SignsOnCallsAndLogsWithTheCodeMasked) {
    // The codes have to be set before connecting, since the sign-on happens inside the connect
    // call. They are one string, access code and verify code parted by a semicolon.
    EnsureSharedBroker(qApp).SetAccessVerifyCodes(kDemoCodes);
    ASSERT_TRUE(ConnectFromCommandLine(kContext, Target()));
    EXPECT_EQ(MainContext(), kContext);

    const QString version = CallRemoteLine(u"KDWU PARAM"_s, {TCallArg(u"KDTV GUI VERSION"_s)});
    EXPECT_FALSE(version.isEmpty());
    EXPECT_EQ(CallRemoteLine(u"KDWU HASKEY"_s, {TCallArg(u"NO SUCH KEY"_s)}), u"0"_s);

    CallRemote(u"KDTV SIGCHECK"_s, {TCallArg(u"PAULA123"_s)});
    // The three calls above are entries 0 to 2, oldest first; the sign-on adds none. This is an
    // ASSERT because loading entry 2 below relies on the count.
    ASSERT_EQ(CallLogCount(), 3);
    QStringList entry;
    LoadCallLogEntry(entry, 2);
    EXPECT_EQ(entry[0], u"KDTV SIGCHECK"_s);
    // Element 0 of an entry is the procedure and element 4 its first parameter, written as type,
    // tab, value. The mask has eight stars and the code eight characters, so this line does not
    // tell a fixed mask from one of matching length.
    EXPECT_EQ(entry[4], u"literal\t********"_s);
    // Each entry is searched as a whole, so the code would also be found in a result or in the
    // entry of another call.
    for (int i = 0; i < CallLogCount(); ++i) {
        LoadCallLogEntry(entry, i);
        EXPECT_FALSE(entry.join(u'\n').contains(u"PAULA123"_s));
    }
    // Masking must be selective: an ordinary literal stays readable, and the last element of the
    // entry is the one-line result the caller got.
    LoadCallLogEntry(entry, 0);
    EXPECT_EQ(entry[4], u"literal\tKDTV GUI VERSION"_s);
    EXPECT_EQ(entry.back(), version);
}

TEST_F(ServerCallTest, ProceduresOutsideTheContextAreRefused) {
    // Signed on, but the context is not granted: the server refuses the application's calls.
    EnsureSharedBroker(qApp).SetAccessVerifyCodes(kDemoCodes);
    // No context is passed here, unlike in ConnectFromCommandLine. The call that follows is the
    // one that succeeds in the test above, so the context is what makes the difference.
    OpenBrokerConnection(u"127.0.0.1"_s, FServer.Port(), false);
    EXPECT_THROW(CallRemoteLine(u"KDWU PARAM"_s, {TCallArg(u"KDTV GUI VERSION"_s)}), EBrokerError);
    // A refused call throws and leaves no log entry, and the refusal concerns that call only: the
    // connection stays open.
    EXPECT_EQ(CallLogCount(), 0);
    EXPECT_TRUE(SharedBroker()->Connected());
}

#ifdef TAVREL_CALL_EXECUTABLE
TEST_F(ServerCallTest, CallToolAgainstTheServer) {
    // Declared before the process, so the folder is removed only after the process object is gone.
    QTemporaryDir home;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"TAVREL_CODES"_s, kDemoCodes);
    // The tool is a separate process and finds its settings through these two variables. Pointing
    // both into the temporary folder keeps the settings of the machine running the tests out of
    // the result.
    environment.insert(u"XDG_CONFIG_HOME"_s, home.path() + u"/user"_s);
    environment.insert(u"XDG_CONFIG_DIRS"_s, home.path() + u"/machine"_s);
    process.setProcessEnvironment(environment);
    // If the tool tried to read an answer, it would meet end of file at once instead of waiting
    // for a person.
    process.setStandardInputFile(QProcess::nullDevice());
    QStringList arguments = Target();
    // QProcess hands over each list element as one argument without a shell, so the spaces in the
    // context and procedure names need no quotes.
    arguments << u"CONTEXT="_s + kContext << u"KDWU HASKEY"_s << u"--lit"_s << u"NO SUCH KEY"_s;
    process.start(QString::fromLocal8Bit(TAVREL_CALL_EXECUTABLE), arguments);
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // The whole output is compared, so any extra line on standard output fails the test as well.
    EXPECT_EQ(process.readAllStandardOutput(), QByteArray("0\n"));
}
#endif

#if defined(TAVREL_CALL_EXECUTABLE) && defined(TAVREL_TOKEN_CERTS_DIR)
// tavrel-call TLS=1 against the server speaking TLS with the build-time test CA's certificate:
// the call goes through with the CA given, and is refused in words with another CA or in clear.
TEST(CallToolTlsTest, CallsInsideTlsAndRefusesAnUntrustedServer) {
    const QString certs = QString::fromLocal8Bit(TAVREL_TOKEN_CERTS_DIR);
    TTestServerOptions options;
    // The lambda holds certs by reference; certs is declared before the options and the server and
    // so outlives both.
    options.Adjust = [&certs](TServerSettings& settings) {
        settings.TlsCertificateFile = QString(certs + u"/service.pem"_s).toStdString();
        settings.TlsKeyFile = QString(certs + u"/service.key"_s).toStdString();
    };
    TTestServer server(options);
    QTemporaryDir home;
    // Starts a new tool process for each set of TLS arguments against the one server, so a refused
    // run must not keep the next from being served.
    auto run = [&](const QStringList& tls) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"TAVREL_CODES"_s, kDemoCodes);
        environment.insert(u"XDG_CONFIG_HOME"_s, home.path() + u"/user"_s);
        environment.insert(u"XDG_CONFIG_DIRS"_s, home.path() + u"/machine"_s);
        process.setProcessEnvironment(environment);
        process.setStandardInputFile(QProcess::nullDevice());
        QStringList arguments{u"S=127.0.0.1"_s, u"P="_s + QString::number(server.Port())};
        arguments << tls << u"CONTEXT="_s + kContext << u"KDWU HASKEY"_s << u"--lit"_s << u"NO SUCH KEY"_s;
        process.start(QString::fromLocal8Bit(TAVREL_CALL_EXECUTABLE), arguments);
        // An ASSERT cannot be used here, because it returns without a value and the lambda returns
        // a pair. A timeout is recorded and the run goes on.
        EXPECT_TRUE(process.waitForFinished(60000));
        // Standard error is appended to standard output, so comparing the result with "0\n" also
        // proves that nothing was reported as an error.
        return std::pair{process.exitCode(),
                         QByteArray(process.readAllStandardOutput() + process.readAllStandardError())};
    };
    const auto [trusted, trustedOutput] = run({u"TLS=1"_s, u"CAFILE="_s + certs + u"/ca.pem"_s});
    EXPECT_EQ(trusted, 0) << trustedOutput.toStdString();
    EXPECT_EQ(trustedOutput, QByteArray("0\n"));
    const auto [rogue, rogueOutput] = run({u"TLS=1"_s, u"CAFILE="_s + certs + u"/rogue-ca.pem"_s});
    EXPECT_EQ(rogue, 1);
    EXPECT_TRUE(rogueOutput.contains("unknown issuer")) << rogueOutput.toStdString();
    // The server still expects TLS. Only the exit code is checked here; the output is shown if
    // that check fails.
    const auto [clear, clearOutput] = run({u"TLS=0"_s});
    EXPECT_EQ(clear, 1) << clearOutput.toStdString();
}
#endif
