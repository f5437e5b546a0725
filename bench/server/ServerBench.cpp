// tavrel-bench-server [--server PATH] [--seconds N] [--threads N] [--client-threads N]
//                     [--sizes 5000,50000] [--sessions 1,16,256] [--data DIR]
//
// Starts the real tavrel-server (its own process) on a copy of a generated clinic of 5,000 and of
// 50,000 patients (bench/scale/ClinicDatabase, kept under DIR), and for 1, 16 and 256 concurrent
// sessions replays the client's start-up read sequence over loopback, each session for a patient
// of its own (as a clinic's users do: no session waits for another's record). The same request
// streams go to an in-process echo server with the same framing, at the thread count where the
// echo is fastest (measured first), and server and echo take turns in short blocks, so a change of
// load on the machine falls on both. Prints calls/s, p50 and p99 latency per run and the server's
// peak resident memory. Targets: server calls/s at least half the echo's at 16 sessions, p99
// under 20 ms at 256 sessions, peak memory under 150 MB; a missed target is named and the bench
// exits 1.
#include "../scale/ClinicDatabase.h"
#include "AsyncLoad.h"
#include "EchoServer.h"
#include "bench/BenchTargets.h"
#include "server/ReplyText.h"
#include "server/StartupSequence.h"
#include "server/WireClient.h"

#include "broker/wire/Request.h"
#include "broker/wire/Scramble.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using TSteadyClock = std::chrono::steady_clock;

struct TCall {
    std::string Procedure;
    std::vector<TWireArgument> Args;
};

struct TResult {
    std::vector<double> Latencies;
    std::size_t Calls = 0;
    std::size_t Errors = 0;
    double Seconds = 0;
    double P50 = 0;
    double P99 = 0;
    double CpuSeconds = -1; // the server process's, while the load ran (-1: not measured)
};

struct TChild {
    pid_t Pid = -1;
    unsigned short Port = 0;
};

// Stops the server process however the bench ends; returns its exit status.
struct TChildGuard {
    pid_t Pid = -1;
    int Stop() {
        if (Pid <= 0)
            return -1;
        kill(Pid, SIGTERM);
        int status = 0;
        waitpid(Pid, &status, 0);
        Pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ~TChildGuard() { Stop(); }
};

// Starts the server executable on the database and reads its "listening on HOST:PORT" line.
TChild StartServer(const std::string& exe, const std::string& db, int threads, const char* extra = nullptr) {
    int out[2];
    if (pipe(out) != 0)
        throw std::runtime_error("pipe failed");
    const std::string threadText = std::to_string(threads);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        // The log of every session would bury the figures.
        if (const int null = open("/dev/null", O_WRONLY); null >= 0)
            dup2(null, STDERR_FILENO);
        std::vector<const char*> args = {exe.c_str(), "--db",   db.c_str(), "--listen",
                                         "127.0.0.1", "--port", "0"};
        if (threads > 0) {
            args.push_back("--threads");
            args.push_back(threadText.c_str());
        }
        if (extra)
            args.push_back(extra);
        args.push_back(nullptr);
        execv(exe.c_str(), const_cast<char* const*>(args.data()));
        std::perror("exec tavrel-server");
        _exit(127);
    }
    close(out[1]);
    std::string line;
    char c = 0;
    while (read(out[0], &c, 1) == 1 && c != '\n')
        line += c;
    close(out[0]);
    const auto colon = line.rfind(':');
    if (line.rfind("listening on ", 0) != 0 || colon == std::string::npos)
        throw std::runtime_error("the server did not start: " + line);
    return TChild{pid, static_cast<unsigned short>(std::stoi(line.substr(colon + 1)))};
}

// User and system time of a process so far, from /proc (in clock ticks of 10 ms or so).
double CpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2)); // the name may hold spaces
    std::string field;
    long ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i >= 14)
            ticks += std::stol(field); // utime, stime
    return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long PeakResidentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

// The calls of one start-up, with the arguments the client would send for the patient; the
// clinic and visit pieces come from one start-up of the template patient (every generated patient
// follows the same clinic), the outside INRs of the flowsheet from that start-up too.
struct TTemplate {
    std::string Clinic;
    std::string Visit;
    std::string Recent = "^";
};

