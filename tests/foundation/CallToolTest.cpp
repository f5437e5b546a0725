// tavrel-call run as a program against the broker peer.
#include "CallLayerUser.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The exit code starts at -1, which is neither success (0), a failed call (1) nor bad usage (2).
struct ToolRun {
    int ExitCode = -1;
    QString Out;
    QString Err;
};

// Each test gets its own scripted server and its own empty home folder, and starts the real
// program as a child process. What is checked is the exit code, the two output streams and what
// the server received.
class CallToolTest : public ::testing::Test {
protected:
    CallToolTest() { AddCallLayerUser(FPeer); }

    // Passing empty codes leaves the variable out altogether, which is the case of a user who has
    // set none.
    ToolRun Run(const QStringList& arguments, const QString& codes = u"PEER1234;PEER1234!!"_s) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // A value from the developer's own shell would otherwise reach the child and hide the case
        // without codes.
        environment.remove(u"TAVREL_CODES"_s);
        if (!codes.isEmpty())
            environment.insert(u"TAVREL_CODES"_s, codes);
        // The broker writes its default settings back; keep them out of the real ones.
        environment.insert(u"XDG_CONFIG_HOME"_s, FHome.path() + u"/user"_s);
        environment.insert(u"XDG_CONFIG_DIRS"_s, FHome.path() + u"/machine"_s);
        environment.insert(u"HOME"_s, FHome.path());
        process.setProcessEnvironment(environment);
        // With no input to read, the child cannot stop and wait for someone to type codes.
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(QString::fromLocal8Bit(TAVREL_CALL_EXECUTABLE), arguments);
        // Up to a minute; a child that hangs is reported here instead of blocking the test run.
        EXPECT_TRUE(process.waitForFinished(60000)) << "tavrel-call did not finish";
        return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()),
                QString::fromLocal8Bit(process.readAllStandardError())};
    }

    // The procedure comes last, at index 2. Tests insert further switches at that index, so that
    // they stand before the procedure; parameters are appended after it.
    QStringList Target(const QString& procedure) const {
        return {u"S=127.0.0.1"_s, u"P="_s + QString::number(FPeer.Port()), procedure};
    }

    QTemporaryDir FHome;
    TFakeServer FPeer;
};

} // namespace

TEST_F(CallToolTest, PrintsTheReplyLines) {
    std::vector<TParsedRequest> seen;
    // The handler stores each request in seen, which is read only after the child has ended.
    FPeer.On("KDTV TEST ECHO", [&seen](const TParsedRequest& r) {
        seen.push_back(r);
        return ReplyLines({"1^first", "second"});
    });
    QStringList arguments = Target(u"KDTV TEST ECHO"_s);
    // Commas separate list entries, and a backslash keeps a comma inside a value. Only the first
    // "=" splits an entry, so B=x\,y=z arrives as subscript B with the value "x,y=z".
    arguments << u"--lit"_s << u"7^2"_s << u"--ref"_s << u"DUZ"_s << u"--list"_s << u"(1205)=LOC,B=x\\,y=z"_s;
    arguments.insert(2, u"CONTEXT=KDTV ANTICOAGULATION CONTEXT"_s);
    const ToolRun run = Run(arguments);
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_EQ(run.Out, u"1^first\nsecond\n"_s);
    // One run makes exactly one call of the procedure.
    ASSERT_EQ(seen.size(), 1u);
    const TParsedRequest& r = seen.front();
    ASSERT_EQ(r.Arguments.size(), 3u);
    EXPECT_EQ(r.Arguments[0].PType, TParamType::literal);
    EXPECT_EQ(r.Arguments[0].Value, "7^2");
    EXPECT_EQ(r.Arguments[1].PType, TParamType::reference);
    EXPECT_EQ(r.Arguments[1].Value, "DUZ");
    ASSERT_EQ(r.Arguments[2].PType, TParamType::list);
    ASSERT_EQ(r.Arguments[2].Entries.size(), 2u);
    EXPECT_EQ(r.Arguments[2].Entries[0].Subscript, "(1205)");
    EXPECT_EQ(r.Arguments[2].Entries[1].Subscript, "B");
    EXPECT_EQ(r.Arguments[2].Entries[1].Value, "x,y=z");
    // The codes never travel on the command line or in the output.
    EXPECT_FALSE(run.Out.contains(u"PEER1234"_s));
    EXPECT_FALSE(run.Err.contains(u"PEER1234"_s));
}

