#pragma once
// The server program itself (tavrel-server) run as a child process for the tests that want the
// real executable: a fresh temporary database folder, 127.0.0.1 at a port the system chooses
// (--port 0, read back from the "listening on" line it prints), stopped with SIGTERM in the
// destructor. The child is also ended when the test process dies. Without --demo among the options
// the database is made first with --init.
//
//     TServerProcess server(TAVREL_SERVER_EXE, {"--demo"});
//     ASSERT_TRUE(server.Running()) << server.Log();
//     client.Connect(server.Port());
#include <string>
#include <vector>

#include <csignal>
#include <sys/types.h>

class TServerProcess {
public:
    // Starts `program --db <temp>/tavrel.db --listen 127.0.0.1 --port 0` followed by `extra` and
    // waits (at most `startSeconds`) for the line naming its port.
    TServerProcess(std::string program, std::vector<std::string> extra, int startSeconds = 60);
    ~TServerProcess();
    TServerProcess(const TServerProcess&) = delete;
    TServerProcess& operator=(const TServerProcess&) = delete;

    bool Running() const { return FPort != 0; }
    unsigned short Port() const { return FPort; }
    std::string Host() const { return "127.0.0.1"; }
    const std::string& DatabasePath() const { return FDatabasePath; }
    pid_t Pid() const { return FPid; } // for the signals a test sends
    // What the program printed (its first line, then its standard error), for failure messages.
    std::string Log() const;
    // Sends the signal (SIGTERM unless told) and waits for the program; its exit status, -1 when it
    // did not exit by itself.
    int Stop(int signal = SIGTERM);

private:
    std::string FDirectory;
    std::string FDatabasePath;
    std::string FFirstLine;
    pid_t FPid = -1;
    int FOutput = -1;
    unsigned short FPort = 0;
    int FStatus = -1;
};
