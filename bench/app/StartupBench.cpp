// Start-up of the demo patient DOE,JOHN Q (100) in the real window, timed two ways:
//  1. through a proxy that adds 10 ms in each direction: round trips, wall time from the
//     connect to the end of loading, and its ratio to round trips x 20 ms (target <= 1.2);
//  2. on loopback for a patient with 1,000 more flowsheet entries and 2,000 more INR results:
//     the time to load and the resident memory afterwards (target under 1 s and 150 MB;
//     the in-process server's memory is included, so the figure is an upper bound).
// Prints figures; asserts nothing.
#include "DelayProxy.h"
#include "bench/BenchTargets.h"

#include "app/StartupHooks.h"
#include "app/TfrmTavrel.h"
#include "app/flowsheet/FlowsheetPage.h"
#include "base/MessageBox.h"
#include "broker/SharedBroker.h"
#include "broker/Telvar.h"
#include "foundation/remote/RemoteCall.h"
#include "gui/GuiHarness.h"
#include "server/TestServer.h"

#include <QApplication>
#include <QFile>
#include <QTableWidget>

#include <chrono>
#include <cstdio>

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

struct TRun {
    bool Started = false;
    double Seconds = 0;
    int FlowsheetRows = 0;
    int ChartPoints = 0;
};

// Runs one start-up against the port; the connect is timed from its beginning.
TRun StartOnce(unsigned short port, const QString& patient) {
    const QStringList arguments = {QStringLiteral("S=127.0.0.1"),
                                   QStringLiteral("P=") + QString::number(port),
                                   QStringLiteral("D=") + patient};
    TClockType::time_point connectStarted;
    StartupHooks().Arguments = [arguments] { return arguments; };
    StartupHooks().Connect = [arguments, &connectStarted](const QString& context) {
        connectStarted = TClockType::now();
        // The demo provider signs on without a window.
        EnsureSharedBroker(qApp).SetAccessVerifyCodes(QStringLiteral("PROV1234;PROV1234!!"));
        return ConnectFromCommandLine(context, arguments);
    };
    TRun run;
    {
        TfrmTavrel window;
        run.Started = window.FormCreate();
        run.Seconds = std::chrono::duration<double>(TClockType::now() - connectStarted).count();
        if (run.Started && window.CreateProgress() != kProgressLoaded)
            run.Started = false;
        run.FlowsheetRows = window.Flowsheet()->Grid()->rowCount() - 1;
        run.ChartPoints = int(window.Flowsheet()->Chart()->Series().Points().size());
        window.close();
    }
    ResetRemoteCallLayer();
    return run;
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    SetMessageBoxHandler([](const TMessageBoxRequest& request) {
        std::fprintf(stderr, "message box during the bench: %s: %s\n", qPrintable(request.Caption),
                     qPrintable(request.Text));
        return int(mbOK);
    });
    TTempSettingsScope settings;
    TBenchTargets targets;

    {
        TTestServer server;
        TDelayProxy proxy(server.Port(), std::chrono::milliseconds(10));
        const TRun run = StartOnce(proxy.Port(), QStringLiteral("100"));
        const int trips = proxy.RoundTrips();
        std::printf("start-up through a 10 ms + 10 ms delay proxy (patient 100)%s\n",
                    run.Started ? "" : " FAILED");
        std::printf("  round trips:                  %d\n", trips);
        std::printf("  connect to loaded (s):        %.3f\n", run.Seconds);
        targets.Holds("started", run.Started && trips > 0);
        targets.AtMost("ratio to round trips x 20 ms", trips > 0 ? run.Seconds / (trips * 0.020) : 0.0, 1.2);
    }

    {
        TTestServer server;
        server.Db().Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                         "INSERT INTO flowsheet_entries(patient_id, inr_date, inr_value, pill_strength, "
                         "weekly_dose, schedule, "
                         "notice, entered_by, status) SELECT 100, date('2020-01-01', '-' || i || ' days'), "
                         "'2.' || (i % 10), '5', "
                         "'35', '5|5|5|5|5|5|5', 'phone', (SELECT MIN(id) FROM users), 'COMPLETE' FROM n");
        server.Db().Exec(
            "INSERT INTO flowsheet_comment_lines(entry_id, line_no, text) SELECT id, 1, 'Continue the same "
            "dose.' "
            "FROM flowsheet_entries WHERE patient_id = 100 AND notice = 'phone' AND inr_date < '2020-01-02'");
        server.Db().Exec(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
            "INSERT INTO labs(patient_id, test, test_name, value, taken_at) SELECT 100, 'INR', 'INR', "
            "'2.' || (i % 10), datetime('2020-01-01 09:00', '-' || i || ' days') FROM n");
        const TRun run = StartOnce(server.Port(), QStringLiteral("100"));
        std::printf(
            "start-up on loopback, patient 100 with 1,000 more entries and 2,000 more INR results%s\n",
            run.Started ? "" : " FAILED");
        std::printf("  flowsheet rows, chart points: %d, %d\n", run.FlowsheetRows, run.ChartPoints);
        targets.Holds("started", run.Started);
        targets.AtMost("connect to loaded (s)", run.Seconds, 1.0);
        // The in-process server is included.
        targets.AtMost("resident memory (MB)", ResidentKilobytes() / 1024.0, 150.0);
    }
    return targets.ExitCode();
}
