// tavrel-bench-scale [--server PATH] [--sizes 5000,50000] [--data DIR] [--only writes]
//
// The reference server on a clinic of 5,000 and of 50,000 patients (built once and kept under
// DIR, build/bench-data by default; each run works on a copy). Per size it measures over
// loopback, against the real tavrel-server process:
//   - the client's start-up reads for a patient of 42, 1,000 and 5,000 entries;
//   - the four clinic reports, and the server's peak resident memory during each (its high-water
//     mark, reset before the report);
//   - a visit save and an entry correction, from 1 writer and from 16 at once;
//   - a probe call (the patient header) while 15 clinic reports run;
//   - lexicon searches ("KDWLEX GETFREQ" and "KDWVQE4 LEX", as the client makes them) in a lexicon
//     of 90,000 terms and 450,000 words.
// Each figure is printed with its ratio to the target and, for the larger clinic, to the same
// figure on the smaller one (how it grows with the clinic). Targets on the largest size:
// 5,000-entry start-up < 150 ms, every report < 1 s, the server's peak during the poor-control
// report < 100 MiB, 16-writer save p99 < 50 ms with no refusal, probe p99 < 20 ms, each lexicon
// call < 2 ms. A missed target is named
// and the bench exits 1.
#include "BenchLexicon.h"
#include "ClinicDatabase.h"

#include "server/StartupSequence.h"
#include "server/WireClient.h"

#include <fcntl.h>
#include <fstream>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using TSteadyClock = std::chrono::steady_clock;

double MillisecondsSince(TSteadyClock::time_point start) {
    return std::chrono::duration<double, std::milli>(TSteadyClock::now() - start).count();
}

// Takes its own copy because it sorts. The rank is rounded to the nearest sample, with no
// interpolation: for 5 values the median is 0.5 * 4 + 0.5 = 2.5, cut to index 2. An empty list
// gives 0.
double Percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

// Runs the server as a child process for as long as the object lives. The constructor waits for
// the server's listening line, so Port is known once it returns.
struct TServerProcess {
    pid_t Pid = -1;
    unsigned short Port = 0;

    TServerProcess(const std::string& exe, const std::string& db) {
        int out[2];
        if (pipe(out) != 0)
            throw std::runtime_error("pipe failed");
        Pid = fork();
        if (Pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            // The server's log of every session would bury the figures.
            if (const int null = open("/dev/null", O_WRONLY); null >= 0)
                dup2(null, STDERR_FILENO);
            // Port 0 leaves the choice to the system, so the real port has to be read back from
            // the server's first output line.
            execl(exe.c_str(), exe.c_str(), "--db", db.c_str(), "--listen", "127.0.0.1", "--port", "0",
                  static_cast<char*>(nullptr));
            std::perror("exec tavrel-server");
            // _exit skips the exit handlers and unflushed output that the fork copied from the
            // parent. The parent then reads an end of file, is left with an empty line and throws.
            _exit(127);
        }
        // The parent's write end must be closed, or the read loop below would wait forever when
        // the child dies before printing a line.
        close(out[1]);
        std::string line;
        char c = 0;
        while (read(out[0], &c, 1) == 1 && c != '\n')
            line += c;
        close(out[0]);
        const auto colon = line.rfind(':');
        if (line.rfind("listening on ", 0) != 0 || colon == std::string::npos)
            throw std::runtime_error("the server did not start: " + line);
        Port = static_cast<unsigned short>(std::stoi(line.substr(colon + 1)));
    }
    // Waiting for the exit, not just asking for it, means the server no longer holds the database
    // when main deletes the copy.
    ~TServerProcess() {
        if (Pid > 0) {
            kill(Pid, SIGTERM);
            int status = 0;
            waitpid(Pid, &status, 0);
        }
    }
    TServerProcess(const TServerProcess&) = delete;
    TServerProcess& operator=(const TServerProcess&) = delete;
};

// Callers open the session before they start the clock, so connecting and signing on are not in
// the figures.
std::unique_ptr<TWireClient> Session(unsigned short port) {
    auto client = std::make_unique<TWireClient>();
    client->ReceiveTimeoutSeconds = 300; // a slow server is measured, not cut off
    client->Connect(port);
    client->SignOnProvider();
    return client;
}

