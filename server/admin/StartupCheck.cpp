/*
 * Stops a start on an absent or corrupt database file by throwing EStartRefused with the exit
 * status to use. The first check asks only the file system; the second runs SQLite's quick check
 * on a read-only connection of its own. That one refuses only when SQLite reports damage: other
 * failures to open or read return quietly.
 */
#include "server/admin/StartupCheck.h"

#include "server/admin/ExitStatus.h"

#include <sqlite3.h>

#include <filesystem>
#include <memory>

namespace {

constexpr int kFaultsNamed = 5;

struct TCloseQuickCheck {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};

[[noreturn]] void Damaged(const std::string& path, const std::string& why) {
    throw EStartRefused(kExitDamaged, "the database " + path + " is damaged (" + why +
                                          "); it is not served. Restore the last backup "
                                          "(tavrel-server --restore BACKUP --db " +
                                          path + ") or check it with --check");
}

} // namespace

void RefuseMissingDatabase(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        throw EStartRefused(kExitNoDatabase, "there is no database at " + path +
                                                 " (a new clinic's database is made with "
                                                 "tavrel-server --init --db " +
                                                 path + ")");
}

void RefuseDamagedDatabase(const std::string& path) {
    sqlite3* handle = nullptr;
    const int opened = sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr);
    // Owns the handle before the result is tested, as SQLite can hand one back from a failed open
    // and it must still be closed.
    const std::unique_ptr<sqlite3, TCloseQuickCheck> db(handle);
    if (opened != SQLITE_OK)
        return; // unreadable: the opening for writing says why
    sqlite3_busy_timeout(db.get(), 10000);
    sqlite3_stmt* stmt = nullptr;
    const std::string sql = "PRAGMA quick_check(" + std::to_string(kFaultsNamed) + ")";
    int rc = sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &stmt, nullptr);
    std::string faults;
    // Entered on the prepare's SQLITE_OK, then kept going by SQLITE_ROW. A sound database gives
    // the one row "ok"; fault rows are joined with "; ".
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        rc = sqlite3_step(stmt);
        if (rc != SQLITE_ROW)
            break;
        const auto* text = sqlite3_column_text(stmt, 0);
        const std::string line = text ? reinterpret_cast<const char*>(text) : "";
        if (line != "ok")
            faults += (faults.empty() ? "" : "; ") + line;
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) {
        // The low byte is the primary code: SQLITE_CORRUPT_INDEX, 779, gives 11, SQLITE_CORRUPT.
        const int primary = sqlite3_errcode(db.get()) & 0xff;
        if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
            Damaged(path, sqlite3_errmsg(db.get()));
        return; // busy or unreadable: the opening for writing says why
    }
    if (!faults.empty())
        Damaged(path, faults);
}
