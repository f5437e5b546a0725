// Prints: the round trip of a small call through TTelvar next to a raw socket ping-pong of
// the same request and reply bytes (same run, same peer), and the throughput of building a
// large list request and of reading a large reply, at two sizes to show the growth.
#include "ScriptedPeer.h"
#include "bench/BenchTargets.h"

#include "broker/Telvar.h"
#include "broker/Transport.h"
#include "broker/wire/Reply.h"
#include "broker/wire/Request.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

namespace {

using TClock = std::chrono::steady_clock;
constexpr int kRoundTrips = 10000;

double Seconds(TClock::time_point from) {
    return std::chrono::duration<double>(TClock::now() - from).count();
}

// A plain socket to the peer, for the raw ping-pong.
int RawConnect(int port) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        std::perror("connect");
        return -1;
    }
    int on = 1;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return s;
}

// The raw ping-pong: one send of the request bytes, receive until the reply's end mark.
double RawPingPong(int s, const std::string& request, int calls) {
    char buffer[4096];
    const auto start = TClock::now();
    for (int i = 0; i < calls; ++i) {
        send(s, request.data(), request.size(), MSG_NOSIGNAL);
        for (;;) {
            const ssize_t n = recv(s, buffer, sizeof buffer, 0);
            if (n <= 0 || buffer[n - 1] == '\x04') {
                break;
            }
        }
    }
    return Seconds(start);
}

double BrokerRoundTrips(TTelvar& broker, int calls) {
    const auto start = TClock::now();
    for (int i = 0; i < calls; ++i) {
        broker.SetRemoteProcedure(QStringLiteral("ECHO"));
        broker.Param()[0].PType = TParamType::literal;
        broker.Param()[0].Value = QStringLiteral("12345");
        broker.Call();
    }
    return Seconds(start);
}

double BuildListRequest(int entries) {
    const auto start = TClock::now();
    TParams params;
    TParamRecord& list = params[0];
    list.PType = TParamType::list;
    for (int i = 0; i < entries; ++i) {
        list.Mult.Set(QString::number(i), QStringLiteral("value of entry ") + QString::number(i));
    }
    std::vector<TWireArgument> wire = params.ToWire();
    const std::string request = BuildPar(5, "0", "KDTV1 COMPTEST", wire);
    params.FromWire(wire);
    const double elapsed = Seconds(start);
    std::printf("  list request of %6d entries: %8.2f ms, %7.1f MB/s (%zu bytes)\n", entries, elapsed * 1000,
                static_cast<double>(request.size()) / elapsed / 1e6, request.size());
    return elapsed;
}

double ReadReply(TTelvar& broker, std::size_t megabytes) {
    broker.SetRemoteProcedure(QStringLiteral("BIG") + QString::number(megabytes));
    const auto start = TClock::now();
    broker.Call();
    const double elapsed = Seconds(start);
    std::printf("  reply of %2zu MB: %8.2f ms, %7.1f MB/s, %lld lines\n", megabytes, elapsed * 1000,
                static_cast<double>(megabytes) / elapsed, static_cast<long long>(broker.Results().size()));
    return elapsed;
}

std::string BigText(std::size_t megabytes) {
    std::string line(78, 'x');
    line += "\r\n";
    std::string text;
    text.reserve(megabytes << 20);
    while (text.size() + line.size() <= (megabytes << 20)) {
        text += line;
    }
    return text;
}

} // namespace

int main(int argc, char** argv) {
    // Every thread on one processor: otherwise the figures mostly show where the scheduler
    // happened to put the peer's thread (a wake-up on another core costs several times a
    // round trip on this one). "--any-cpu" leaves the placement to the scheduler.
    const bool anyCpu = argc > 1 && std::string(argv[1]) == "--any-cpu";
    if (!anyCpu) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        sched_setaffinity(0, sizeof one, &one);
    }
    QCoreApplication app(argc, argv);
    QTemporaryDir settingsDir;
    for (QSettings::Scope scope : {QSettings::SystemScope, QSettings::UserScope}) {
        QSettings::setPath(QSettings::NativeFormat, scope, settingsDir.path());
    }

    const std::string echoReply = BuildReply("12345");
    const std::string big1 = BuildReply(BigText(1));
    const std::string big10 = BuildReply(BigText(10));
    TScriptedPeer peer([&](const TParsedRequest& r) -> std::optional<PeerAction> {
        if (r.Procedure == "ECHO") {
            return PeerAction{echoReply};
        }
        if (r.Procedure == "BIG1") {
            return PeerAction{big1};
        }
        if (r.Procedure == "BIG10") {
            return PeerAction{big10};
        }
        if (r.Procedure == "JVS SIGNON SETUP") {
            return PeerAction{BuildReply("BENCH\r\nVOL\r\nUCI\r\n\r\n\r\n1")};
        }
        if (r.Procedure == "QKB CREATE CONTEXT") {
            return PeerAction{BuildReply("1")};
        }
        return std::nullopt;
    });

    TTelvar broker;
    broker.SetServer(QStringLiteral("127.0.0.1"));
    broker.SetListenerPort(peer.Port());
    broker.SetKernelLogIn(false); // the bench server says "already signed on"
    broker.SetConnected(true);
    broker.Transport().CountWidth = 5;

    // The same bytes the broker sends for its call.
    std::vector<TWireArgument> args(1);
    args[0] = {TParamType::literal, "12345", {}};
    const std::string request = BuildPar(5, "0", "ECHO", args);

    const int raw = RawConnect(peer.Port());
    BrokerRoundTrips(broker, 1000); // warm up both paths once
    RawPingPong(raw, request, 1000);
    // The two alternate in blocks, so a change in the machine's load falls on both alike.
    double rawSeconds = 0;
    double brokerSeconds = 0;
    constexpr int kBlocks = 20;
    for (int block = 0; block < kBlocks; ++block) {
        rawSeconds += RawPingPong(raw, request, kRoundTrips / kBlocks);
        brokerSeconds += BrokerRoundTrips(broker, kRoundTrips / kBlocks);
    }
    close(raw);
    std::printf("Round trip of a small call, %d calls each:\n", kRoundTrips);
    std::printf("  raw socket ping-pong: %8.2f us per call\n", rawSeconds / kRoundTrips * 1e6);
    std::printf("  through TTelvar:      %8.2f us per call\n", brokerSeconds / kRoundTrips * 1e6);
    TBenchTargets targets;
    targets.AtMost("ratio through TTelvar to raw", brokerSeconds / rawSeconds, 1.3);

    // Each size is measured three times and the best run counts, so a cold allocator or
    // cache does not pass for growth.
    auto best = [](const auto& run) {
        double least = run();
        for (int i = 0; i < 2; ++i) {
            least = std::min(least, run());
        }
        return least;
    };
    std::printf("Building a list request:\n");
    const double small = best([] { return BuildListRequest(5000); });
    const double large = best([] { return BuildListRequest(50000); });
    targets.AtMost("time for 10x the entries, as a multiple", large / small, 12.0);

    std::printf("Reading a large reply:\n");
    const double one = best([&] { return ReadReply(broker, 1); });
    const double ten = best([&] { return ReadReply(broker, 10); });
    targets.AtMost("time for 10x the data, as a multiple", ten / one, 12.0);
    return targets.ExitCode();
}
