/*
 * Numbers each access row, queues it and appends it to one of two spool files, while a background
 * thread moves the queue into the database in batches. Flush swaps the queue and the active spool
 * together under FMutex, so new rows go to one file while the rows just taken are committed and
 * the other file is emptied. The database keeps the highest number written, from which Recover
 * tells the spooled rows it still lacks. Start has to come before Record for a row to be spooled.
 * FBatchMutex is taken before FMutex.
 */
#include "server/audit/AccessLog.h"

#include "server/Log.h"
#include "server/store/Database.h"
#include "server/store/DatabasePool.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <stdexcept>

namespace {

void AppendEscaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out.push_back(c);
        }
    }
}

// Undoes AppendEscaped. A backslash and the character after it are consumed together; one other
// than t, n or r stands for itself, which covers the doubled backslash. A lone backslash at the
// end is kept.
std::string Unescaped(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out.push_back(text[i]);
            continue;
        }
        const char next = text[++i];
        out.push_back(next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next);
    }
    return out;
}

bool ReadNumber(std::string_view text, std::uint64_t& value) {
    // Nineteen digits reach at most 9999999999999999999, which fits in 64 unsigned bits, so the
    // sum below cannot overflow.
    if (text.empty() || text.size() > 19)
        return false;
    value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return true;
}

constexpr std::size_t kRowsPerTransaction = 256;

// Needs a transaction opened by the caller: the rows and last_sequence must be committed together.
// A mark without its rows would make Recover skip them, and rows without their mark would be
// inserted twice. User and patient 0 are stored as NULL.
void InsertRows(TDatabase& db, const std::vector<std::pair<std::uint64_t, TAccessRow>>& rows) {
    TStatement st = db.Prepare("INSERT INTO access_audit(at, user_id, session_id, peer, event, patient_id, "
                               "detail) VALUES(?, ?, ?, ?, ?, ?, ?)");
    std::uint64_t last = 0;
    for (const auto& [sequence, row] : rows) {
        st.Reset();
        st.Bind(1, row.At);
        if (row.UserId != 0)
            st.Bind(2, row.UserId);
        else
            st.BindNull(2);
        st.Bind(3, static_cast<std::int64_t>(row.SessionId));
        st.Bind(4, row.Peer);
        st.Bind(5, row.Event);
        if (row.PatientId != 0)
            st.Bind(6, row.PatientId);
        else
            st.BindNull(6);
        st.Bind(7, row.Detail);
        st.Run();
        last = std::max(last, sequence);
    }
    TStatement mark = db.Prepare("UPDATE access_audit_state SET last_sequence = max(last_sequence, ?)");
    mark.Bind(1, static_cast<std::int64_t>(last));
    mark.Run();
}

} // namespace

std::string AuditTime(std::chrono::system_clock::time_point at) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
    // Division rounds toward zero, so times before 1970 are moved down to the second below: -1 ms
    // becomes second -1 and 999 milliseconds.
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000 - (ms % 1000 < 0 ? 1 : 0));
    const int millis = static_cast<int>(((ms % 1000) + 1000) % 1000);
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, millis);
    return text;
}

std::string SpoolLine(std::uint64_t sequence, const TAccessRow& row) {
    std::string line = std::to_string(sequence);
    const auto field = [&line](std::string_view text) {
        line.push_back('\t');
        AppendEscaped(line, text);
    };
    field(row.At);
    field(std::to_string(row.UserId));
    field(std::to_string(row.SessionId));
    field(row.Peer);
    field(row.Event);
    field(std::to_string(row.PatientId));
    field(row.Detail);
    line.push_back('\n');
    return line;
}

bool ParseSpoolLine(std::string_view line, std::uint64_t& sequence, TAccessRow& row) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    // Runs one step past the last character so that the final field is closed too, even when it is
    // empty. Splitting comes before unescaping, as only a raw tab separates fields.
    for (std::size_t i = 0; i <= line.size(); ++i) {
        if (i == line.size() || line[i] == '\t') {
            fields.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    }
    std::uint64_t user = 0, session = 0, patient = 0;
    // Eight fields are the sequence and the seven of TAccessRow. On a refusal row is untouched,
    // but sequence may already be overwritten.
    if (fields.size() != 8 || !ReadNumber(fields[0], sequence) || !ReadNumber(fields[2], user) ||
        !ReadNumber(fields[3], session) || !ReadNumber(fields[6], patient))
        return false;
    row.At = Unescaped(fields[1]);
    row.UserId = static_cast<std::int64_t>(user);
    row.SessionId = session;
    row.Peer = Unescaped(fields[4]);
    row.Event = Unescaped(fields[5]);
    row.PatientId = static_cast<std::int64_t>(patient);
    row.Detail = Unescaped(fields[7]);
    return true;
}