// Today as the client writes it and as a server date number with the hour.
struct TToday {
    std::string Client;     // MM/DD/YYYY
    std::string DateNumber; // 3YYMMDD.10
};

// Both forms use the local date. The year of the number is counted from 1700: 7 March 2025 gives
// 03/07/2025 and 3250307.10.
TToday Today() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char client[40];
    std::snprintf(client, sizeof client, "%02d/%02d/%04d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900);
    char number[40];
    std::snprintf(number, sizeof number, "%d%02d%02d.10", tm.tm_year + 1900 - 1700, tm.tm_mon + 1,
                  tm.tm_mday);
    return {client, number};
}

// The position in values becomes the entry's key, counted from 0, so an unused place must still be
// filled with an empty string.
TWireArgument Numbered(const std::vector<std::string>& values) {
    std::vector<TWireEntry> entries;
    for (std::size_t i = 0; i < values.size(); ++i)
        entries.push_back({std::to_string(i), values[i]});
    return ListArg(std::move(entries));
}

// The save list of a completed visit, as the client sends it.
TWireArgument VisitSave(std::int64_t patient, const TToday& today) {
    const std::string entry = today.Client + "^^2.4^KWMC^5^35^5|5|5|5|5|5|5^Phone - spoke with patient^" +
                              today.DateNumber + "^10^A Fib^2.0-3.0^0";
    return Numbered({std::to_string(patient), entry, "SAVE", "^101^^", "", "1", "INR in goal, no change.",
                     "1", "Take 5 mg every day."});
}

// Only an exact "1" counts as locked; a lost reply or an error is a refusal too.
bool Lock(TWireClient& client, std::int64_t patient) {
    const TWireReply reply = client.Call("KDTV1 LOCK", {std::to_string(patient) + "^10"});
    return reply.Received && !reply.IsError && reply.Text == "1";
}

// The process's resident memory ("VmRSS") or its high-water mark ("VmHWM") in MiB, from /proc.
double StatusMiB(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":", 0) == 0)
            return std::stod(line.substr(field.size() + 1)) / 1024.0; // kB
    return 0;
}

// Starts the high-water mark of the process's resident memory again from its present size.
void ResetPeakMemory(pid_t pid) {
    std::ofstream("/proc/" + std::to_string(pid) + "/clear_refs") << "5";
}

// One row of the printed table. A negative Target marks a count that has to be 0. Name is also the
// key under which main finds the same figure for the previous size, so it must not vary with the
// size.
struct TFigure {
    std::string Name;
    double Value = 0;  // ms, or a count for refusals
    double Target = 0; // 0: none
};

class TScaleRun {
public:
    TScaleRun(const TClinicDatabase& clinic, unsigned short port, pid_t server)
        : FClinic(clinic), FPort(port), FServer(server) {}

    std::vector<TFigure> Measure(bool writesOnly) {
        std::vector<TFigure> figures;
        if (writesOnly) {
            MeasureWrites(figures);
            return figures;
        }
        for (const auto& [entries, patient] : std::vector<std::pair<int, std::int64_t>>{
                 {42, FClinic.Patient42}, {1000, FClinic.Patient1000}, {5000, FClinic.Patient5000}})
            figures.push_back({"start-up reads, " + std::to_string(entries) + " entries", StartUp(patient),
                               entries == 5000 ? 150.0 : 0.0});
        // The poor-control report walks six months of every patient's entries one patient at a
        // time: its memory is bounded, whatever the clinic's size.
        for (const auto& [name, args] : Reports()) {
            double peak = 0, before = 0;
            figures.push_back({"report " + name, Report(name, args, peak, before), 1000.0});
            const std::string shortName = name.substr(name.find(' ') + 1);
            figures.push_back({"  server MiB before, " + shortName, before, 0.0});
            figures.push_back(
                {"  server peak MiB, " + shortName, peak, name == "KDTV2 POORCTL" ? 100.0 : 0.0});
        }
        MeasureWrites(figures);
        figures.push_back({"probe p99 during 15 reports", ProbeDuringReports(), 20});
        MeasureLexicon(figures);
        return figures;
    }

private:
    std::vector<std::pair<std::string, std::vector<std::string>>> Reports() const {
        // The poor-control report first, so its peak is its own and not what an earlier report left
        // in the server's heap (each report's memory before it is printed beside its peak).
        return {{"KDTV2 POORCTL", {FClinic.Clinic}},
                {"KDTV2 ALLGOAL", {"90", FClinic.Clinic}},
                {"KDTV2 PTAPPT", {FClinic.Clinic}},
                {"KDTV2 NOACT", {"90", FClinic.Clinic}}};
    }

