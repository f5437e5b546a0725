/*
 * Forks and runs a program with both output streams joined in one pipe, reads that pipe to its end
 * and only then collects the exit status.
 */
#include "RunProgram.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

// The first element must be a path, since execv does not search PATH; an empty list gives the
// default result, Status -1.
TProgramResult RunProgram(std::vector<std::string> argv) {
    int out[2];
    if (argv.empty() || pipe(out) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(out[1], STDERR_FILENO);
        // Nothing to read: a program that asks for input gets its end at once, never the terminal.
        const int null = open("/dev/null", O_RDONLY);
        if (null >= 0)
            dup2(null, STDIN_FILENO);
        close(out[0]);
        close(out[1]);
        std::vector<char*> args;
        for (auto& arg : argv)
            args.push_back(arg.data());
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    // While the parent held this write end, the read loop would never see the end of the output.
    close(out[1]);
    TProgramResult result;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        result.Output.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}