TAccessLog::TAccessLog(TDatabasePool& pool, std::string spoolPath, std::chrono::milliseconds interval)
    : FPool(pool), FSpoolPath{spoolPath + ".0", spoolPath + ".1"}, FInterval(interval) {}

TAccessLog::~TAccessLog() {
    // The thread has to be finished and the last batch written before the descriptors close, since
    // a batch empties its spool through them.
    Stop();
    for (int& fd : FSpoolFd) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void TAccessLog::Start() {
    if (FStarted)
        return;
    for (int i = 0; i < 2; ++i) {
        // Opened without O_TRUNC, so the lines of a killed run are still there for Recover.
        FSpoolFd[i] = ::open(FSpoolPath[i].c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (FSpoolFd[i] < 0)
            throw std::runtime_error("cannot open the access audit spool " + FSpoolPath[i] + ": " +
                                     std::strerror(errno));
    }
    // Comes before the thread starts, because it sets the next number and empties both files
    // without taking FMutex.
    Recover();
    FStarted = true;
    FStop = false;
    FThread = std::thread([this] { Loop(); });
}

void TAccessLog::Recover() {
    auto db = FPool.Acquire();
    const auto last =
        static_cast<std::uint64_t>(db->QueryInt("SELECT last_sequence FROM access_audit_state", 0, 0));
    std::vector<std::pair<std::uint64_t, TAccessRow>> rows;
    std::uint64_t highest = last;
    for (const std::string& path : FSpoolPath) {
        std::ifstream in(path, std::ios::binary);
        std::string line;
        // A line cut by the kill has no line end and is not read: its call was not answered.
        while (std::getline(in, line)) {
            if (in.eof())
                break;
            std::uint64_t sequence = 0;
            TAccessRow row;
            if (!ParseSpoolLine(line, sequence, row))
                continue;
            highest = std::max(highest, sequence);
            if (sequence > last)
                rows.emplace_back(sequence, std::move(row));
        }
    }
    // Either file may hold the older rows, as the spools take turns, so the order is restored by
    // number.
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    if (!rows.empty()) {
        TTransaction tx(*db);
        InsertRows(*db, rows);
        tx.Commit();
    }
    FRecovered = rows.size();
    // Emptied only after the commit. A kill in between does no harm: the next start finds these
    // numbers already reached by last_sequence.
    for (const int fd : FSpoolFd) {
        if (::ftruncate(fd, 0) != 0)
            throw std::runtime_error(std::string("cannot empty the access audit spool: ") +
                                     std::strerror(errno));
    }
    // Has to stay above last_sequence, or a later recovery would take new rows for ones already
    // written.
    FNextSequence = highest + 1;
}

void TAccessLog::Record(TAccessRow row) {
    std::string line;
    int fd = -1;
    {
        // Number, spool and place in the queue are settled under one lock. The queue therefore
        // stays in number order, and a row queued after a swap goes to the new active spool, not
        // to the one about to be emptied.
        std::lock_guard guard(FMutex);
        const std::uint64_t sequence = FNextSequence++;
        fd = FSpoolFd[FActiveSpool];
        line = SpoolLine(sequence, row);
        FQueue.push_back({sequence, std::move(row)});
        // Only the first row of an empty queue needs to wake the thread; those after it are
        // gathered during its interval.
        if (FStarted && FQueue.size() == 1)
            FWake.notify_one();
    }
    // Appended outside the lock (an O_APPEND write of one line is not interleaved with another).
    // A batch may take the row before its line is in the spool, or empty the spool before the line
    // lands: either way the row is in the database by then, and a restart skips spooled rows whose
    // number the database has already reached.
    for (std::size_t done = 0; fd >= 0 && done < line.size();) {
        // A write may take only part of the line; the next turn goes on from done.
        const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // The row still goes into the database with the next batch; only a kill before then
            // would lose it.
            LogLine(TLogPriority::Error,
                    std::string("cannot append to the access audit spool: ") + std::strerror(errno));
            break;
        }
        done += static_cast<std::size_t>(n);
    }
}

void TAccessLog::Flush() {
    std::vector<TQueued> rows;
    // Held from the swap to the end of the write. Otherwise a second Flush could commit newer rows
    // first and raise last_sequence past older ones still unwritten, which a restart would then
    // skip. It could also make active again the spool that this batch is about to empty.
    std::lock_guard batch(FBatchMutex);
    int spent = 0;
    {
        std::lock_guard guard(FMutex);
        rows.swap(FQueue);
        spent = FActiveSpool;
        FActiveSpool ^= 1;
    }
    WriteBatch(std::move(rows), spent);
}

void TAccessLog::WriteBatch(std::vector<TQueued> rows, int spentSpool) {
    if (rows.empty())
        return;
    std::vector<std::pair<std::uint64_t, TAccessRow>> pairs;
    pairs.reserve(rows.size());
    for (TQueued& q : rows)
        pairs.emplace_back(q.Sequence, std::move(q.Row));
    // In transactions of a few hundred rows: the log cannot be copied back and started over in the
    // middle of a transaction, so one of a busy second's rows would take the log past its bound.
    std::size_t written = 0;
    try {
        auto db = FPool.Acquire();
        while (written < pairs.size()) {
            // 600 rows go in as 256, 256 and 88. The chunk is a copy, so pairs still holds the
            // rows if its transaction fails.
            const std::size_t count = std::min(kRowsPerTransaction, pairs.size() - written);
            const std::vector<std::pair<std::uint64_t, TAccessRow>> chunk(
                pairs.begin() + static_cast<std::ptrdiff_t>(written),
                pairs.begin() + static_cast<std::ptrdiff_t>(written + count));
            TTransaction tx(*db);
            InsertRows(*db, chunk);
            tx.Commit();
            written += count;
        }
    } catch (const std::exception& e) {
        // Kept for the next batch (and still in the spool for a restart), tried again after a pause;
        // the first failure of a run is logged.
        std::lock_guard guard(FMutex);
        if (!FFailing)
            LogLine(TLogPriority::Error, std::string("could not write the access audit: ") +
                                             LogValue(e.what(), kLogLineLimit / 4));
        FFailing = true;
        // Rows from the first uncommitted chunk on go back ahead of those queued meanwhile, which
        // keeps the queue in number order. If the third chunk of 600 rows fails, 88 return.
        std::vector<TQueued> back;
        for (std::size_t i = written; i < pairs.size(); ++i)
            back.push_back({pairs[i].first, std::move(pairs[i].second)});
        for (TQueued& q : FQueue)
            back.push_back(std::move(q));
        FQueue.swap(back);
        return;
    }
    {
        std::lock_guard guard(FMutex);
        if (FFailing)
            LogLine("the access audit is written again");
        FFailing = false;
    }
    // Reached only when every chunk is committed; emptying it sooner would leave a kill with no
    // copy of the rows.
    if (FSpoolFd[spentSpool] >= 0 && ::ftruncate(FSpoolFd[spentSpool], 0) != 0)
        LogLine(TLogPriority::Error,
                std::string("cannot empty the access audit spool: ") + std::strerror(errno));
}

// Sleeps until a row is queued, gathers for the interval, then flushes. After a failed batch the
// queue is not empty, so the first wait returns at once and the one-second pause spaces the
// retries. Only FStop cuts the pause short.
void TAccessLog::Loop() {
    std::unique_lock lock(FMutex);
    while (!FStop) {
        FWake.wait(lock, [this] { return FStop || !FQueue.empty(); });
        if (FStop)
            break;
        // Gathers what arrives within the interval into one transaction.
        FWake.wait_for(lock, FFailing ? std::chrono::milliseconds(1000) : FInterval,
                       [this] { return FStop; });
        // Flush locks FMutex itself, so holding it here would deadlock, and Record must be able to
        // queue during the database write.
        lock.unlock();
        Flush();
        lock.lock();
    }
}

void TAccessLog::Stop() {
    if (!FStarted)
        return;
    {
        std::lock_guard guard(FMutex);
        FStop = true;
    }
    FWake.notify_all();
    if (FThread.joinable())
        FThread.join();
    // Takes what was queued after the thread's last batch. If this write fails, the spool is not
    // emptied and its lines wait for the next start.
    Flush();
    FStarted = false;
}
