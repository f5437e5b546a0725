// Loads a patient with 1,000 flowsheet entries, 40,000 local INR results (30,200 chart points)
// and 200 outside results into the Flowsheet page and the INR chart, paints the page, and prints
// how long each step takes.
// The baseline is the same load with a tenth of the history, measured in the same run: ten
// times the history must take at most 15 times as long (no step grows faster than the data),
// and the whole load stays under one second. Exits 1 when a target is missed.
// Run by hand: build/bin/bench_app_flowsheet [entries] [local results]
#include "bench/BenchTargets.h"

#include "app/flowsheet/FlowsheetPage.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

QString DateText(const QDate& date) {
    return date.toString(QStringLiteral("MM/dd/yyyy"));
}

QString ChartDay(const QDate& date, double fraction) {
    return QString::number(QDate(1899, 12, 30).daysTo(date) + fraction, 'f', 4);
}

QStringList Flowsheet(int entries, const QDate& newest) {
    QStringList reply;
    for (int i = 0; i < entries; ++i) {
        const QDate date = newest.addDays(-7 * (entries - 1 - i));
        const bool complication = i % 25 == 0;
        const bool outside = i % 10 == 0;
        reply.append(QStringLiteral("2,%1|%2^%3^%4^%5^5^35^5|5|5|5|5|5|5^Phone^^PROVIDER,ONE^^^0")
                         .arg(complication ? 1 : 0)
                         .arg(DateText(date))
                         .arg(i + 1)
                         .arg(2.0 + (i % 7) * 0.2, 0, 'f', 1)
                         .arg(outside ? QStringLiteral("Quest Labs|555-1212|") : QStringLiteral("KWMC||")));
        reply.append(QStringLiteral("Visit %1: INR reviewed, dose unchanged.").arg(i + 1));
        reply.append(QStringLiteral("Next draw: ") + DateText(date.addDays(7)));
        if (complication)
            reply.append(QStringLiteral("MB:Minor Bleed"));
    }
    return reply;
}

QStringList LocalInrs(int results, const QDate& newest) {
    QStringList reply;
    for (int i = 0; i < results; ++i) {
        const QDate date = newest.addDays(-(i / 2) * 3);
        // Pairs on one day: every other pair repeats a value (merged into one point).
        const QString value =
            QString::number(2.0 + ((i / 2) % 9) * 0.2 + (i % 2 && (i / 2) % 2 ? 0.1 : 0.0), 'f', 1);
        reply.append(value + QStringLiteral("^^") + DateText(date) + QLatin1Char('^') + ChartDay(date, 0.4));
    }
    return reply;
}

QStringList OutsideInrs(int results, const QDate& newest) {
    QStringList reply;
    for (int i = results - 1; i >= 0; --i) {
        const QDate date = newest.addDays(-5 * i - 1);
        reply.append(QStringLiteral("%1^%2^%3")
                         .arg(i % 50 == 0 ? QStringLiteral(">8") : QStringLiteral("2.6"), ChartDay(date, 0.5),
                              DateText(date)));
    }
    return reply;
}

} // namespace

struct TLoad {
    qint64 LocalMs = 0, FlowsheetMs = 0, OutsideMs = 0, PrefillMs = 0, PaintMs = 0;
    int ChartPoints = 0;
    bool Filled = false;
    qint64 TotalMs() const { return LocalMs + FlowsheetMs + OutsideMs + PrefillMs + PaintMs; }
};

TLoad LoadOnce(int entries, int results, const QDate& newest) {
    const QStringList flowsheet = Flowsheet(entries, newest);
    const QStringList local = LocalInrs(results, newest);
    const QStringList outside = OutsideInrs(200, newest);
    TFlowsheetPage page;
    page.resize(900, 500);
    page.show();
    TLoad load;
    QElapsedTimer timer;
    timer.start();
    page.LoadLocalInrs(local);
    load.LocalMs = timer.restart();
    page.LoadFlowsheet(flowsheet, QDateTime(newest, QTime(9, 0)));
    load.FlowsheetMs = timer.restart();
    page.MergeOutsideInrs(outside, DateText(newest), QStringLiteral("2.4"));
    load.OutsideMs = timer.restart();
    load.Filled = page.Prefill(5.0f).has_value();
    load.PrefillMs = timer.restart();
    QApplication::processEvents();
    page.grab(); // a whole paint of the page, the chart with all its marks included
    load.PaintMs = timer.restart();
    load.ChartPoints = page.Chart()->Series().Count();
    return load;
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int entries = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int results = argc > 2 ? std::atoi(argv[2]) : 40000;
    const QDate newest(2026, 12, 7);

    // The small load first also warms the caches and the fonts for the full one.
    const TLoad small = LoadOnce(std::max(1, entries / 10), std::max(1, results / 10), newest);
    const TLoad load = LoadOnce(entries, results, newest);

    std::printf("flowsheet entries      %d\n", entries);
    std::printf("local INR results      %d -> %d chart points\n", results, load.ChartPoints);
    std::printf("local INRs into chart  %lld ms\n", static_cast<long long>(load.LocalMs));
    std::printf("flowsheet into grid    %lld ms\n", static_cast<long long>(load.FlowsheetMs));
    std::printf("outside INR merge      %lld ms\n", static_cast<long long>(load.OutsideMs));
    std::printf("newest entry prefill   %lld ms (%s)\n", static_cast<long long>(load.PrefillMs),
                load.Filled ? "filled" : "empty");
    std::printf("first layout and paint %lld ms\n", static_cast<long long>(load.PaintMs));
    std::printf("total                  %lld ms (a tenth of the history: %lld ms)\n",
                static_cast<long long>(load.TotalMs()), static_cast<long long>(small.TotalMs()));
    TBenchTargets targets;
    targets.Holds("newest entry prefilled", load.Filled);
    targets.AtMost("whole load (ms)", double(load.TotalMs()), 1000.0);
    // Below a millisecond the baseline says nothing; one millisecond stands for it then.
    targets.AtMost("time for 10x the history, as a multiple",
                   double(load.TotalMs()) / double(std::max<qint64>(1, small.TotalMs())), 15.0);
    return targets.ExitCode();
}