    TWireReply CallLiterals(TWireClient& client, const std::string& procedure,
                            const std::vector<std::string>& args) {
        std::vector<TWireArgument> wire;
        for (const std::string& arg : args)
            wire.push_back(LiteralArg(arg));
        return client.Call(procedure, std::move(wire));
    }

    // Median of five start-ups after one to warm the caches, up to the end of loading (the
    // record stays locked: the closing calls are not loading).
    double StartUp(std::int64_t patient) {
        std::vector<double> times;
        for (int i = 0; i < 6; ++i) {
            auto client = Session(FPort);
            const auto start = TSteadyClock::now();
            const auto steps = RunStartupSequence(*client, std::to_string(patient), false);
            const double ms = MillisecondsSince(start);
            // A sequence that stops at a failed step could look fast, so a failure ends the bench
            // instead of becoming a sample.
            if (!FailedSteps(steps).empty())
                throw std::runtime_error("start-up of patient " + std::to_string(patient) + " failed at " +
                                         FailedSteps(steps).front());
            if (i > 0)
                times.push_back(ms);
        }
        return Percentile(times, 0.5);
    }

    // The median time of three runs after a first; `peakMiB` the server's highest resident memory
    // over the four, `beforeMiB` its resident memory before them.
    double Report(const std::string& name, const std::vector<std::string>& args, double& peakMiB,
                  double& beforeMiB) {
        auto client = Session(FPort);
        beforeMiB = StatusMiB(FServer, "VmRSS");
        ResetPeakMemory(FServer);
        std::vector<double> times;
        for (int i = 0; i < 4; ++i) {
            const auto start = TSteadyClock::now();
            const TWireReply reply = CallLiterals(*client, name, args);
            const double ms = MillisecondsSince(start);
            if (!reply.Received || reply.IsError)
                throw std::runtime_error(name + " failed: " + reply.Text);
            if (i > 0)
                times.push_back(ms);
        }
        peakMiB = StatusMiB(FServer, "VmHWM");
        return Percentile(times, 0.5);
    }

    // Per search the median, over ten after a first, of its slower call: the count or the search.
    void MeasureLexicon(std::vector<TFigure>& figures) {
        auto client = Session(FPort);
        for (const TBenchLexiconSearch& search : BenchLexiconSearches()) {
            std::vector<double> times;
            std::string count;
            for (int i = 0; i < 11; ++i) {
                auto start = TSteadyClock::now();
                const TWireReply frequency = CallLiterals(*client, "KDWLEX GETFREQ", {search.Text});
                const double countMs = MillisecondsSince(start);
                start = TSteadyClock::now();
                const TWireReply lines =
                    CallLiterals(*client, "KDWVQE4 LEX", {search.Text, "ICD", "3260310.1", "1", "1"});
                const double searchMs = MillisecondsSince(start);
                if (!frequency.Received || frequency.IsError || !lines.Received || lines.IsError)
                    throw std::runtime_error("the lexicon search for " + search.Text + " failed");
                count = frequency.Text;
                if (i > 0)
                    times.push_back(std::max(countMs, searchMs));
            }
            figures.push_back({"lexicon '" + search.Text + "' (" + count + ")", Percentile(times, 0.5), 2.0});
        }
    }