TEST_F(CallToolTest, FailuresExitWithOne) {
    FPeer.On("KDTV TEST FAIL", [](const TParsedRequest&) { return ReplyError("No such patient"); });
    // The two rows with wrong codes are the same run checked for two texts, as both the outcome
    // and its reason must be printed.
    const struct {
        QStringList Arguments;
        QString Codes;
        QString ErrContains;
    } cases[] = {
        {Target(u"KDTV TEST FAIL"_s), u"PEER1234;PEER1234!!"_s, u"No such patient"_s},
        {Target(u"KDTV NOT THERE"_s), u"PEER1234;PEER1234!!"_s, u"Error encountered."_s},
        {Target(u"KDTV TEST FAIL"_s), u"WRONG;CODES"_s, u"Sign-on was not completed"_s},
        {Target(u"KDTV TEST FAIL"_s), u"WRONG;CODES"_s, u"Invalid Access/Verify Codes"_s}, // and why
        // A value longer than its count can carry: refused before sending, not a crash.
        {Target(u"KDTV TEST FAIL"_s) + QStringList{u"--lit"_s, QString(1000, u'x')}, u"PEER1234;PEER1234!!"_s,
         u"call to LPack"_s},
    };
    for (const auto& c : cases) {
        const ToolRun run = Run(c.Arguments, c.Codes);
        EXPECT_EQ(run.ExitCode, 1) << c.Arguments.join(u' ').toStdString();
        EXPECT_TRUE(run.Err.contains(c.ErrContains)) << run.Err.toStdString();
        // Nothing goes to standard output on failure, so a script reading it cannot take an error
        // text for a reply.
        EXPECT_TRUE(run.Out.isEmpty());
    }
    // A context the server does not grant.
    QStringList arguments = Target(u"KDTV TEST FAIL"_s);
    // The procedure is known to the server, so only the context can be the cause; the message has
    // to name it.
    arguments.insert(2, u"CONTEXT=NOT GRANTED"_s);
    const ToolRun run = Run(arguments);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(run.Err.contains(u"NOT GRANTED"_s)) << run.Err.toStdString();
}

TEST_F(CallToolTest, ServerTextsAreShownWithTheirControlCharactersEscaped) {
    // Each control character must come out as a backslash, an x and two capital hex digits: 0x1b
    // becomes \x1B. Printed raw, such sequences could retitle or clear the terminal of whoever
    // runs the tool.
    FPeer.On("KDTV TEST NASTY",
             [](const TParsedRequest&) { return ReplyError("bad\x1b]0;owned\x07 news\x1b[2J"); });
    const ToolRun run = Run(Target(u"KDTV TEST NASTY"_s));
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(run.Err.contains(u"bad\\x1B]0;owned\\x07 news\\x1B[2J"_s)) << run.Err.toStdString();
    EXPECT_FALSE(run.Err.contains(QChar(0x1b)));
    EXPECT_FALSE(run.Err.contains(QChar(0x07)));
}

TEST_F(CallToolTest, AReplyLargerThanMaxReplyFailsTheCall) {
    // A single line of 3 * 1024 * 1024 characters, between the two limits tried below: 1 is too
    // small and 4 is enough.
    FPeer.On("KDTV TEST BIG",
             [](const TParsedRequest&) { return ReplyLines({std::string(3 * 1024 * 1024, 'x')}); });
    QStringList arguments = Target(u"KDTV TEST BIG"_s);
    arguments.insert(2, u"MAXREPLY=1"_s);
    const ToolRun run = Run(arguments);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(run.Err.contains(u"Message too long"_s)) << run.Err.toStdString();
    EXPECT_TRUE(run.Out.isEmpty());
    // Within the limit the same reply is printed.
    arguments[2] = u"MAXREPLY=4"_s;
    EXPECT_EQ(Run(arguments).ExitCode, 0);
}

TEST_F(CallToolTest, BadUsageExitsWithTwo) {
    const QString port = u"P="_s + QString::number(FPeer.Port());
    const struct {
        QStringList Arguments;
        QString Codes;
    } cases[] = {
        {{}, u"a;b"_s},
        {{u"S=127.0.0.1"_s, port}, u"a;b"_s},                                  // no procedure
        {{u"S=127.0.0.1"_s, u"KDTV X"_s}, u"a;b"_s},                           // no port
        {{u"S=127.0.0.1"_s, u"P=http"_s, u"KDTV X"_s}, u"a;b"_s},              // port not a number
        {{u"S=127.0.0.1"_s, port, u"KDTV X"_s, u"--lit"_s}, u"a;b"_s},         // option without value
        {{u"S=127.0.0.1"_s, port, u"KDTV X"_s, u"--num"_s, u"1"_s}, u"a;b"_s}, // unknown kind
        {{u"S=127.0.0.1"_s, port, u"KDTV X"_s, u"--list"_s, u"novalue"_s}, u"a;b"_s},
        {{u"S=127.0.0.1"_s, port, u"KDTV X"_s}, QString()}, // no codes, no terminal
        {{u"S=127.0.0.1"_s, port, u"MAXREPLY=0"_s, u"KDTV X"_s}, u"a;b"_s},
        {{u"S=127.0.0.1"_s, port, u"TLS=yes"_s, u"KDTV X"_s}, u"a;b"_s},
        {{u"S=127.0.0.1"_s, port, u"TLS=1"_s, u"CAFILE=/no/such/ca.pem"_s, u"KDTV X"_s}, u"a;b"_s},
        {{u"S=127.0.0.1"_s, port, u"CAFILE="_s + QString::fromLocal8Bit(TAVREL_CALL_EXECUTABLE), u"KDTV X"_s},
         u"a;b"_s}, // a CA file without TLS=1
    };
    for (const auto& c : cases) {
        const ToolRun run = Run(c.Arguments, c.Codes);
        EXPECT_EQ(run.ExitCode, 2) << c.Arguments.join(u' ').toStdString();
        EXPECT_FALSE(run.Err.isEmpty());
    }
    EXPECT_TRUE(Run({u"S=x"_s}).Err.contains(u"usage: tavrel-call"_s));
    // Nothing reached the server.
    EXPECT_TRUE(FPeer.Calls().empty());
}

