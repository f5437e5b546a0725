// Start-up of the real window for patients with long histories: N flowsheet entries, one a day,
// each with a local INR result (N chart points), for N from the smallest size given up to the
// largest. Each size's time from the connect to the window shown with everything loaded is
// printed with its ratio to the smallest size's time measured in the same run, beside the ratio
// of the sizes: a load that grows with the history stays near the size ratio.
// Run by hand: build/bin/tavrel_bench_app_history [N ...]   (default 2500 5000 10000 20000 40000 80000)
#include "TimedStartup.h"

#include "gui/GuiHarness.h"
#include "server/TestServer.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr std::int64_t kPatient = 900001;

// One patient of `count` entries, one a day up to two days ago, each with its local INR.
void AddLongHistory(TDatabase& db, int count) {
    const std::string id = std::to_string(kPatient);
    const std::string n = std::to_string(count);
    db.Exec("INSERT INTO patients(id, name, sex, ssn, dob, city, state, zip, clinic_id) VALUES (" + id +
            ", 'HISTORY,LONG', 'F', '123004567', '1950-01-01', 'SPRINGFIELD', 'IL', '62701', '101;AC')");
    db.Exec("INSERT INTO record_tops(patient_id, goal, indication, indication_code, next_draw, start_date, "
            "stop_date, clinic_id) VALUES (" +
            id +
            ", '2.0-3.0', 'A Fib', 'I48.91', date('now', '+14 days'), '2024-01-01', 'Indefinite', NULL)");
    db.Exec("WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < " + n +
            "), d(n, day) AS (SELECT n, date('now', '-' || (" + n +
            " - n + 2) || ' days') FROM k) "
            "INSERT INTO flowsheet_entries(patient_id, inr_date, inr_value, lab_location, pill_strength, "
            "weekly_dose, schedule, notice, visit_datetime, entered_by, indication, goal, timing_code, "
            "complexity, status, clinic_id, created_at, updated_at) "
            "SELECT " +
            id +
            ", d.day, printf('%.1f', 1.4 + ((d.n * 3) % 24) / 10.0), 'KWMC', '5', '35', '5|5|5|5|5|5|5', "
            "'Phone - spoke with patient', '', 10, 'A Fib', '', '0', 0, 'COMPLETE', '101;AC', "
            "d.day || ' 10:00', d.day || ' 10:00' FROM d");
    db.Exec("INSERT INTO flowsheet_comment_lines(entry_id, line_no, text) "
            "SELECT id, 1, 'INR ' || inr_value || ', no change. Next draw in two weeks.' "
            "FROM flowsheet_entries WHERE patient_id = " +
            id);
    db.Exec("INSERT INTO labs(patient_id, test, test_name, value, taken_at, source, location, entry_id) "
            "SELECT patient_id, 'INR', 'PROTIME/INR', inr_value, inr_date || ' 08:30', 'local', 'KWMC', id "
            "FROM flowsheet_entries WHERE patient_id = " +
            id);
}

} // namespace

int main(int argc, char* argv[]) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {2500, 5000, 10000, 20000, 40000, 80000};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    PrintMessageBoxesToStderr();
    TTempSettingsScope settings;
    std::printf("%8s %8s %8s %10s %14s %12s\n", "entries", "rows", "points", "seconds", "time ratio",
                "size ratio");
    double baseline = 0;
    int failed = 0;
    for (const int size : sizes) {
        TTestServer server;
        AddLongHistory(server.Db(), size);
        const TTimedStartup run = TimeStartup(server.Port(), QString::number(kPatient));
        if (baseline == 0)
            baseline = run.Seconds;
        failed += run.Started ? 0 : 1;
        std::printf("%8d %8d %8d %10.3f %14.2f %12.2f%s\n", size, run.FlowsheetRows, run.ChartPoints,
                    run.Seconds, run.Seconds / baseline, double(size) / sizes.front(),
                    run.Started ? "" : "  FAILED");
        std::fflush(stdout);
    }
    return failed == 0 ? 0 : 1;
}
