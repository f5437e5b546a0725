/*
 * Starts the server program in a temporary folder and learns its port from the first line it
 * prints on a pipe, while its standard error goes to a log file in the same folder. The
 * constructor reports failure by returning early with the port still 0, which is what Running()
 * tests, so callers check that before connecting. Stopping sends a signal, reaps the child and
 * closes the pipe; the destructor does this before it removes the folder.
 */
#include "ServerProcess.h"

#include "RunProgram.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// The port of a "listening on 127.0.0.1:PORT" line; 0 when the line is not one.
unsigned short PortOfListeningLine(const std::string& line) {
    const std::string prefix = "listening on ";
    const std::size_t colon = line.rfind(':');
    if (line.rfind(prefix, 0) != 0 || colon == std::string::npos || colon + 1 >= line.size())
        return 0;
    long port = 0;
    for (std::size_t i = colon + 1; i < line.size(); ++i) {
        // Testing the range before each further digit keeps the number small however long the line
        // is: 700000 is refused at its sixth digit, while 70000 passes the loop and is refused by
        // the final check.
        if (line[i] < '0' || line[i] > '9' || port > 65535)
            return 0;
        port = port * 10 + (line[i] - '0');
    }
    return port > 0 && port <= 65535 ? static_cast<unsigned short>(port) : 0;
}

} // namespace

TServerProcess::TServerProcess(std::string program, std::vector<std::string> extra, int startSeconds) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tavrel-server-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return;
    FDirectory = pattern;
    FDatabasePath = FDirectory + "/tavrel.db";
    const std::string errorLog = FDirectory + "/stderr.log";
    // The server serves only a database that is there; --demo makes its own.
    if (std::find(extra.begin(), extra.end(), "--demo") == extra.end() &&
        RunProgram({program, "--init", "--db", FDatabasePath}).Status != 0)
        return;

    // The program name is moved away here, so the --init run above has to come first.
    std::vector<std::string> argv = {std::move(program), "--db", FDatabasePath, "--listen", "127.0.0.1",
                                     "--port",           "0"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    std::vector<char*> args;
    for (std::string& arg : argv)
        args.push_back(arg.data());
    args.push_back(nullptr);

    int out[2];
    // Close-on-exec drops both original ends in the server; the dup2 copy on standard output does
    // not inherit the flag and stays open.
    if (pipe2(out, O_CLOEXEC) != 0)
        return;
    const pid_t parent = getpid();
    FPid = fork();
    if (FPid == 0) {
        // The server goes with the test process, whatever way that ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, its death signal would never come; a
        // changed parent process gives that away.
        if (getppid() != parent)
            _exit(126);
        const int err = open(errorLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out[1], STDOUT_FILENO);
        if (err >= 0)
            dup2(err, STDERR_FILENO);
        const int null = open("/dev/null", O_RDONLY);
        if (null >= 0)
            dup2(null, STDIN_FILENO);
        execv(args[0], args.data());
        _exit(127);
    }
    close(out[1]);
    if (FPid < 0) {
        close(out[0]);
        return;
    }
    // Kept open until Stop(), because a later write by the server to a pipe without a reader would
    // raise SIGPIPE.
    FOutput = out[0];

    // The first line names the port; a program that ends or says something else has failed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(startSeconds);
    // The line may arrive in pieces. The time left is worked out afresh on each round, so neither
    // short reads nor interrupted calls extend the deadline.
    while (FFirstLine.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return;
        pollfd fd{FOutput, POLLIN, 0};
        const int ready = poll(&fd, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return;
        char buffer[256];
        const ssize_t n = read(FOutput, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        FFirstLine.append(buffer, static_cast<std::size_t>(n));
    }
    FPort = PortOfListeningLine(FFirstLine.substr(0, FFirstLine.find('\n')));
}

TServerProcess::~TServerProcess() {
    Stop();
    if (!FDirectory.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(FDirectory, ignored);
    }
}

std::string TServerProcess::Log() const {
    std::ostringstream log;
    log << "first line: " << FFirstLine << "\n";
    std::ifstream err(FDirectory + "/stderr.log");
    log << err.rdbuf();
    return log.str();
}

// Once the child is reaped FPid is -1, so a second call, such as the destructor's after a test's
// own, sends nothing and returns the stored status.
int TServerProcess::Stop(int signal) {
    if (FPid > 0) {
        kill(FPid, signal);
        int status = 0;
        while (waitpid(FPid, &status, 0) < 0 && errno == EINTR) {
        }
        FStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        FPid = -1;
        FPort = 0;
    }
    if (FOutput >= 0) {
        close(FOutput);
        FOutput = -1;
    }
    return FStatus;
}
