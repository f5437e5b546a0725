// The kill-and-restart check of the visit saves: the server is killed with SIGKILL in the middle of
// a stream of "KDTV1 COMPTEST" calls from several sessions, restarted on the same database, and the
// database must be sound, hold every save the server had answered, and hold no save in part.
//
// The server runs in a child process, so the kill is a real process death with writes in flight:
// the tavrel-server executable given in the options, or else a child running the server library.
#include "bench/server_writes/KillSaveCheck.h"

#include "bench/server_writes/BenchClinic.h"
#include "bench/server_writes/RawClient.h"
#include "server/Server.h"
#include "server/store/Database.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <random>
#include <set>
#include <signal.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Plays rounds of save, kill, restart and compare against one database file. In each round one
// thread per session sends numbered saves and notes the marker of each answered one, while the
// main thread polls the shared count and picks the moment of the kill. The markers pile up over
// the rounds, so each comparison also covers the saves of earlier rounds. A round must join its
// threads and reap the killed server before the restart, and stop the restarted server before the
// file is read directly.
constexpr std::int64_t kFirstPatient = kBenchFirstPatient;
constexpr std::int64_t kFirstUser = kBenchFirstUser;
// The clinic is built with this tag and the sign-on codes are derived from it, so both must use
// the same one.
const std::string kTag = "BENCH";
// SaveList announces these two counts and CheckDatabase demands them of each entry. Changing one
// means changing the lines listed in SaveList as well, or whole saves would count as partial.
constexpr std::size_t kCommentLines = 3;
constexpr std::size_t kInstructionLines = 2;

std::string AccessOf(int session) {
    return BenchAccessCode(kTag, session);
}
std::string VerifyOf(int session) {
    return BenchVerifyCode(kTag, session);
}

// Runs the server executable on the database; its first output line is "listening on HOST:PORT".
std::pair<pid_t, unsigned short> StartServerProgram(const std::string& program, const std::string& path) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    }
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        // The server's session log would drown the figures.
        if (const int quiet = open("/dev/null", O_WRONLY); quiet >= 0)
            dup2(quiet, STDERR_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        execl(program.c_str(), program.c_str(), "--db", path.c_str(), "--listen", "127.0.0.1", "--port", "0",
              static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit skips the exit handlers and leaves unwritten the
        // stdio buffers copied from the parent, which would otherwise come out twice.
        _exit(127);
    }
    // The parent's own write end has to go first: with it open, the read below would never see end
    // of file when the child dies without printing a line.
    close(pipeFds[1]);
    std::string line;
    char c = 0;
    while (read(pipeFds[0], &c, 1) == 1 && c != '\n')
        line += c;
    close(pipeFds[0]);
    const auto colon = line.rfind(':');
    if (line.rfind("listening on ", 0) != 0 || colon == std::string::npos) {
        throw std::runtime_error(program + " did not start (it said \"" + line + "\")");
    }
    return {child, static_cast<unsigned short>(std::atoi(line.c_str() + colon + 1))};
}

// Starts the server in a child process; returns its process id and port.
std::pair<pid_t, unsigned short> StartServer(const std::string& path, const std::string& program) {
    if (!program.empty())
        return StartServerProgram(program, path);
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    }
    // RunKillSaveCheck joins a round's session threads before it starts another server, so no
    // session thread is running at the fork and the child cannot inherit a mutex held by one.
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        TServerSettings settings;
        settings.DatabasePath = path;
        settings.ListenAddress = "127.0.0.1";
        settings.Port = 0;
        settings.Log = false;
        settings.HashOpsLimit = 1;
        settings.HashMemLimit = 8192;
        settings.SessionWritesPerMinute = 0; // saves as fast as the server takes them
        TServer server(settings);
        server.Start();
        // Port 0 lets the system choose, so the real number is known only after Start. It crosses
        // the pipe as raw bytes, which works because both ends are the same program.
        const unsigned short port = server.Port();
        if (write(pipeFds[1], &port, sizeof port) != static_cast<ssize_t>(sizeof port))
            _exit(3);
        close(pipeFds[1]);
        // The child must not return from here, or it would carry on with the parent's rounds.
        // pause comes back after a handled signal, hence the loop.
        for (;;)
            pause();
    }
    close(pipeFds[1]);
    unsigned short port = 0;
    if (read(pipeFds[0], &port, sizeof port) != static_cast<ssize_t>(sizeof port)) {
        throw std::runtime_error("the server did not start");
    }
    close(pipeFds[0]);
    return {child, port};
}

// Unique for each round, session and save, for example "bench r0 s2 n7". It is the key by which
// CheckDatabase matches an answered save to its row.
std::string Marker(int round, int session, int seq) {
    return "bench r" + std::to_string(round) + " s" + std::to_string(session) + " n" + std::to_string(seq);
}

