#pragma once
// The exit statuses of tavrel-server. A refusal at start that no restart can cure has a status of
// its own, which the service's unit lists in RestartPreventExitStatus: systemd then stops trying,
// and `systemctl status` shows the status and the log line that says why.
enum TExitStatus : int {
    kExitDone = 0,
    kExitFailed = 1,      // anything else (a port in use, a full disk): a restart may cure it
    kExitUsage = 2,       // a wrong command line, the service's settings included
    kExitDamaged = 3,     // the database failed its check (as `--check` says "damaged")
    kExitSchemaNewer = 5, // the database was written by a later server (as `--check` says)
    kExitNoDatabase = 6,  // there is no database at the path (`--init` makes one)
};
