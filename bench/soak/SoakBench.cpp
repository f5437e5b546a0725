// tavrel-bench-soak: many sessions for a long stretch, each running the client's read sequence and
// a visit save on a patient of its own, against the server in a child process. Prints the errors
// (there must be none), the 99th percentile of the call times in the first and the last tenth of
// the run, the server's resident memory when the load began and when it ended, and the largest size
// of the write-ahead log during the run; exits 1 on any error, when the memory grew beyond the
// bound or when the log grew beyond its own, 2 when the run could not be set up.
//
//     tavrel-bench-soak [--sessions N] [--seconds N] [--max-growth-mib N] [--max-log-mib N]
#include "bench/server_writes/BenchClinic.h"
#include "bench/server_writes/RawClient.h"

#include "server/Server.h"
#include "server/store/Database.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Session s works on patient kFirstPatient + s and user kFirstUser + s, so with 256 sessions the
// offsets run from 0 to 255 and no two sessions save to the same patient.
constexpr std::int64_t kFirstPatient = kBenchFirstPatient;
constexpr std::int64_t kFirstUser = kBenchFirstUser;
// Goes both to BuildBenchClinic and to the access and verify code helpers, so the codes the
// sessions sign on with derive from the same tag as the clinic they sign on to.
const std::string kTag = "SOAK";

using TSteady = std::chrono::steady_clock;

// The first match wins. The loop stops one short of the end because a name needs a value after it:
// "--sessions" as the last argument yields the fallback. A value that is not a number becomes 0
// through atoi, not the fallback.
int Option(int argc, char** argv, const char* name, int fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return std::atoi(argv[i + 1]);
    return fallback;
}

std::string AccessOf(int session) {
    return BenchAccessCode(kTag, session);
}
std::string VerifyOf(int session) {
    return BenchVerifyCode(kTag, session);
}

// The server in a child process, so its resident memory is its own; returns its id and port.
std::pair<pid_t, unsigned short> StartServer(const std::string& path, int sessions) {
    // Carries the port number from child to parent; its arrival also tells the parent that Start
    // has returned.
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        TServerSettings settings;
        settings.DatabasePath = path;
        settings.ListenAddress = "127.0.0.1";
        // Port 0 lets the system pick a free port, which is why the real one is read back after
        // Start and sent through the pipe.
        settings.Port = 0;
        settings.Log = false;
        settings.HashOpsLimit = 1;
        settings.HashMemLimit = 8192;
        // Each session replays visits as fast as the server answers, far beyond a clinician's
        // rate: the per-session write bound would refuse it.
        settings.SessionWritesPerMinute = 0;
        // The sessions connect from the one loopback address, so the per-address limit has to
        // cover them as fully as the total does: 256 sessions give 272 for both.
        settings.MaxConnectionsPerAddress = static_cast<std::size_t>(sessions) + 16;
        settings.MaxConnections = static_cast<std::size_t>(sessions) + 16;
        settings.ConnectionsKeptForSignedOn = 16; // every session may be signing on at once
        TServer server(settings);
        server.Start();
        const unsigned short port = server.Port();
        if (write(fds[1], &port, sizeof port) != static_cast<ssize_t>(sizeof port))
            _exit(3);
        close(fds[1]);
        // The server object lives in this scope, so the child must never leave it. pause returns
        // after a handled signal, hence the loop; the child ends when main kills it.
        for (;;)
            pause();
    }
    // The parent must drop its own write end first. Otherwise the read below would wait forever if
    // the child died before sending its port, instead of returning 0 bytes and raising the error.
    close(fds[1]);
    unsigned short port = 0;
    if (read(fds[0], &port, sizeof port) != static_cast<ssize_t>(sizeof port))
        throw std::runtime_error("the server did not start");
    close(fds[0]);
    return {child, port};
}

