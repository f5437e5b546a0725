#pragma once
// Who looked at what, and every sign-on event, kept in the access_audit table.
//
// A row is queued in memory and appended to a spool file beside the database (one write, no sync)
// before the call that caused it is answered, so a row of an answered call survives the server
// being killed; a thread of its own moves the queued rows into the database in one transaction
// (kAccessBatchInterval), through the writer's turn like any other write, and the spool is emptied
// once its rows are in. At start the rows a killed server left in the spool are put in first.
// Reads never wait for the database: a clinician opening records is never slowed or refused by
// the audit. A power failure may lose the rows of the last interval (the spool is not synced);
// the writes' own audit rows are synced with their saves.
//
//     TAccessLog log(pool, settings.DatabasePath + "-access");
//     log.Start();                      // recovers the spool, starts the writer thread
//     log.Record(row);                  // from any thread
//     log.Stop();                       // writes what is queued
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TDatabasePool;

// How often the queued rows go into the database. The spool already keeps them through a kill, so
// the interval only bounds how soon --audit sees a row; a commit every few milliseconds would make
// every reader connection drop its page cache as often (a database changed since a connection's
// last read is read again from the log), which cost the reads a third of their speed.
inline constexpr std::chrono::milliseconds kAccessBatchInterval{1000};

// An audit row's time: UTC, to the millisecond ("2026-12-20T14:03:07.123Z").
std::string AuditTime(std::chrono::system_clock::time_point at);

struct TAccessRow {
    std::string At; // UTC, to the millisecond: 2026-12-20T14:03:07.123Z
    std::int64_t UserId = 0;
    std::uint64_t SessionId = 0;
    std::string Peer;
    std::string Event;          // the procedure that returned the data, or a sign-on event ("sign-on failed")
    std::int64_t PatientId = 0; // 0: the clinic (a report listing patients) or none
    std::string Detail;
};

// The spool's line of a row and back (tab-separated, tabs, line ends and backslashes escaped).
std::string SpoolLine(std::uint64_t sequence, const TAccessRow& row);
bool ParseSpoolLine(std::string_view line, std::uint64_t& sequence, TAccessRow& row);

class TAccessLog {
public:
    TAccessLog(TDatabasePool& pool, std::string spoolPath,
               std::chrono::milliseconds interval = kAccessBatchInterval);
    ~TAccessLog();
    TAccessLog(const TAccessLog&) = delete;
    TAccessLog& operator=(const TAccessLog&) = delete;

    // Puts in the rows a previous run left in the spool, then starts the writer thread. Throws
    // when the spool cannot be opened.
    void Start();
    // Writes every queued row and stops the thread.
    void Stop();
    // Queues the row and appends it to the spool; returns once it is there.
    void Record(TAccessRow row);
    // Writes the queued rows now (the tests read them at once).
    void Flush();
    // Rows put into the database from a previous run's spool at Start.
    std::size_t Recovered() const { return FRecovered; }

private:
    struct TQueued {
        std::uint64_t Sequence;
        TAccessRow Row;
    };
    void Loop();
    void WriteBatch(std::vector<TQueued> rows, int spentSpool);
    void Recover();

    TDatabasePool& FPool;
    std::string FSpoolPath[2];
    std::chrono::milliseconds FInterval;
    std::mutex FMutex;
    std::condition_variable FWake;
    std::vector<TQueued> FQueue;
    std::uint64_t FNextSequence = 1;
    int FSpoolFd[2] = {-1, -1};
    int FActiveSpool = 0;
    bool FStop = false;
    bool FFailing = false; // the last batch could not be written
    bool FStarted = false;
    std::size_t FRecovered = 0;
    std::mutex FBatchMutex; // one batch at a time (the thread's, or a Flush)
    std::thread FThread;
};