TTemplate ReadTemplate(unsigned short port, std::int64_t patient) {
    TWireClient client;
    client.Connect(port);
    client.SignOnProvider();
    const auto steps = RunStartupSequence(client, std::to_string(patient));
    const std::string header = steps.at(1).Reply.Lines().at(0);
    TTemplate t{PieceOf(header, 8), PieceOf(header, 10)};
    for (const auto& step : steps) {
        if (step.Procedure != "KDTV1 FLOWTT")
            continue;
        for (const std::string& line : step.Reply.Lines()) {
            const std::string counts = PieceOf(line, 1), location = PieceOf(line, 4);
            const auto bar = counts.find('|');
            if (bar != std::string::npos && !PieceOf(line, 3).empty() && location.rfind("KWMC", 0) != 0 &&
                location.rfind("PKWMC", 0) != 0)
                t.Recent += "^" + PieceOf(line, 3) + "^" + counts.substr(bar + 1);
        }
    }
    client.Goodbye();
    return t;
}

std::vector<TCall> StartupCalls(const TTemplate& t, std::int64_t patientNumber) {
    const std::string patient = std::to_string(patientNumber);
    auto lit = [](std::string v) { return LiteralArg(std::move(v)); };
    return {
        {"KDWU PARAM", {lit("KDTV GUI VERSION")}},
        {"KDTV PATIENT", {lit(patient)}},
        {"KDTV1 PTCHECK", {lit(patient)}},
        {"KDWU HASKEY", {lit("JVPROGMODE")}},
        {"KDTV PROVIDER", {}},
        {"KDTVSET GETCLINS", {}},
        {"KDTVSET GET", {lit(t.Clinic), lit(t.Visit)}},
        {"KDTVSET INDICS", {lit(t.Visit)}},
        {"KDTV HCT", {lit(patient)}},
        {"KDTV INR", {lit(patient)}},
        {"KDTV3 PTADR", {lit(patient)}},
        {"KDTV3 PTFONE", {lit(patient)}},
        {"KDTV1 ACDATA", {lit(patient), lit(t.Visit)}},
        {"KDTV1 LOCK", {lit(patient + "^10")}},
        {"KDTV1 FLOWTT", {lit(patient)}},
        {"KDTV1 OUTINR", {lit(t.Recent)}},
        {"KDTV1 PCGOAL", {lit(patient), lit("1")}},
        {"KDTV2 SHOWRATE", {lit(patient)}},
        {"KDTV1 UNLOCK", {lit(patient)}},
    };
}

// The requests of each session's replays: session i starts up patient first + i.
std::vector<std::vector<std::string>> SessionStreams(const TTemplate& t, std::int64_t first, int sessions) {
    std::vector<std::vector<std::string>> streams;
    for (int i = 0; i < sessions; ++i) {
        std::vector<std::string> timed;
        for (TCall call : StartupCalls(t, first + i))
            timed.push_back(BuildPar(4, "0", call.Procedure, call.Args));
        streams.push_back(std::move(timed));
    }
    return streams;
}

void Add(TResult& into, TLoadResult load) {
    into.Seconds += load.Seconds;
    into.Errors += load.Errors;
    into.Latencies.insert(into.Latencies.end(), load.LatenciesMs.begin(), load.LatenciesMs.end());
}

void Finish(TResult& r) {
    std::sort(r.Latencies.begin(), r.Latencies.end());
    r.Calls = r.Latencies.size();
    if (!r.Latencies.empty()) {
        r.P50 = r.Latencies[r.Latencies.size() / 2];
        r.P99 = r.Latencies[std::min(r.Latencies.size() - 1, r.Latencies.size() * 99 / 100)];
    }
}

std::vector<std::string> SetupRequests() {
    // Sign-on requests go first (not timed); then the start-up calls at the count width the
    // client uses once its context exists.
    std::vector<std::string> setup = {BuildConnectRequest(3, "127.0.0.1", "bench")};
    std::vector<TWireArgument> codes{LiteralArg(ScrambleText("PROV1234;PROV1234!!"))};
    setup.push_back(BuildPar(3, "0", "JVS AV CODE", codes));
    std::vector<TWireArgument> context{LiteralArg(ScrambleText("KDTV ANTICOAGULATION CONTEXT"))};
    setup.push_back(BuildPar(3, "0", "QKB CREATE CONTEXT", context));
    return setup;
}