    // Saves on patients of their own for each writer, then corrections of an older entry.
    void MeasureWrites(std::vector<TFigure>& figures) {
        const TToday today = Today();
        // Each writer handles 20 patients: the single writer takes numbers 0 to 19 and the 16 take
        // 20 to 339. The clinic therefore needs at least 340 ordinary patients, or the saves reach
        // the large histories behind them.
        for (const int writers : {1, 16}) {
            // Guards the two lists and FFirstRefusal, which the writer threads share; refused is
            // atomic and is counted without it.
            std::mutex mutex;
            std::vector<double> saves;
            std::vector<double> corrections;
            std::atomic<int> refused{0};
            std::vector<std::unique_ptr<TWireClient>> sessions;
            for (int w = 0; w < writers; ++w)
                sessions.push_back(Session(FPort));
            std::vector<std::thread> threads;
            for (int w = 0; w < writers; ++w) {
                // w is captured by value because the loop changes it while threads start; the
                // references stay valid because the threads are joined inside this block.
                threads.emplace_back([&, w] {
                    TWireClient& client = *sessions[static_cast<std::size_t>(w)];
                    for (int j = 0; j < 20; ++j) {
                        // The atomic increment gives each number out once, so no two writers
                        // compete for a patient's lock.
                        const std::int64_t patient = FClinic.FirstPatient + FNextPatient++;
                        // A patient that cannot be locked adds one refusal and no timings. After a
                        // lock, a refused save and a refused correction count separately, and
                        // their times still enter the lists.
                        if (!Lock(client, patient)) {
                            ++refused;
                            continue;
                        }
                        auto start = TSteadyClock::now();
                        TWireReply reply = client.Call("KDTV1 COMPTEST", {VisitSave(patient, today)});
                        const double save = MillisecondsSince(start);
                        if (!reply.Received || reply.IsError) {
                            ++refused;
                            std::lock_guard guard(mutex);
                            if (FFirstRefusal.empty())
                                FFirstRefusal = reply.Text;
                        }
                        // Finds an entry to correct, outside both timed spans. The first line with
                        // both marks is taken and its second ^ piece is the entry: "1|x^123^y"
                        // gives "123". With no such line entry stays empty and the correction is
                        // sent all the same.
                        const auto flowsheet = client.Call("KDTV1 FLOWTT", {std::to_string(patient)}).Lines();
                        std::string entry;
                        for (const std::string& line : flowsheet)
                            if (line.find('|') != std::string::npos && line.find('^') != std::string::npos) {
                                entry = line.substr(line.find('^') + 1);
                                entry = entry.substr(0, entry.find('^'));
                                break;
                            }
                        start = TSteadyClock::now();
                        reply = client.Call("KDTV1 LOG",
                                            {Numbered({std::to_string(patient), entry, today.Client, "2.6",
                                                       "Letter sent", "35", "10", "1", "Corrected."}),
                                             LiteralArg("0")});
                        const double correction = MillisecondsSince(start);
                        if (!reply.Received || reply.IsError) {
                            ++refused;
                            std::lock_guard guard(mutex);
                            if (FFirstRefusal.empty())
                                FFirstRefusal = reply.Text;
                        }
                        client.Call("KDTV1 UNLOCK", {std::to_string(patient)});
                        std::lock_guard guard(mutex);
                        saves.push_back(save);
                        corrections.push_back(correction);
                    }
                });
            }
            for (std::thread& thread : threads)
                thread.join();
            const std::string who = writers == 1 ? "1 writer" : "16 writers";
            figures.push_back({"save p50, " + who, Percentile(saves, 0.5), 0});
            // With 20 samples from one writer p99 is the slowest (index 19); with 320 from 16
            // writers it is index 316, the fourth slowest.
            figures.push_back({"save p99, " + who, Percentile(saves, 0.99), writers == 16 ? 50.0 : 0.0});
            figures.push_back({"correction p50, " + who, Percentile(corrections, 0.5), 0});
            figures.push_back({"correction p99, " + who, Percentile(corrections, 0.99), 0});
            figures.push_back({"refused writes, " + who, static_cast<double>(refused.load()), -1});
        }
    }