namespace {

struct MeasuredRun {
    int ExitCode = -1;
    long PeakKiB = 0; // the child's largest resident set
};

// tavrel-call as a child of its own, its standard output into `outputPath` (not a terminal), so
// that its own peak memory can be read from wait4.
MeasuredRun RunMeasured(const QStringList& arguments, const QString& home, const std::string& outputPath) {
    std::vector<std::string> argv{TAVREL_CALL_EXECUTABLE};
    for (const QString& argument : arguments)
        argv.push_back(argument.toStdString());
    std::vector<char*> args;
    for (std::string& argument : argv)
        args.push_back(argument.data());
    args.push_back(nullptr);
    const std::string homeText = home.toStdString();
    const std::string config = homeText + "/user";
    const std::string dirs = homeText + "/machine";
    const pid_t child = fork();
    if (child == 0) {
        const int out = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int null = open("/dev/null", O_RDWR);
        if (out < 0 || null < 0)
            _exit(126);
        dup2(out, STDOUT_FILENO);
        dup2(null, STDIN_FILENO);
        setenv("TAVREL_CODES", "PEER1234;PEER1234!!", 1);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        setenv("XDG_CONFIG_DIRS", dirs.c_str(), 1);
        setenv("HOME", homeText.c_str(), 1);
        execv(args[0], args.data());
        _exit(127);
    }
    MeasuredRun run;
    int status = 0;
    rusage usage{};
    if (child > 0 && wait4(child, &status, 0, &usage) == child) {
        run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.PeakKiB = usage.ru_maxrss;
    }
    return run;
}

} // namespace

// A reply of millions of empty lines: every line is printed, bytes through a file as they came,
// and the memory the tool takes stays near a few times the reply's size, not tens of bytes per line.
TEST_F(CallToolTest, AReplyOfManyEmptyLinesIsStreamedInBoundedMemory) {
    constexpr std::size_t kEmptyLines = 16 * 1024 * 1024; // 32 MiB of CR LF
    const std::string first = "first\x1b[2J\x07^line";
    FPeer.On("KDTV TEST EMPTY", [&first](const TParsedRequest&) {
        std::string data = first + "\r\n";
        data.reserve(data.size() + 2 * kEmptyLines + 8);
        for (std::size_t i = 0; i < kEmptyLines; ++i)
            data += "\r\n";
        data += "last";
        return ReplyData(data);
    });
    const std::string outputPath = FHome.filePath(u"reply.txt"_s).toStdString();
    const MeasuredRun run = RunMeasured(Target(u"KDTV TEST EMPTY"_s), FHome.path(), outputPath);
    ASSERT_EQ(run.ExitCode, 0);

    std::ifstream output(outputPath, std::ios::binary);
    const std::string printed((std::istreambuf_iterator<char>(output)), std::istreambuf_iterator<char>());
    EXPECT_EQ(printed.size(), first.size() + 1 + kEmptyLines + 5);
    EXPECT_EQ(printed.substr(0, first.size() + 1), first + "\n"); // not a terminal: unescaped
    EXPECT_EQ(printed.substr(printed.size() - 5), "last\n");
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), static_cast<long>(kEmptyLines + 2));
    // The reply is 32 MiB; a list of its lines took 800 MiB (streamed: 116 MiB, most of it the
    // reply's text in the transport and as characters). The sanitizer's shadow and quarantine
    // take more of their own.
#if defined(__SANITIZE_ADDRESS__)
    constexpr long kBoundKiB = 450 * 1024;
#else
    constexpr long kBoundKiB = 200 * 1024;
#endif
    EXPECT_LT(run.PeakKiB, kBoundKiB) << "peak memory " << run.PeakKiB / 1024 << " MiB";
}
