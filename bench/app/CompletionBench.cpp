// Completion of a visit in the real window, timed through a proxy that adds 10 ms in each
// direction: the demo patient DOE,JOHN Q (100) with a changed next draw, a local INR order, a
// visit kind and a comment. Printed: the round trips from the press of "&Complete visit" to the
// program's end, the wall time from the press to the last reply, and its ratio to round trips x
// 20 ms (target <= 1.2). No condition question applies to the patient in this run, so the time
// is the program's and the server's, never a person's answering a dialog.
// Run by hand: build/bin/tavrel_bench_app_completion
#include "DelayProxy.h"
#include "bench/BenchTargets.h"

#include "app/StartupHooks.h"
#include "app/TfrmTavrel.h"
#include "app/pages/ExitPage.h"
#include "base/Clock.h"
#include "base/MessageBox.h"
#include "broker/SharedBroker.h"
#include "broker/Telvar.h"
#include "encounter/TfrmVQE.h"
#include "foundation/remote/RemoteCall.h"
#include "gui/GuiHarness.h"
#include "server/TestServer.h"

#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <chrono>
#include <cstdio>
#include <optional>

namespace {

using TClockType = std::chrono::steady_clock;

QDate NextWeekdayDraw() {
    QDate date = Today().addDays(21);
    while (date.dayOfWeek() > 5)
        date = date.addDays(1);
    return date;
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    int boxes = 0;
    SetMessageBoxHandler([&boxes](const TMessageBoxRequest& request) {
        ++boxes;
        std::fprintf(stderr, "message box during the bench: %s: %s\n", qPrintable(request.Caption),
                     qPrintable(request.Text));
        return request.Buttons.contains(mbYes) ? int(mbYes) : int(mbOK);
    });
    TTempSettingsScope settings;
    TBenchTargets targets;

    struct TRun {
        bool Completed = false;
        double Seconds = 0;
        int Trips = 0;
    };
    // One start-up and completion against a fresh server, through a proxy with this delay.
    const auto runOnce = [&boxes](std::chrono::milliseconds delay) {
        TTestServer server;
        server.Db().Exec("UPDATE patient_conditions SET applies = 0 WHERE patient_id = 100");
        server.Db().Exec("UPDATE service_connection SET connected = 0 WHERE patient_id = 100");
        TDelayProxy proxy(server.Port(), delay);
        const QStringList arguments = {QStringLiteral("S=127.0.0.1"),
                                       QStringLiteral("P=") + QString::number(proxy.Port()),
                                       QStringLiteral("D=100")};
        StartupHooks().Arguments = [arguments] { return arguments; };
        StartupHooks().Connect = [arguments](const QString& context) {
            EnsureSharedBroker(qApp).SetAccessVerifyCodes(QStringLiteral("PROV1234;PROV1234!!"));
            return ConnectFromCommandLine(context, arguments);
        };
        std::optional<TClockType::time_point> ended;
        int tripsAtEnd = 0;
        SetTerminationHandler([&] {
            ended = TClockType::now();
            tripsAtEnd = proxy.RoundTrips();
        });
        const int boxesBefore = boxes;
        TRun run;
        {
            TfrmTavrel window;
            // As the program entry does, the conditions dialog exists before the button is pressed.
            TfrmVQE serviceConnection(&window);
            window.SetVQEDialog(&serviceConnection);
            if (window.FormCreate()) {
                window.show();
                QApplication::processEvents();
                window.pcMain()->setCurrentWidget(window.ExitPage());
                window.ExitPage()->ShowNextDraw(NextWeekdayDraw());
                window.findChild<QRadioButton*>(QStringLiteral("rbSoffice"))->setChecked(true);
                window.findChild<QCheckBox*>(QStringLiteral("ckbOrderINR"))->setChecked(true);
                window.findChild<QPlainTextEdit*>(QStringLiteral("memNCom"))
                    ->setPlainText(QStringLiteral("INR in goal. No change."));
                QApplication::processEvents();

                const int tripsBefore = proxy.RoundTrips();
                const auto pressed = TClockType::now();
                window.findChild<QPushButton*>(QStringLiteral("btnComp"))->click();
                if (ended) {
                    run.Seconds = std::chrono::duration<double>(*ended - pressed).count();
                    run.Trips = tripsAtEnd - tripsBefore;
                    run.Completed = boxes == boxesBefore;
                }
            }
        }
        SetTerminationHandler({});
        ResetRemoteCallLayer();
        return run;
    };

    // The same completion without delay: what the program and the server add to the round trips.
    const TRun baseline = runOnce(std::chrono::milliseconds(0));
    const TRun run = runOnce(std::chrono::milliseconds(10));
    const bool completed = baseline.Completed && run.Completed;
    const double seconds = run.Seconds;
    const int trips = run.Trips;
    const double ratio = trips > 0 ? seconds / (trips * 0.020) : 0.0;
    std::printf("completion through a 10 ms + 10 ms delay proxy (patient 100)%s\n",
                completed ? "" : " FAILED");
    std::printf("  round trips from the button to the end: %d\n", trips);
    std::printf("  button to the last reply (s):           %.3f\n", seconds);
    std::printf("  the same without delay (s):             %.3f\n", baseline.Seconds);
    targets.Holds("completed without a box", completed && trips > 0);
    targets.AtMost("ratio to round trips x 20 ms", ratio, 1.2);
    return targets.ExitCode();
}