// Each save is a visit of its own (the server saves a repeat of one visit over its entry): the
// round picks the year, the saves count by the second from 10:00, a day after each 14 hours of them.
std::string VisitNumber(int round, int seq) {
    // 50400 is 14 hours of seconds, so the hour stays within 10 to 23. Round 0, save 3725 gives
    // "3270101.110205", and save 50400 moves on to "3270102.100000". The year part repeats after
    // 70 rounds, so visit numbers are distinct only within that many.
    const int day = seq / 50400;
    char text[32];
    std::snprintf(text, sizeof text, "3%02d%02d%02d.%02d%02d%02d", 27 + round % 70, 1 + (day / 28) % 12,
                  1 + day % 28, 10 + (seq / 3600) % 14, (seq / 60) % 60, seq % 60);
    return text;
}

std::vector<TWireEntry> SaveList(std::int64_t patient, std::int64_t user, const std::string& marker,
                                 const std::string& visit) {
    // The position of a value becomes its key, "0" to "11", so the order matters. Each line count
    // stands directly before its lines, and the marker must be the first comment line because
    // CheckDatabase looks for it at line_no 1.
    std::vector<std::string> values = {
        std::to_string(patient),
        "12/20/2026^^2.4^KWMC^5^35^5|5|5|5|5|5|5^phone^" + visit + "^" + std::to_string(user) +
            "^A Fib^2.0-3.0^0",
        "SAVE",
        "^1^^",
        "10|12/20/2026^Minor Bleed^",
        std::to_string(kCommentLines),
        marker,
        "second comment line",
        "Next draw: 01/15/2030 -bench",
        std::to_string(kInstructionLines),
        "Take 5 mg every day.",
        "Return on 01/15/2030.",
    };
    std::vector<TWireEntry> entries;
    for (std::size_t i = 0; i < values.size(); ++i)
        entries.push_back({std::to_string(i), values[i]});
    return entries;
}

// The session threads append to Answered under the mutex. The two counters are atomic because the
// main thread polls them without it; it reads Answered only after joining the threads.
struct TRoundResult {
    std::vector<std::string> Answered; // markers of saves the server answered
    std::atomic<int> Count{0};
    std::atomic<int> Refused{0};
};

// The save loop has no end of its own: it stops at a refused save or when the connection breaks,
// so the server must be killed before this thread can be joined.
void RunSession(unsigned short port, int round, int session, TRoundResult& result, std::mutex& mutex) {
    try {
        TRawClient client("127.0.0.1", port);
        if (!client.SignOn(AccessOf(session), VerifyOf(session))) {
            std::fprintf(stderr, "session %d: sign-on refused\n", session);
            return;
        }
        const std::int64_t patient = kFirstPatient + session;
        const std::int64_t user = kFirstUser + session;
        // One lock serves all saves of the session. Session 2 sends "1003^503", its own patient
        // and user.
        client.Call("KDTV1 LOCK",
                    {TRawClient::Literal(std::to_string(patient) + "^" + std::to_string(user))});
        for (int seq = 0;; ++seq) {
            const std::string marker = Marker(round, session, seq);
            const TRawReply reply =
                client.Call("KDTV1 COMPTEST",
                            {TRawClient::List(SaveList(patient, user, marker, VisitNumber(round, seq)))});
            if (reply.IsError) {
                ++result.Refused;
                std::fprintf(stderr, "session %d: save refused: %s\n", session, reply.Text.c_str());
                return;
            }
            // Noted only after the reply has arrived. A save stored just before the kill whose
            // reply got lost is therefore not demanded later, though it may be on file.
            std::lock_guard lock(mutex);
            result.Answered.push_back(marker);
            ++result.Count;
        }
    } catch (const ERawClientError&) {
        // The server was killed: the save in flight has no answer.
    }
}

struct TCheck {
    bool IntegrityOk = false;
    std::size_t Lost = 0;
    std::size_t Partial = 0;
    std::size_t Found = 0;
};

TCheck CheckDatabase(const std::string& path, const std::vector<std::string>& answered) {
    TCheck check;
    TDatabase db(path);
    check.IntegrityOk = db.QueryText("PRAGMA integrity_check") == "ok";
    std::set<std::string> present;
    // The left join keeps an entry that has no first comment line; its text is then NULL and it
    // counts as partial instead of dropping out of the result. Counting in subqueries keeps one
    // row per entry.
    TStatement entries =
        db.Prepare("SELECT c.text, "
                   "(SELECT COUNT(*) FROM flowsheet_comment_lines x WHERE x.entry_id = e.id), "
                   "(SELECT COUNT(*) FROM patient_instruction_lines x WHERE x.entry_id = e.id), "
                   "(SELECT COUNT(*) FROM complications x WHERE x.entry_id = e.id) "
                   "FROM flowsheet_entries e LEFT JOIN flowsheet_comment_lines c ON c.entry_id = e.id AND "
                   "c.line_no = 1");
    while (entries.Step()) {
        ++check.Found;
        // Whole means 3 comment lines, 2 instruction lines and 1 complication, as SaveList sends
        // them. An entry with 3, 1 and 1 is partial.
        const bool whole = !entries.IsNull(0) && entries.Int(1) == static_cast<std::int64_t>(kCommentLines) &&
                           entries.Int(2) == static_cast<std::int64_t>(kInstructionLines) &&
                           entries.Int(3) == 1;
        if (!whole)
            ++check.Partial;
        present.insert(entries.Text(0));
    }
    // Looks one way only: entries on file without an answered marker are no loss, so Found may
    // exceed the number answered.
    for (const std::string& marker : answered)
        if (!present.count(marker))
            ++check.Lost;
    return check;
}

} // namespace

