#include "server/store/Database.h"

#include "server/store/GroupSync.h"
#include "server/store/WriteBudget.h"
#include "server/store/WriterGate.h"

#include <sqlite3.h>

#include <atomic>
#include <mutex>
#include <utility>

namespace {

[[noreturn]] void Fail(sqlite3* db, std::string_view what) {
    throw EDatabaseError(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "no database"));
}

std::mutex GObserverMutex;
std::function<void(const std::string&)> GObserver;
std::atomic<bool> GObserved{false};

void ConfigureOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        // SQLite keeps memory statistics under one process-wide mutex taken on every allocation;
        // with a connection per worker that mutex is where the workers would queue.
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    });
}

void NoteCompiled(const std::string& sql) {
    if (!GObserved.load(std::memory_order_relaxed))
        return;
    std::lock_guard guard(GObserverMutex);
    if (GObserver)
        GObserver(sql);
}

} // namespace

TStatement::TStatement(sqlite3* db, std::string_view sql) : FDb(db) {
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &FStmt, nullptr) != SQLITE_OK)
        Fail(db, "prepare");
}

TStatement::TStatement(TDatabase& owner, sqlite3_stmt* stmt, std::string sql)
    : FDb(owner.FDb), FStmt(stmt), FOwner(&owner), FSql(std::move(sql)) {}

TStatement::~TStatement() {
    if (FOwner && FStmt)
        FOwner->Recycle(std::move(FSql), FStmt);
    else
        sqlite3_finalize(FStmt);
}

TStatement::TStatement(TStatement&& other) noexcept
    : FDb(std::exchange(other.FDb, nullptr)), FStmt(std::exchange(other.FStmt, nullptr)),
      FOwner(std::exchange(other.FOwner, nullptr)), FSql(std::move(other.FSql)) {}

TStatement& TStatement::operator=(TStatement&& other) noexcept {
    if (this != &other) {
        if (FOwner && FStmt)
            FOwner->Recycle(std::move(FSql), FStmt);
        else
            sqlite3_finalize(FStmt);
        FDb = std::exchange(other.FDb, nullptr);
        FStmt = std::exchange(other.FStmt, nullptr);
        FOwner = std::exchange(other.FOwner, nullptr);
        FSql = std::move(other.FSql);
    }
    return *this;
}

TStatement& TStatement::Bind(int index, std::string_view text) {
    if (sqlite3_bind_text(FStmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) !=
        SQLITE_OK)
        Fail(FDb, "bind");
    return *this;
}

TStatement& TStatement::Bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(FStmt, index, value) != SQLITE_OK)
        Fail(FDb, "bind");
    return *this;
}

TStatement& TStatement::Bind(int index, double value) {
    if (sqlite3_bind_double(FStmt, index, value) != SQLITE_OK)
        Fail(FDb, "bind");
    return *this;
}

TStatement& TStatement::BindBlob(int index, std::string_view bytes) {
    if (sqlite3_bind_blob64(FStmt, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT) != SQLITE_OK)
        Fail(FDb, "bind");
    return *this;
}

TStatement& TStatement::BindNull(int index) {
    if (sqlite3_bind_null(FStmt, index) != SQLITE_OK)
        Fail(FDb, "bind");
    return *this;
}

