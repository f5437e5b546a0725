// tavrel-bench-server [--server PATH] [--seconds N] [--threads N] [--client-threads N]
//
// Starts the real tavrel-server (its own process, a fresh demo database), and for 1, 16 and 256
// concurrent sessions replays the client's start-up read sequence for patient 100 over loopback
// for a few seconds each. The same request stream goes to an in-process echo server with the same
// framing. Prints calls/s, p50 and p99 latency per run, and the server's peak resident memory.
#include "AsyncLoad.h"
#include "EchoServer.h"
#include "bench/BenchTargets.h"
#include "server/StartupSequence.h"
#include "server/WireClient.h"

#include "broker/wire/Request.h"
#include "broker/wire/Scramble.h"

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
#include <mutex>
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
    std::size_t Calls = 0;
    std::size_t Errors = 0;
    double Seconds = 0;
    double P50 = 0;
    double P99 = 0;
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

std::string Piece(const std::string& line, int n) {
    std::size_t start = 0;
    for (int i = 1; i < n; ++i) {
        start = line.find('^', start);
        if (start == std::string::npos)
            return {};
        ++start;
    }
    return line.substr(start, line.find('^', start) - start);
}

// Starts the server executable and reads its "listening on HOST:PORT" line.
TChild StartServer(const std::string& exe, const std::string& db, int threads) {
    int out[2];
    if (pipe(out) != 0)
        throw std::runtime_error("pipe failed");
    const std::string threadText = std::to_string(threads);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        if (threads > 0)
            execl(exe.c_str(), exe.c_str(), "--db", db.c_str(), "--demo", "--listen", "127.0.0.1", "--port",
                  "0", "--threads", threadText.c_str(), static_cast<char*>(nullptr));
        else
            execl(exe.c_str(), exe.c_str(), "--db", db.c_str(), "--demo", "--listen", "127.0.0.1", "--port",
                  "0", static_cast<char*>(nullptr));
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

long PeakResidentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

// The calls of one start-up, with the arguments the client would send for patient 100.
std::vector<TCall> StartupCalls(unsigned short port) {
    TWireClient client;
    client.Connect(port);
    client.SignOnProvider();
    const auto steps = RunStartupSequence(client, "100");
    const std::string header = steps.at(1).Reply.Lines().at(0);
    const std::string clinic = Piece(header, 8), visit = Piece(header, 10);
    // The outside INRs of the flowsheet, as the client lists them for "KDTV1 OUTINR".
    std::string recent = "^";
    for (const auto& step : steps) {
        if (step.Procedure != "KDTV1 FLOWTT")
            continue;
        for (const std::string& line : step.Reply.Lines()) {
            const std::string counts = Piece(line, 1), location = Piece(line, 4);
            const auto bar = counts.find('|');
            if (bar != std::string::npos && !Piece(line, 3).empty() && location.rfind("KWMC", 0) != 0 &&
                location.rfind("PKWMC", 0) != 0)
                recent += "^" + Piece(line, 3) + "^" + counts.substr(bar + 1);
        }
    }
    auto lit = [](std::string v) { return LiteralArg(std::move(v)); };
    std::vector<TCall> calls = {
        {"KDWU PARAM", {lit("KDTV GUI VERSION")}},
        {"KDTV PATIENT", {lit("100")}},
        {"KDTV1 PTCHECK", {lit("100")}},
        {"KDWU HASKEY", {lit("JVPROGMODE")}},
        {"KDTV PROVIDER", {}},
        {"KDTVSET GETCLINS", {}},
        {"KDTVSET GET", {lit(clinic), lit(visit)}},
        {"KDTVSET INDICS", {lit(visit)}},
        {"KDTV HCT", {lit("100")}},
        {"KDTV INR", {lit("100")}},
        {"KDTV3 PTADR", {lit("100")}},
        {"KDTV3 PTFONE", {lit("100")}},
        {"KDTV1 ACDATA", {lit("100"), lit(visit)}},
        {"KDTV1 LOCK", {lit("100^10")}},
        {"KDTV1 FLOWTT", {lit("100")}},
        {"KDTV1 OUTINR", {lit(recent)}},
        {"KDTV1 PCGOAL", {lit("100"), lit("1")}},
        {"KDTV2 SHOWRATE", {lit("100")}},
        {"KDTV1 UNLOCK", {lit("100")}},
    };
    client.Goodbye();
    return calls;
}

TResult Run(unsigned short port, int sessions, double seconds, const std::vector<TCall>& calls,
            int clientThreads) {
    // Sign-on requests go first (not timed); then the start-up calls at the count width the
    // client uses once its context exists.
    std::vector<std::string> setup = {BuildConnectRequest(3, "127.0.0.1", "bench")};
    std::vector<TWireArgument> codes{LiteralArg(ScrambleText("PROV1234;PROV1234!!"))};
    setup.push_back(BuildPar(3, "0", "JVS AV CODE", codes));
    std::vector<TWireArgument> context{LiteralArg(ScrambleText("KDTV ANTICOAGULATION CONTEXT"))};
    setup.push_back(BuildPar(3, "0", "QKB CREATE CONTEXT", context));
    std::vector<std::string> timed;
    for (TCall call : calls)
        timed.push_back(BuildPar(4, "0", call.Procedure, call.Args));

    TLoadResult load = RunAsyncLoad(port, sessions, seconds, setup, timed, clientThreads);
    TResult result;
    result.Seconds = load.Seconds;
    std::sort(load.LatenciesMs.begin(), load.LatenciesMs.end());
    result.Calls = load.LatenciesMs.size();
    result.Errors = load.Errors;
    if (!load.LatenciesMs.empty()) {
        result.P50 = load.LatenciesMs[load.LatenciesMs.size() / 2];
        result.P99 =
            load.LatenciesMs[std::min(load.LatenciesMs.size() - 1, load.LatenciesMs.size() * 99 / 100)];
    }
    return result;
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
    std::printf("%8d  %-6s  %9zu  %10.0f  %8.3f  %8.3f  %6zu\n", sessions, target, r.Calls,
                r.Calls / r.Seconds, r.P50, r.P99, r.Errors);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    std::string exe = (std::filesystem::canonical("/proc/self/exe").parent_path() / "tavrel-server").string();
    double seconds = 3;
    int threads = 0; // 0: the server's own choice (one per core)
    int clientThreads = 4;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--server") == 0)
            exe = argv[i + 1];
        else if (std::strcmp(argv[i], "--seconds") == 0)
            seconds = std::atof(argv[i + 1]);
        else if (std::strcmp(argv[i], "--threads") == 0)
            threads = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--client-threads") == 0)
            clientThreads = std::atoi(argv[i + 1]);
    }
    signal(SIGPIPE, SIG_IGN);
    std::string dir = (std::filesystem::temp_directory_path() / "tavrel-bench-XXXXXX").string();
    if (!mkdtemp(dir.data()))
        return 1;
    TBenchTargets targets;
    try {
        const TChild child = StartServer(exe, dir + "/bench.db", threads);
        TChildGuard guard{child.Pid};
        const int echoThreads =
            threads > 0 ? threads : std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 2, 16);
        TEchoServer echo(echoThreads);
        const std::vector<TCall> calls = StartupCalls(child.Port);
        std::printf(
            "start-up read sequence: %zu calls per replay; server and echo threads: %d; load threads: %d; "
            "%.1f s per run\n",
            calls.size(), echoThreads, clientThreads, seconds);
        std::printf("%8s  %-6s  %9s  %10s  %8s  %8s  %6s\n", "sessions", "target", "calls", "calls/s",
                    "p50 ms", "p99 ms", "errors");
        PrintPerProcedure(child.Port, calls, 50);
        double ratio16 = 0, p99at256 = 0;
        for (int sessions : {1, 16, 256}) {
            const TResult server = Run(child.Port, sessions, seconds, calls, clientThreads);
            const TResult baseline = Run(echo.Port(), sessions, seconds, calls, clientThreads);
            Print(sessions, "server", server);
            Print(sessions, "echo", baseline);
            if (sessions == 16)
                ratio16 = (server.Calls / server.Seconds) / (baseline.Calls / baseline.Seconds);
            if (sessions == 256)
                p99at256 = server.P99;
        }
        const long peakKb = PeakResidentKb(child.Pid);
        targets.AtLeast("server/echo calls/s at 16 sessions", ratio16, 0.5);
        targets.AtMost("server p99 at 256 sessions (ms)", p99at256, 20.0);
        targets.AtMost("server peak resident memory (MB)", peakKb / 1024.0, 150.0);
        const int status = guard.Stop();
        std::printf("server exit status after SIGTERM: %d\n", status);
        targets.Holds("server ended cleanly on SIGTERM", status == 0);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tavrel-bench-server: %s\n", e.what());
        std::filesystem::remove_all(dir);
        return 1;
    }
    std::filesystem::remove_all(dir);
    return targets.ExitCode();
}
