// Start-up of a patient in the real window, timed two ways:
//  1. the demo patient DOE,JOHN Q (100) through a proxy that adds 10 ms in each direction: the
//     round trips up to the end of loading (the closing calls are not loading), wall time from
//     the connect to the end of loading, and its ratio to round trips x 20 ms (target <= 1.2);
//  2. on loopback, the patient of 5,000 entries of a generated clinic of 50,000 patients
//     (bench/scale/ClinicDatabase, kept under build/bench-data; the server runs in-process on a
//     copy): the time from the connect to the window shown with everything loaded (target under
//     1 s) and the resident memory afterwards (target under 150 MB; the in-process server's
//     memory is included, so the figure is an upper bound).
// A missed target is named and the bench exits 1.
// Run by hand: build/bin/tavrel_bench_app_startup [--data DIR] [--patients N]
#include "../scale/ClinicDatabase.h"
#include "DelayProxy.h"
#include "TimedStartup.h"
#include "bench/BenchTargets.h"

#include "gui/GuiHarness.h"
#include "server/Server.h"
#include "server/TestServer.h"
#include "server/WireClient.h"

#include <QApplication>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using TClockType = std::chrono::steady_clock;

long ResidentKilobytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

} // namespace

int main(int argc, char* argv[]) {
    std::string data = "build/bench-data";
    std::int64_t patients = 50000;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--data") == 0)
            data = argv[i + 1];
        else if (std::strcmp(argv[i], "--patients") == 0)
            patients = std::atoll(argv[i + 1]);
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    PrintMessageBoxesToStderr();
    TTempSettingsScope settings;
    TBenchTargets targets;

    {
        TTestServer server;
        TDelayProxy proxy(server.Port(), std::chrono::milliseconds(10));
        const TTimedStartup run =
            TimeStartup(proxy.Port(), QStringLiteral("100"), [&proxy] { return proxy.RoundTrips(); });
        const double ratio = run.RoundTrips > 0 ? run.Seconds / (run.RoundTrips * 0.020) : 0.0;
        std::printf("start-up through a 10 ms + 10 ms delay proxy (patient 100)%s\n",
                    run.Started ? "" : " FAILED");
        std::printf("  round trips to the end of loading: %d\n", run.RoundTrips);
        std::printf("  connect to loaded (s):             %.3f\n", run.Seconds);
        targets.Holds("started", run.Started && run.RoundTrips > 0);
        targets.AtMost("ratio to round trips x 20 ms", ratio, 1.2);
        // What a round trip through the proxy really takes on this machine now (a call refused
        // before sign-on: no work at the server), so a loaded machine's timer slack in the proxy
        // can be told from the client's own time. Printed only; the target stays on 20 ms.
        TWireClient ping;
        ping.Connect(proxy.Port());
        std::vector<double> trips;
        for (int i = 0; i < 26; ++i) {
            const auto began = TClockType::now();
            ping.Call("KDWU PARAM", {"KDTV GUI VERSION"});
            trips.push_back(std::chrono::duration<double, std::milli>(TClockType::now() - began).count());
        }
        std::sort(trips.begin(), trips.end());
        const double trip = trips[trips.size() / 2];
        std::printf("  proxy round trip measured (ms):    %.2f; ratio to round trips x that: %.3f\n", trip,
                    run.RoundTrips > 0 ? run.Seconds * 1000.0 / (run.RoundTrips * trip) : 0.0);
    }

    {
        const TClinicDatabase clinic = EnsureClinicDatabase(data, patients);
        const std::string copy = CopyForRun(clinic, data);
        TServerSettings serverSettings;
        serverSettings.DatabasePath = copy;
        serverSettings.ListenAddress = "127.0.0.1";
        serverSettings.Port = 0;
        serverSettings.Log = false;
        {
            TServer server(serverSettings);
            server.Start();
            const TTimedStartup run = TimeStartup(server.Port(), QString::number(clinic.Patient5000));
            std::printf("start-up on loopback, the patient of 5,000 entries in a clinic of %lld patients%s\n",
                        static_cast<long long>(patients), run.Started ? "" : " FAILED");
            std::printf("  flowsheet rows, chart points:      %d, %d\n", run.FlowsheetRows, run.ChartPoints);
            targets.Holds("started", run.Started);
            targets.AtMost("connect to the window shown (s)", run.Seconds, 1.0);
            // The in-process server is included.
            targets.AtMost("resident memory (MB)", ResidentKilobytes() / 1024.0, 150.0);
            server.Stop();
            server.Wait();
        }
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(copy + suffix);
    }
    return targets.ExitCode();
}