// Server and echo in turns: `blocks` blocks of each, seconds / blocks long.
std::pair<TResult, TResult> RunAlternating(const TChild& server, unsigned short echo, int sessions,
                                           double seconds,
                                           const std::vector<std::vector<std::string>>& streams,
                                           int clientThreads, int blocks) {
    const std::vector<std::string> setup = SetupRequests();
    TResult s, e;
    double cpu = 0;
    for (int b = 0; b < blocks; ++b) {
        const double before = CpuSeconds(server.Pid);
        Add(s, RunAsyncLoad(server.Port, sessions, seconds / blocks, setup, streams, clientThreads));
        cpu += CpuSeconds(server.Pid) - before;
        Add(e, RunAsyncLoad(echo, sessions, seconds / blocks, setup, streams, clientThreads));
    }
    s.CpuSeconds = cpu;
    Finish(s);
    Finish(e);
    return {s, e};
}

// The echo's thread count with the most calls/s at 16 sessions.
int BestEchoThreads(const std::vector<std::vector<std::string>>& streams, int clientThreads) {
    int best = 1;
    double bestRate = 0;
    std::printf("echo calls/s at 16 sessions by its thread count:");
    for (int threads : {1, 2, 3, 4, 6, 8, 16}) {
        TEchoServer echo(threads);
        TResult r;
        Add(r, RunAsyncLoad(echo.Port(), 16, 1.0, SetupRequests(), streams, clientThreads));
        Finish(r);
        const double rate = r.Calls / r.Seconds;
        std::printf("  %d: %.0f", threads, rate);
        if (rate > bestRate) {
            bestRate = rate;
            best = threads;
        }
    }
    std::printf("\n");
    return best;
}

// Average time of each procedure of the sequence from one session, to show where the time goes.
void PrintPerProcedure(unsigned short port, const std::vector<TCall>& calls, int rounds) {
    TWireClient client;
    client.Connect(port);
    client.SignOnProvider();
    std::vector<double> total(calls.size(), 0.0);
    for (int r = 0; r < rounds; ++r) {
        for (std::size_t i = 0; i < calls.size(); ++i) {
            const auto t0 = TSteadyClock::now();
            client.Call(calls[i].Procedure, calls[i].Args);
            total[i] += std::chrono::duration<double, std::milli>(TSteadyClock::now() - t0).count();
        }
    }
    std::printf("mean time per procedure, one session, %d rounds:\n", rounds);
    for (std::size_t i = 0; i < calls.size(); ++i)
        std::printf("  %-20s %8.3f ms\n", calls[i].Procedure.c_str(), total[i] / rounds);
}

void Print(int sessions, const char* target, const TResult& r) {
    std::printf("%8d  %-6s  %9zu  %10.0f  %8.3f  %8.3f  %6zu", sessions, target, r.Calls, r.Calls / r.Seconds,
                r.P50, r.P99, r.Errors);
    if (r.CpuSeconds >= 0 && r.Calls > 0)
        std::printf("  %8.1f", r.CpuSeconds * 1e6 / static_cast<double>(r.Calls));
    std::printf("\n");
    std::fflush(stdout);
}

// "5000,50000" as numbers.
std::vector<std::int64_t> NumberList(const std::string& list) {
    std::vector<std::int64_t> numbers;
    for (std::size_t at = 0; at < list.size();) {
        const auto comma = list.find(',', at);
        numbers.push_back(std::stoll(list.substr(at, comma - at)));
        at = comma == std::string::npos ? list.size() : comma + 1;
    }
    return numbers;
}

} // namespace