bool TStatement::Step() {
    // A write outside a transaction is a transaction of its own: it takes the writer's turn too.
    TDatabase* gated = FOwner && FOwner->Gate() && sqlite3_get_autocommit(FDb) != 0 &&
                               sqlite3_stmt_readonly(FStmt) == 0 && sqlite3_stmt_busy(FStmt) == 0
                           ? FOwner
                           : nullptr;
    if (!gated) {
        const int rc = sqlite3_step(FStmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        Fail(FDb, "step");
    }
    gated->EnterWriter();
    const int rc = sqlite3_step(FStmt);
    // The statement has committed (or failed) by now unless it returns rows.
    const std::uint64_t commit = rc == SQLITE_DONE ? gated->NoteCommitted() : 0;
    gated->LeaveWriter();
    gated->WaitDurable(commit);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    Fail(FDb, "step");
}

void TStatement::Run() {
    while (Step()) {
    }
}

void TStatement::Reset() {
    sqlite3_reset(FStmt);
}

std::string TStatement::Text(int column) const {
    const auto* text = sqlite3_column_text(FStmt, column);
    if (!text)
        return {};
    return std::string(reinterpret_cast<const char*>(text),
                       static_cast<std::size_t>(sqlite3_column_bytes(FStmt, column)));
}

std::int64_t TStatement::Int(int column) const {
    return sqlite3_column_int64(FStmt, column);
}

double TStatement::Real(int column) const {
    return sqlite3_column_double(FStmt, column);
}

int TStatement::ParameterCount() const {
    return sqlite3_bind_parameter_count(FStmt);
}

bool TStatement::IsNull(int column) const {
    return sqlite3_column_type(FStmt, column) == SQLITE_NULL;
}

TDatabase::TDatabase(const std::string& path, int busyTimeoutMs, std::shared_ptr<TWriterGate> gate)
    : FGate(std::move(gate)), FPath(path) {
    ConfigureOnce();
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &FDb, flags, nullptr) != SQLITE_OK) {
        std::string message = "cannot open database " + path + ": " + (FDb ? sqlite3_errmsg(FDb) : "");
        sqlite3_close(FDb);
        FDb = nullptr;
        throw EDatabaseError(message);
    }
    sqlite3_busy_timeout(FDb, busyTimeoutMs);
    sqlite3_extended_result_codes(FDb, 1);
    Exec("PRAGMA journal_mode = WAL");
    // FULL: an answered save survives a power failure, not only a crash of the server.
    Exec("PRAGMA synchronous = FULL");
    Exec("PRAGMA foreign_keys = ON");
}

TDatabase::~TDatabase() {
    // Usually a no-op; now and then it refreshes the planner's statistics of a table that has
    // grown, within the analysis limit so it stays quick on a large database.
    try {
        if (!InTransaction()) {
            Exec("PRAGMA analysis_limit = 400");
            if (!FGate || FGate->Enter(std::chrono::milliseconds(2000))) {
                try {
                    Exec("PRAGMA optimize");
                } catch (const EDatabaseError&) {
                }
                if (FGate)
                    FGate->Leave();
            }
        }
    } catch (const EDatabaseError&) {
        // Statistics are an optimisation; a connection closes without them.
    }
    for (auto& [sql, statements] : FCache) {
        for (sqlite3_stmt* stmt : statements)
            sqlite3_finalize(stmt);
    }
    sqlite3_close_v2(FDb);
}