// Resident memory of a process in MiB, from /proc.
double ResidentMiB(pid_t pid) {
    // The first two fields of statm are total and resident size, counted in pages: 25600 resident
    // pages of 4096 bytes make 100 MiB. If the process is gone, the result is 0.
    std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
    long long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// A file that does not exist counts as 0 MiB, so the log can be sampled before it has been
// created.
double FileMiB(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? static_cast<double>(info.st_size) / (1024.0 * 1024.0) : 0.0;
}

// Builds the save argument as nine entries under the subscripts "0" to "8". Only three vary: the
// patient in "0", the user as the tenth ^ piece of "1", and the sequence number in the text of
// "6".
std::vector<TWireEntry> SaveList(std::int64_t patient, std::int64_t user, int seq) {
    const std::vector<std::string> values = {
        std::to_string(patient),
        "12/20/2026^^2.4^KWMC^5^35^5|5|5|5|5|5|5^phone^3261220.1^" + std::to_string(user) +
            "^A Fib^2.0-3.0^0",
        "SAVE",
        "^1^^",
        "10|12/20/2026^Minor Bleed^",
        "1",
        "soak save " + std::to_string(seq),
        "1",
        "Take 5 mg every day.",
    };
    std::vector<TWireEntry> entries;
    for (std::size_t i = 0; i < values.size(); ++i)
        entries.push_back({std::to_string(i), values[i]});
    return entries;
}

struct TSample {
    double At;   // seconds since the load began
    double Took; // seconds
};

// Shared by main and the session threads. Each session raises Ready once its sign-on is settled,
// main then sets Go, and the sessions start calling. Mutex guards the two vectors; the counters
// are atomic and need no lock.
struct TShared {
    std::atomic<int> Errors{0};
    std::atomic<int> Sequences{0};
    std::atomic<int> Ready{0};
    std::atomic<bool> Go{false};
    std::mutex Mutex;
    std::vector<TSample> Samples;
    std::vector<std::string> FirstErrors;

    // Counts each error but keeps only the first ten texts, so a run that fails throughout still
    // gives a short report.
    void Error(const std::string& what) {
        ++Errors;
        std::lock_guard lock(Mutex);
        if (FirstErrors.size() < 10)
            FirstErrors.push_back(what);
    }
};

void RunSession(unsigned short port, int session, double seconds, TShared& shared,
                TSteady::time_point& start) {
    // Collected per thread and merged once at the end, so that recording a time does not make
    // sessions wait for each other during the load.
    std::vector<TSample> samples;
    try {
        TRawClient client("127.0.0.1", port);
        if (!client.SignOn(AccessOf(session), VerifyOf(session))) {
            shared.Error("session " + std::to_string(session) + ": sign-on refused");
            // A refused session must still report ready, or main would wait for it without end.
            ++shared.Ready;
            return;
        }
        ++shared.Ready;
        // start is a plain variable that main writes just before it sets Go, so nothing here may
        // read it until this loop has ended.
        while (!shared.Go)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const std::string patient = std::to_string(kFirstPatient + session);
        const std::int64_t user = kFirstUser + session;
        // Times the exchange alone. An error reply is counted and the sequence goes on; an
        // exception from the client leaves no sample for that call and ends the session.
        auto call = [&](const std::string& procedure, std::vector<TWireArgument> args) {
            const auto began = TSteady::now();
            const TRawReply reply = client.Call(procedure, std::move(args));
            const auto ended = TSteady::now();
            samples.push_back({std::chrono::duration<double>(began - start).count(),
                               std::chrono::duration<double>(ended - began).count()});
            if (reply.IsError)
                shared.Error("session " + std::to_string(session) + ": " + procedure + ": " + reply.Text);
            return reply;
        };
        auto lit = [](std::string v) { return TRawClient::Literal(std::move(v)); };
        // The time is checked only between sequences, so a session finishes the one it is in and
        // may run slightly past the limit.
        for (int seq = 0; std::chrono::duration<double>(TSteady::now() - start).count() < seconds; ++seq) {
            call("KDWU PARAM", {lit("KDTV GUI VERSION")});
            call("KDTV PATIENT", {lit(patient)});
            call("KDTV1 PTCHECK", {lit(patient)});
            call("KDTV PROVIDER", {});
            call("KDTVSET GETCLINS", {});
            call("KDTV HCT", {lit(patient)});
            call("KDTV INR", {lit(patient)});
            call("KDTV1 ACDATA", {lit(patient), lit("")});
            call("KDTV1 LOCK", {lit(patient + "^" + std::to_string(user))});
            call("KDTV1 FLOWTT", {lit(patient)});
            call("KDTV1 PCGOAL", {lit(patient), lit("1")});
            call("KDTV2 SHOWRATE", {lit(patient)});
            call("KDTV1 COMPTEST", {TRawClient::List(SaveList(kFirstPatient + session, user, seq))});
            call("KDTV1 UNLOCK", {lit(patient)});
            ++shared.Sequences;
        }
    } catch (const std::exception& e) {
        shared.Error("session " + std::to_string(session) + ": " + e.what());
        // Needed when the connection or sign-on throws before Ready was raised. After a later
        // failure the count rises a second time, which no longer matters because main has stopped
        // waiting on it.
        ++shared.Ready;
    }
    // Also reached after an exception, so the calls timed before the failure stay in the figures.
    std::lock_guard lock(shared.Mutex);
    shared.Samples.insert(shared.Samples.end(), samples.begin(), samples.end());
}

// Takes a copy because it sorts. The index uses integer division: 200 times give index 198, the
// second largest, while 50 give index 49, the largest.
double P99(std::vector<double> times) {
    if (times.empty())
        return 0;
    std::sort(times.begin(), times.end());
    return times[std::min(times.size() - 1, times.size() * 99 / 100)];
}

} // namespace

