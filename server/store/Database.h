#pragma once
// A thin RAII layer over one SQLite connection. Every statement is prepared and every outside
// value is bound, never spliced into SQL text:
//
//     TStatement st = db.Prepare("SELECT name FROM patients WHERE id = ?");
//     st.Bind(1, patientId);
//     while (st.Step())
//         names.push_back(st.Text(0));
//
// One TDatabase is used by one thread at a time (the server keeps one connection per worker).
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
class TDatabase;
class TGroupSync;
class TWriteBudget;
class TWriterGate;

class EDatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The sync of a commit failed: the commit is written and other connections see it, but it may not
// survive a power failure. Its writer must not be told that nothing was saved.
class EDurabilityError : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

class TStatement {
public:
    TStatement(sqlite3* db, std::string_view sql);
    ~TStatement();
    TStatement(TStatement&& other) noexcept;
    TStatement& operator=(TStatement&& other) noexcept;
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;

    // Parameters are numbered from 1, as in SQLite.
    TStatement& Bind(int index, std::string_view text);
    TStatement& Bind(int index, const char* text) { return Bind(index, std::string_view(text)); }
    TStatement& Bind(int index, std::int64_t value);
    TStatement& Bind(int index, int value) { return Bind(index, static_cast<std::int64_t>(value)); }
    TStatement& Bind(int index, double value);
    TStatement& BindNull(int index);
    // A blob (compares above every text, so an empty one is an open upper end of a text range).
    TStatement& BindBlob(int index, std::string_view bytes);

    // Advances to the next row: true while a row is available.
    bool Step();
    // Runs the statement to its end (for INSERT / UPDATE / DELETE).
    void Run();
    // Makes the statement ready to run again; the bindings are kept.
    void Reset();

    // Columns are numbered from 0. A NULL reads as empty text / 0.
    std::string Text(int column) const;
    std::int64_t Int(int column) const;
    double Real(int column) const;
    bool IsNull(int column) const;
    int ParameterCount() const;

private:
    friend class TDatabase;
    TStatement(TDatabase& owner, sqlite3_stmt* stmt, std::string sql);

    sqlite3* FDb = nullptr;
    sqlite3_stmt* FStmt = nullptr;
    // Set for statements prepared through TDatabase::Prepare: they go back to its cache.
    TDatabase* FOwner = nullptr;
    std::string FSql;
};

class TDatabase {
public:
    // Opens (creating when needed) the database file: WAL journal, foreign keys on, busy timeout.
    // Connections that share a writer gate write one at a time, in turn (see TWriterGate); the
    // busy timeout then only covers writers outside the server (an administration tool).
    explicit TDatabase(const std::string& path, int busyTimeoutMs = 10000,
                       std::shared_ptr<TWriterGate> gate = nullptr);
    // Runs "PRAGMA optimize" first, as SQLite advises for connections that live long.
    ~TDatabase();
    TDatabase(const TDatabase&) = delete;
    TDatabase& operator=(const TDatabase&) = delete;

    // Statements are kept after use and lent again for the same SQL text, so a handler that runs
    // the same query on every call compiles it once per connection.
    TStatement Prepare(std::string_view sql);
    // Runs fixed SQL text (schema steps, pragmas). Never for text that holds outside input.
    void Exec(std::string_view sql);

    std::int64_t LastInsertId() const;
    int Changes() const;
    bool InTransaction() const;
    const std::string& Path() const { return FPath; }
    sqlite3* Handle() { return FDb; }

    // Convenience for one-value queries: the first column of the first row, or empty / fallback.
    std::string QueryText(std::string_view sql, std::string_view arg = {});
    std::int64_t QueryInt(std::string_view sql, std::int64_t arg, std::int64_t fallback = 0);

    // Waits for this connection's turn to write (no-op without a gate); throws EDatabaseError
    // when the turn does not come within the patience, and EWriteRateExceeded (before queueing)
    // when the write budget lent to this connection is spent.
    void EnterWriter();
    void LeaveWriter();
    TWriterGate* Gate() const { return FGate.get(); }
    // The budget of the session this connection works for, until the next call (nullptr: none).
    void LimitWrites(TWriteBudget* budget, int perMinute) {
        FWriteBudget = budget;
        FWritesPerMinute = perMinute;
    }

    // From now on this connection's commits only write the log, and a commit is made durable by
    // WaitDurable after the writer's turn has passed on: one sync then covers the commits of every
    // writer that queued meanwhile. An answered write still survives a power failure. Every commit
    // path of this layer (TTransaction, a write statement outside a transaction) does both steps.
    void UseGroupSync(std::shared_ptr<TGroupSync> sync);
    // Numbers the commit just made (0 without group sync); called while still holding the turn.
    std::uint64_t NoteCommitted();
    // Returns once commit `number` is on disk (at once for 0).
    void WaitDurable(std::uint64_t number);

    // Called with the SQL text of every statement compiled by any connection of the process, on
    // the thread that compiles it (the query-plan test collects them). Empty to stop.
    static void ObserveCompiles(std::function<void(const std::string&)> observer);

    // How long a writer waits for its turn before the call fails (a write transaction takes
    // milliseconds, so this is only reached when something is badly wrong).
    static constexpr std::chrono::milliseconds kWriterPatience{20000};

private:
    friend class TStatement;
    void Recycle(std::string sql, sqlite3_stmt* stmt);
    void SyncLog();

    sqlite3* FDb = nullptr;
    std::shared_ptr<TWriterGate> FGate;
    std::shared_ptr<TGroupSync> FGroupSync;
    TWriteBudget* FWriteBudget = nullptr;
    int FWritesPerMinute = 0;
    std::string FPath;
    std::unordered_map<std::string, std::vector<sqlite3_stmt*>> FCache;
    std::size_t FCached = 0;
};

// BEGIN IMMEDIATE on construction (after the writer's turn has come), ROLLBACK on unwind unless
// Commit() was called. Nested use on a connection already inside a transaction joins the outer
// one (and leaves commit to it).
class TTransaction {
public:
    explicit TTransaction(TDatabase& db);
    ~TTransaction();
    TTransaction(const TTransaction&) = delete;
    TTransaction& operator=(const TTransaction&) = delete;

    void Commit();

private:
    void ReleaseTurn();

    TDatabase& FDb;
    bool FOwner = false;
    bool FDone = false;
    bool FHoldsTurn = false;
};
