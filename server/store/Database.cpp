#include "server/store/Database.h"

#include <sqlite3.h>

#include <utility>

namespace {

[[noreturn]] void Fail(sqlite3* db, std::string_view what) {
    throw EDatabaseError(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "no database"));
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

TStatement& TStatement::BindNull(int index) {
    if (sqlite3_bind_null(FStmt, index) != SQLITE_OK)
        Fail(FDb, "bind");
    return *this;
}

bool TStatement::Step() {
    const int rc = sqlite3_step(FStmt);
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

TDatabase::TDatabase(const std::string& path, int busyTimeoutMs) : FPath(path) {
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

TTransaction::TTransaction(TDatabase& db) : FDb(db) {
    if (!db.InTransaction()) {
        db.Exec("BEGIN IMMEDIATE");
        FOwner = true;
    }
}

TTransaction::~TTransaction() {
    if (FOwner && !FDone) {
        try {
            FDb.Exec("ROLLBACK");
        } catch (...) {
            // A failed rollback leaves SQLite to roll back when the connection closes.
        }
    }
}

void TTransaction::Commit() {
    if (FOwner && !FDone)
        FDb.Exec("COMMIT");
    FDone = true;
}
