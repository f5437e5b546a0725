// Loads a patient with 1,000 flowsheet entries, 40,000 local INR results (30,200 chart points) and
// 200 outside results into the Flowsheet page and the INR chart, paints it, and prints how long
// each step takes; the same with a tenth of the results is the baseline of the run. Targets: the
// large load and paint under 500 ms, and its time per chart point at most twice the baseline's
// (a chart that redraws per point grows with the square of the points). A missed target is named
// and the bench exits 1. Run by hand: build/bin/bench_app_flowsheet [entries] [local results]
#include "app/flowsheet/FlowsheetPage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>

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

struct TLoadTimes {
    int Points = 0;
    qint64 Total = 0;
};

TLoadTimes Load(int entries, int results) {
    const QDate newest(2026, 12, 7);
    const QStringList flowsheet = Flowsheet(entries, newest);
    const QStringList local = LocalInrs(results, newest);
    const QStringList outside = OutsideInrs(200, newest);

    TFlowsheetPage page;
    page.resize(900, 500);
    page.show();
    QApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    page.LoadLocalInrs(local);
    const qint64 localMs = timer.restart();
    page.LoadFlowsheet(flowsheet, QDateTime(newest, QTime(9, 0)));
    const qint64 flowsheetMs = timer.restart();
    page.MergeOutsideInrs(outside, DateText(newest), QStringLiteral("2.4"));
    const qint64 outsideMs = timer.restart();
    const auto prefill = page.Prefill(5.0f);
    const qint64 prefillMs = timer.restart();
    QApplication::processEvents();
    const QPixmap painted = page.grab(); // a whole paint of the page, chart included
    const qint64 paintMs = timer.restart();

    const int points = page.Chart()->Series().Count();
    std::printf("flowsheet entries      %d (%lld reply lines)\n", entries,
                static_cast<long long>(flowsheet.size()));
    std::printf("local INR results      %d -> %d chart points\n", results, points);
    std::printf("outside INR results    %lld\n", static_cast<long long>(outside.size()));
    std::printf("local INRs into chart  %lld ms\n", static_cast<long long>(localMs));
    std::printf("flowsheet into grid    %lld ms\n", static_cast<long long>(flowsheetMs));
    std::printf("outside INR merge      %lld ms\n", static_cast<long long>(outsideMs));
    std::printf("newest entry prefill   %lld ms (%s)\n", static_cast<long long>(prefillMs),
                prefill ? "filled" : "empty");
    std::printf("layout and paint       %lld ms (%dx%d)\n", static_cast<long long>(paintMs), painted.width(),
                painted.height());
    const qint64 total = localMs + flowsheetMs + outsideMs + prefillMs + paintMs;
    std::printf("total                  %lld ms\n\n", static_cast<long long>(total));
    return {points, total};
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int entries = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int results = argc > 2 ? std::atoi(argv[2]) : 40000;

    std::printf("baseline: a tenth of the results\n");
    const TLoadTimes small = Load(entries, std::max(1, results / 10));
    const TLoadTimes large = Load(entries, results);
    const double perPoint = (double(large.Total) / std::max(1, large.Points)) /
                            (std::max<double>(1, double(small.Total)) / std::max(1, small.Points));
    std::printf("large load / target 500 ms      %.2f\n", double(large.Total) / 500.0);
    std::printf("time per point, large / small   %.2f (target at most 2)\n", perPoint);
    bool met = true;
    if (large.Total >= 500) {
        std::printf("MISSED: %d points took %lld ms to load and paint\n", large.Points,
                    static_cast<long long>(large.Total));
        met = false;
    }
    if (perPoint > 2) {
        std::printf("MISSED: the time per point grows with the points (%.2f)\n", perPoint);
        met = false;
    }
    std::printf(met ? "every target met\n" : "targets missed\n");
    return met ? 0 : 1;
}