TStatement TDatabase::Prepare(std::string_view sql) {
    std::string key(sql);
    if (auto it = FCache.find(key); it != FCache.end() && !it->second.empty()) {
        sqlite3_stmt* stmt = it->second.back();
        it->second.pop_back();
        --FCached;
        return TStatement(*this, stmt, std::move(key));
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(FDb, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK)
        Fail(FDb, "prepare");
    NoteCompiled(key);
    return TStatement(*this, stmt, std::move(key));
}

void TDatabase::Recycle(std::string sql, sqlite3_stmt* stmt) {
    // A statement goes back reset and unbound, so it holds no read snapshot and no old values.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    constexpr std::size_t kMaxCached = 256;
    if (FCached >= kMaxCached) {
        sqlite3_finalize(stmt);
        return;
    }
    FCache[std::move(sql)].push_back(stmt);
    ++FCached;
}

void TDatabase::Exec(std::string_view sql) {
    char* error = nullptr;
    const std::string text(sql);
    if (sqlite3_exec(FDb, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : sqlite3_errmsg(FDb);
        sqlite3_free(error);
        throw EDatabaseError("exec: " + message);
    }
}

std::int64_t TDatabase::LastInsertId() const {
    return sqlite3_last_insert_rowid(FDb);
}

int TDatabase::Changes() const {
    return sqlite3_changes(FDb);
}

bool TDatabase::InTransaction() const {
    return sqlite3_get_autocommit(FDb) == 0;
}

std::string TDatabase::QueryText(std::string_view sql, std::string_view arg) {
    TStatement st = Prepare(sql);
    if (st.ParameterCount() > 0)
        st.Bind(1, arg);
    return st.Step() ? st.Text(0) : std::string();
}

std::int64_t TDatabase::QueryInt(std::string_view sql, std::int64_t arg, std::int64_t fallback) {
    TStatement st = Prepare(sql);
    if (st.ParameterCount() > 0)
        st.Bind(1, arg);
    return st.Step() && !st.IsNull(0) ? st.Int(0) : fallback;
}

void TDatabase::EnterWriter() {
    if (FWriteBudget && !FWriteBudget->Take(FWritesPerMinute))
        throw EWriteRateExceeded("This session writes faster than the server takes (" +
                                 std::to_string(FWritesPerMinute) +
                                 " writes a minute); nothing was saved. Wait a minute and try again.");
    if (FGate && !FGate->Enter(kWriterPatience))
        throw EDatabaseError("the turn to write did not come within " +
                             std::to_string(kWriterPatience.count() / 1000) + " seconds");
}

void TDatabase::LeaveWriter() {
    if (FGate)
        FGate->Leave();
}

void TDatabase::UseGroupSync(std::shared_ptr<TGroupSync> sync) {
    Exec(sync ? "PRAGMA synchronous = NORMAL" : "PRAGMA synchronous = FULL");
    FGroupSync = std::move(sync);
}

std::uint64_t TDatabase::NoteCommitted() {
    return FGroupSync ? FGroupSync->Committed() : 0;
}

void TDatabase::WaitDurable(std::uint64_t number) {
    if (FGroupSync && number > 0)
        FGroupSync->WaitDurable(number, [this] { SyncLog(); });
}

void TDatabase::SyncLog() {
    // The log file of this connection is the same file every connection appends to, so syncing it
    // here makes every commit written so far durable, whichever connection wrote it. (A checkpoint
    // syncs the log before it copies, and the database after, so a commit is never only in a part
    // of the log that has been started over.)
    sqlite3_file* log = nullptr;
    if (sqlite3_file_control(FDb, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) != SQLITE_OK || !log ||
        !log->pMethods)
        throw EDurabilityError("sync: the write-ahead log is not open");
    if (const int rc = log->pMethods->xSync(log, SQLITE_SYNC_NORMAL); rc != SQLITE_OK)
        throw EDurabilityError(std::string("sync: ") + sqlite3_errstr(rc));
}

void TDatabase::ObserveCompiles(std::function<void(const std::string&)> observer) {
    std::lock_guard guard(GObserverMutex);
    GObserved = static_cast<bool>(observer);
    GObserver = std::move(observer);
}

TTransaction::TTransaction(TDatabase& db) : FDb(db) {
    if (!db.InTransaction()) {
        db.EnterWriter();
        FHoldsTurn = true;
        try {
            db.Exec("BEGIN IMMEDIATE");
        } catch (...) {
            ReleaseTurn();
            throw;
        }
        FOwner = true;
    }
}

TTransaction::~TTransaction() {
    if (FOwner && !FDone) {
        try {
            FDb.Exec("ROLLBACK");
        } catch (...) {
            // A failed rollback leaves SQLite to roll back when the connection closes (the pool
            // does not lend a connection that is still inside a transaction).
        }
    }
    ReleaseTurn();
}

void TTransaction::Commit() {
    if (FOwner && !FDone) {
        FDb.Exec("COMMIT"); // on failure the unwind rolls back and passes the turn on
        FDone = true;
        const std::uint64_t commit = FDb.NoteCommitted();
        ReleaseTurn();
        FDb.WaitDurable(commit); // with the next writer already at work
    }
    FDone = true;
}

void TTransaction::ReleaseTurn() {
    if (FHoldsTurn) {
        FHoldsTurn = false;
        FDb.LeaveWriter();
    }
}