int main(int argc, char** argv) {
    std::string exe = (std::filesystem::canonical("/proc/self/exe").parent_path() / "tavrel-server").string();
    double seconds = 3;
    int threads = 0; // 0: the server's own choice
    int clientThreads = 4;
    std::string data = "build/bench-data";
    std::vector<std::int64_t> sizes = {5000, 50000};
    std::vector<std::int64_t> sessionCounts = {1, 16, 256};
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--server") == 0)
            exe = argv[i + 1];
        else if (std::strcmp(argv[i], "--seconds") == 0)
            seconds = std::atof(argv[i + 1]);
        else if (std::strcmp(argv[i], "--threads") == 0)
            threads = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--client-threads") == 0)
            clientThreads = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--data") == 0)
            data = argv[i + 1];
        else if (std::strcmp(argv[i], "--sizes") == 0)
            sizes = NumberList(argv[i + 1]);
        else if (std::strcmp(argv[i], "--sessions") == 0)
            sessionCounts = NumberList(argv[i + 1]);
    }
    signal(SIGPIPE, SIG_IGN);
    TBenchTargets targets;
    try {
        int echoThreads = 0;
        for (const std::int64_t size : sizes) {
            const TClinicDatabase clinic = EnsureClinicDatabase(data, size);
            const std::string copy = CopyForRun(clinic, data);
            const TChild child = StartServer(exe, copy, threads);
            TChildGuard guard{child.Pid};
            const TTemplate tmpl = ReadTemplate(child.Port, clinic.FirstPatient);
            const auto streams = SessionStreams(tmpl, clinic.FirstPatient, 256);
            if (echoThreads == 0)
                echoThreads = BestEchoThreads(streams, clientThreads);
            TEchoServer echo(echoThreads);
            std::printf(
                "\n%lld patients: start-up read sequence of %zu calls, each session its own patient; echo "
                "threads: %d; load threads: %d; %.1f s per run in 3 alternating blocks\n",
                static_cast<long long>(size), streams.front().size(), echoThreads, clientThreads, seconds);
            PrintPerProcedure(child.Port, StartupCalls(tmpl, clinic.FirstPatient), 50);
            std::printf("%8s  %-6s  %9s  %10s  %8s  %8s  %6s  %s\n", "sessions", "target", "calls", "calls/s",
                        "p50 ms", "p99 ms", "errors", "server CPU us/call");
            double ratio16 = -1, p99at256 = -1; // -1: not run
            for (const std::int64_t count : sessionCounts) {
                const int sessions = static_cast<int>(count);
                const auto [server, baseline] =
                    RunAlternating(child, echo.Port(), sessions, seconds, streams, clientThreads, 3);
                Print(sessions, "server", server);
                Print(sessions, "echo", baseline);
                if (sessions == 16)
                    ratio16 = (server.Calls / server.Seconds) / (baseline.Calls / baseline.Seconds);
                if (sessions == 256)
                    p99at256 = server.P99;
            }
            const long peakKb = PeakResidentKb(child.Pid);
            const std::string where = ", " + std::to_string(size) + " patients";
            if (ratio16 >= 0)
                targets.AtLeast(("server/echo calls/s at 16 sessions" + where).c_str(), ratio16, 0.5);
            if (p99at256 >= 0)
                targets.AtMost(("server p99 at 256 sessions (ms)" + where).c_str(), p99at256, 20.0);
            targets.AtMost(("server peak resident memory (MB)" + where).c_str(), peakKb / 1024.0, 150.0);

            // What the access audit costs: the same build on a copy of the same clinic with the
            // access audit off, the two in turns, at 1 and 16 sessions.
            {
                const std::string offCopy = copy + "-off";
                for (const char* suffix : {"", "-wal", "-shm", "-access.0", "-access.1"})
                    std::filesystem::remove(offCopy + suffix);
                std::filesystem::copy_file(clinic.Path, offCopy);
                const TChild off = StartServer(exe, offCopy, threads, "--no-access-audit");
                TChildGuard offGuard{off.Pid};
                // The fresh server warms up first (its page cache, its connections), and the runs
                // are cut into more blocks than the echo's: the two servers cost about the same, so
                // the ratio is near 1 and the machine's noise would otherwise decide it.
                RunAsyncLoad(off.Port, 16, 1.0, SetupRequests(), streams, clientThreads);
                std::printf("access audit on (audit) against off (no-aud), in turns:\n");
                for (const int sessions : {1, 16}) {
                    const auto [on, without] =
                        RunAlternating(child, off.Port, sessions, 2 * seconds, streams, clientThreads, 8);
                    Print(sessions, "audit", on);
                    Print(sessions, "no-aud", without);
                    const double ratio = (on.Calls / on.Seconds) / (without.Calls / without.Seconds);
                    std::printf("  audit on / off calls/s at %d sessions: %.3f\n", sessions, ratio);
                    if (sessions == 16)
                        targets.AtLeast(("audit on/off calls/s at 16 sessions" + where).c_str(), ratio, 0.95);
                }
                offGuard.Stop();
                for (const char* suffix : {"", "-wal", "-shm", "-access.0", "-access.1"})
                    std::filesystem::remove(offCopy + suffix);
            }
            const int status = guard.Stop();
            std::printf("server exit status after SIGTERM: %d\n", status);
            targets.Holds(("server ended cleanly on SIGTERM" + where).c_str(), status == 0);
            for (const char* suffix : {"", "-wal", "-shm", "-access.0", "-access.1"})
                std::filesystem::remove(copy + suffix);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tavrel-bench-server: %s\n", e.what());
        return 1;
    }
    return targets.ExitCode();
}