TKillSaveResult RunKillSaveCheck(const TKillSaveOptions& options) {
    const int sessions = options.Sessions;
    const int saves = options.Saves;
    const std::string& program = options.Server;
    std::FILE* report = options.Report;
    const std::filesystem::path dir =
        options.Directory.empty()
            ? std::filesystem::temp_directory_path() / ("tavrel-kill-save-" + std::to_string(getpid()))
            : std::filesystem::path(options.Directory);
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "tavrel.db").string();
    std::filesystem::remove(path);
    BuildBenchClinic(path, sessions, kTag);

    TKillSaveResult outcome;
    std::vector<std::string> answered;
    std::mt19937 random(static_cast<unsigned>(getpid()));
    bool ok = true;
    std::fprintf(report, "server: %s; %d sessions, %d rounds\n",
                 program.empty() ? "in a forked child" : program.c_str(), sessions, options.Rounds);
    for (int round = 0; round < options.Rounds; ++round) {
        const auto [server, port] = StartServer(path, program);
        TRoundResult result;
        std::mutex mutex;
        std::vector<std::thread> threads;
        for (int s = 0; s < sessions; ++s)
            threads.emplace_back(RunSession, port, round, s, std::ref(result), std::ref(mutex));
        // Kill at a moment that varies from round to round, with saves of every session in flight.
        const int target = saves + static_cast<int>(random() % static_cast<unsigned>(saves / 2 + 1));
        const auto started = std::chrono::steady_clock::now();
        // A refused save ends the wait early. The 120 seconds bound it when too few saves arrive,
        // for instance because sign-ons were refused, which Refused does not count.
        while (result.Count < target && result.Refused == 0 &&
               std::chrono::steady_clock::now() - started < std::chrono::seconds(120))
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // The death of the server breaks the connections, which ends the session loops and lets
        // the joins return. waitpid then makes sure the process is gone before another one opens
        // the same database.
        kill(server, SIGKILL);
        for (std::thread& t : threads)
            t.join();
        waitpid(server, nullptr, 0);
        answered.insert(answered.end(), result.Answered.begin(), result.Answered.end());
        if (result.Refused > 0) {
            ok = false;
            outcome.Problem = "a save was refused in round " + std::to_string(round + 1);
        }

        // The restarted server must open the database, bring it up to date and answer again.
        const auto [restarted, newPort] = StartServer(path, program);
        bool answers = false;
        // A connection that fails or breaks leaves answers false, so it is reported as a failed
        // round and does not end the whole check.
        try {
            TRawClient probe("127.0.0.1", newPort);
            answers =
                probe.SignOn(AccessOf(0), VerifyOf(0)) &&
                !probe.Call("KDTV1 FLOWTT", {TRawClient::Literal(std::to_string(kFirstPatient))}).IsError;
        } catch (const ERawClientError&) {
        }
        // The restarted server is ended and reaped first, so CheckDatabase reads the file with no
        // server at work on it.
        kill(restarted, SIGTERM);
        waitpid(restarted, nullptr, 0);

        const TCheck check = CheckDatabase(path, answered);
        std::fprintf(
            report,
            "round %d: %d saves answered before the kill; after restart: integrity %s, server answers %s, "
            "%zu entries on file, %zu lost, %zu partial\n",
            round + 1, result.Count.load(), check.IntegrityOk ? "ok" : "FAILED", answers ? "yes" : "NO",
            check.Found, check.Lost, check.Partial);
        // The text of an earlier problem is kept, while ok below is cleared regardless.
        if ((!check.IntegrityOk || check.Lost > 0 || check.Partial > 0 || !answers) &&
            outcome.Problem.empty())
            outcome.Problem = "round " + std::to_string(round + 1) + ": integrity " +
                              (check.IntegrityOk ? "ok" : "FAILED") + ", server answers " +
                              (answers ? "yes" : "NO") + ", " + std::to_string(check.Lost) + " lost, " +
                              std::to_string(check.Partial) + " partial";
        if (!check.IntegrityOk || check.Lost > 0 || check.Partial > 0 || !answers)
            ok = false;
        ++outcome.RoundsRun;
    }
    // Gives the outcome its totals, and must run before a temporary directory is removed. A
    // directory named in the options stays, with the database in it.
    const TCheck final = CheckDatabase(path, answered);
    std::fprintf(report, "total: %zu saves answered, %zu lost, %zu partial saves\n", answered.size(),
                 final.Lost, final.Partial);
    if (options.Directory.empty())
        std::filesystem::remove_all(dir);
    outcome.Answered = answered.size();
    outcome.Lost = final.Lost;
    outcome.Partial = final.Partial;
    outcome.Ok = ok && final.Lost == 0 && final.Partial == 0;
    return outcome;
}