int main(int argc, char** argv) {
    const int sessions = Option(argc, argv, "--sessions", 256);
    const int seconds = Option(argc, argv, "--seconds", 60);
    const int maxGrowthMiB = Option(argc, argv, "--max-growth-mib", 64);
    const int maxLogMiB = Option(argc, argv, "--max-log-mib", 64);
    // mkdtemp replaces the six X characters in place, so the string must be writable and holds the
    // real folder name afterwards.
    std::string directory = (std::filesystem::temp_directory_path() / "tavrel-soak-XXXXXX").string();
    if (!mkdtemp(directory.data())) {
        std::fprintf(stderr, "cannot create a temporary directory\n");
        return 2;
    }
    const std::string path = directory + "/soak.db";
    pid_t server = -1;
    // Stays 2 until the load has been judged, so any exception on the way counts as a failed
    // setup.
    int status = 2;
    try {
        BuildBenchClinic(path, sessions, kTag);
        unsigned short port = 0;
        std::tie(server, port) = StartServer(path, sessions);
        const double rssIdle = ResidentMiB(server);

        TShared shared;
        TSteady::time_point start = TSteady::now();
        std::vector<std::thread> threads;
        // std::thread copies its arguments; std::ref makes the sessions see the same shared state
        // and the later value of start.
        for (int s = 0; s < sessions; ++s)
            threads.emplace_back(RunSession, port, s, static_cast<double>(seconds), std::ref(shared),
                                 std::ref(start));
        while (shared.Ready < sessions)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The clock is reset once the sign-ons are done, which keeps them out of the measured
        // time. It must be set before Go, since Go releases the sessions to read it.
        start = TSteady::now();
        shared.Go = true;
        // The log's size, sampled every few milliseconds for as long as the load runs.
        std::atomic<bool> loadDone{false};
        // Written only by the sampler thread and read by main only after that thread is joined.
        double largestLog = 0;
        std::thread logSampler([&] {
            while (!loadDone) {
                largestLog = std::max(largestLog, FileMiB(path + "-wal"));
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        // The resident memory once the load has settled, the first tenth of the run.
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds / 10.0));
        const double rssStart = ResidentMiB(server);
        for (auto& t : threads)
            t.join();
        // Set only after the sessions have ended, so the sampler covers the log through the last
        // save.
        loadDone = true;
        logSampler.join();
        const double rssEnd = ResidentMiB(server);

        // A call is placed by when it began. In a 60 s run, calls begun before 6 s go to first and
        // those from 54 s on to last, including any past 60 s; the rest count only in all.
        std::vector<double> first, last, all;
        for (const TSample& s : shared.Samples) {
            all.push_back(s.Took);
            if (s.At < seconds / 10.0)
                first.push_back(s.Took);
            else if (s.At >= seconds * 0.9)
                last.push_back(s.Took);
        }
        const double p99First = P99(first) * 1000, p99Last = P99(last) * 1000;
        // Measured from the settled load rather than from idle, so memory taken up in the first
        // tenth is not counted as growth.
        const double growth = rssEnd - rssStart;
        std::printf("sessions %d, %d s: %d read-and-save sequences, %zu calls (%.0f calls/s)\n", sessions,
                    seconds, shared.Sequences.load(), all.size(), static_cast<double>(all.size()) / seconds);
        std::printf("errors: %d\n", shared.Errors.load());
        for (const std::string& e : shared.FirstErrors)
            std::printf("  %s\n", e.c_str());
        std::printf("p99 call time: %.2f ms overall, %.2f ms in the first tenth, %.2f ms in the last tenth "
                    "(ratio last/first %.2f)\n",
                    P99(all) * 1000, p99First, p99Last, p99First > 0 ? p99Last / p99First : 0.0);
        std::printf("server resident memory: %.1f MiB idle, %.1f MiB at the start of the load, %.1f MiB at "
                    "the end (growth %.1f MiB, ratio end/start %.2f, bound %d MiB)\n",
                    rssIdle, rssStart, rssEnd, growth, rssStart > 0 ? rssEnd / rssStart : 0.0, maxGrowthMiB);
        std::printf(
            "write-ahead log: largest %.1f MiB during the load (bound %d MiB, ratio %.2f), %.1f MiB at "
            "the end\n",
            largestLog, maxLogMiB, largestLog / maxLogMiB, FileMiB(path + "-wal"));
        // The call times are reported but not judged. A run without a single call fails, as its
        // zero errors would prove nothing.
        const bool ok =
            shared.Errors == 0 && growth <= maxGrowthMiB && largestLog <= maxLogMiB && !all.empty();
        std::printf("%s\n", ok ? "PASS" : "FAIL");
        status = ok ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        status = 2;
    }
    if (server > 0) {
        // The server is killed and reaped before the folder is removed, so it cannot write there
        // during the removal.
        kill(server, SIGKILL);
        waitpid(server, nullptr, 0);
    }
    // With an error code, a failed removal does not throw and the exit status still reflects the
    // run.
    std::error_code ec;
    std::filesystem::remove_all(directory, ec);
    return status;
}