    double ProbeDuringReports() {
        std::atomic<bool> stop{false};
        std::atomic<int> running{0};
        std::vector<std::thread> reporters;
        const auto reports = Reports();
        for (int i = 0; i < 15; ++i) {
            reporters.emplace_back([&, i] {
                auto client = Session(FPort);
                ++running;
                // Starting at i spreads the threads over the four reports: threads 0, 4, 8 and 12
                // begin with the first, 1, 5, 9 and 13 with the second. stop is looked at only
                // between reports, so the joins below wait for the reports still running.
                for (int k = i; !stop; ++k) {
                    const auto& [name, args] = reports[static_cast<std::size_t>(k) % reports.size()];
                    CallLiterals(*client, name, args);
                }
            });
        }
        while (running < 15)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the reports are under way
        auto probe = Session(FPort);
        std::vector<double> times;
        // 60 calls with 20 ms pauses keep the probe going for at least 1.2 s; p99 is then index
        // 58, the second slowest.
        for (int i = 0; i < 60; ++i) {
            const auto start = TSteadyClock::now();
            probe->Call("KDTV PATIENT", {std::to_string(FClinic.Patient42)});
            times.push_back(MillisecondsSince(start));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        stop = true;
        for (std::thread& thread : reporters)
            thread.join();
        return Percentile(times, 0.99);
    }

    const TClinicDatabase& FClinic;
    unsigned short FPort;
    pid_t FServer;
    std::atomic<std::int64_t> FNextPatient{0};

public:
    // Text of the first refused save or correction whose reply had any; a refused lock is not
    // recorded here. Read it after Measure has returned, when the writer threads are gone.
    std::string FFirstRefusal;
};

// Looks beside the bench's own executable. When argv[0] has no folder part the result is a bare
// name, which execl takes from the current folder and not from PATH.
std::string DefaultServer(const char* argv0) {
    const auto here = std::filesystem::path(argv0).parent_path();
    return (here / "tavrel-server").string();
}

} // namespace

int main(int argc, char** argv) {
    std::string server = DefaultServer(argv[0]);
    std::string data = "build/bench-data";
    std::vector<std::int64_t> sizes = {5000, 50000};
    bool writesOnly = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--server")
            server = argv[i + 1];
        else if (flag == "--data")
            data = argv[i + 1];
        else if (flag == "--only" && std::string(argv[i + 1]) == "writes")
            writesOnly = true;
        else if (flag == "--sizes") {
            sizes.clear();
            std::string list = argv[i + 1];
            for (std::size_t at = 0; at < list.size();) {
                const auto comma = list.find(',', at);
                sizes.push_back(std::stoll(list.substr(at, comma - at)));
                at = comma == std::string::npos ? list.size() : comma + 1;
            }
        } else {
            std::fprintf(stderr,
                         "usage: %s [--server PATH] [--sizes 5000,50000] [--data DIR] [--only writes]\n",
                         argv[0]);
            return 2;
        }
    }

    std::map<std::string, double> smaller;
    std::vector<std::string> missed;
    for (std::size_t s = 0; s < sizes.size(); ++s) {
        const TClinicDatabase clinic = EnsureClinicDatabase(data, sizes[s]);
        const std::string copy = CopyForRun(clinic, data);
        std::vector<TFigure> figures;
        std::string refusal;
        {
            TServerProcess process(server, copy);
            TScaleRun run(clinic, process.Port, process.Pid);
            figures = run.Measure(writesOnly);
            refusal = run.FFirstRefusal;
        }
        const bool largest = s + 1 == sizes.size();
        std::printf("\n%lld patients (server %s)\n", static_cast<long long>(sizes[s]), server.c_str());
        std::printf("  %-36s %10s %8s %10s %12s\n", "", "ms", "target", "/target", "/smaller");
        for (const TFigure& f : figures) {
            const bool count = f.Target < 0;
            std::string target =
                f.Target > 0 ? std::to_string(static_cast<int>(f.Target)) : (count ? "0" : "-");
            std::string ratio = f.Target > 0 ? std::to_string(f.Value / f.Target).substr(0, 5) : "-";
            std::string growth = "-";
            if (auto it = smaller.find(f.Name); it != smaller.end() && it->second > 0 && !count)
                growth = std::to_string(f.Value / it->second).substr(0, 5);
            std::printf("  %-36s %10.1f %8s %10s %12s\n", f.Name.c_str(), f.Value, target.c_str(),
                        ratio.c_str(), growth.c_str());
            const bool miss = (f.Target > 0 && f.Value >= f.Target) || (count && f.Value > 0);
            if (largest && miss)
                missed.push_back(f.Name + " at " + std::to_string(sizes[s]) + " patients");
            smaller[f.Name] = f.Value;
        }
        if (!refusal.empty())
            std::printf("  first refusal: %s\n", refusal.c_str());
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(copy + suffix);
    }
    for (const std::string& name : missed)
        std::printf("MISSED: %s\n", name.c_str());
    std::printf(missed.empty() ? "every target met\n" : "%zu targets missed\n", missed.size());
    return missed.empty() ? 0 : 1;
}
