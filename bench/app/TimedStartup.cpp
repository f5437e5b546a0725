/*
 * Times a start-up by replacing the application's start-up hooks, so that the window takes its
 * server, port and patient from the caller and the connect itself starts the clock. The window
 * then lives in an inner scope, where the figures are read before it closes.
 */
#include "TimedStartup.h"

#include "app/StartupHooks.h"
#include "app/TfrmTavrel.h"
#include "app/flowsheet/FlowsheetPage.h"
#include "base/MessageBox.h"
#include "broker/SharedBroker.h"
#include "broker/Telvar.h"
#include "foundation/remote/RemoteCall.h"

#include <QApplication>
#include <QTableWidget>

#include <chrono>
#include <cstdio>

TTimedStartup TimeStartup(unsigned short port, const QString& patient,
                          const std::function<int()>& roundTrips) {
    using TClockType = std::chrono::steady_clock;
    const QStringList arguments = {QStringLiteral("S=127.0.0.1"),
                                   QStringLiteral("P=") + QString::number(port),
                                   QStringLiteral("D=") + patient};
    TClockType::time_point connectStarted;
    StartupHooks().Arguments = [arguments] { return arguments; };
    StartupHooks().Connect = [arguments, &connectStarted](const QString& context) {
        // Starting the clock here keeps the work before the connect out of Seconds, while the
        // sign-on counts.
        connectStarted = TClockType::now();
        // The demo provider signs on without a window.
        EnsureSharedBroker(qApp).SetAccessVerifyCodes(QStringLiteral("PROV1234;PROV1234!!"));
        return ConnectFromCommandLine(context, arguments);
    };
    TTimedStartup run;
    {
        TfrmTavrel window;
        run.Started = window.FormCreate();
        if (run.Started) {
            window.show();
            // show() only queues the first paint; handling events here brings it into the measured
            // time.
            QApplication::processEvents();
        }
        run.Seconds = std::chrono::duration<double>(TClockType::now() - connectStarted).count();
        // Read before close(), so calls made while closing are not counted.
        if (roundTrips)
            run.RoundTrips = roundTrips();
        run.Started = run.Started && window.CreateProgress() == kProgressLoaded;
        // One grid row is left out: 2501 rows report 2500.
        run.FlowsheetRows = window.Flowsheet()->Grid()->rowCount() - 1;
        run.ChartPoints = int(window.Flowsheet()->Chart()->Series().Points().size());
        window.close();
    }
    ResetRemoteCallLayer();
    return run;
}

void PrintMessageBoxesToStderr() {
    SetMessageBoxHandler([](const TMessageBoxRequest& request) {
        // Using stderr keeps these lines out of the figures on stdout.
        std::fprintf(stderr, "message box during the bench: %s: %s\n", qPrintable(request.Caption),
                     qPrintable(request.Text));
        return int(mbOK);
    });
}
