#pragma once
// Connections to one database file, lent to one thread at a time. WAL lets readers run side by
// side; writers queue on SQLite's busy timeout.
#include "server/store/Database.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class TDatabasePool {
public:
    explicit TDatabasePool(std::string path) : FPath(std::move(path)) {}

    class TLease {
    public:
        TLease(TDatabasePool& pool, std::unique_ptr<TDatabase> db) : FPool(&pool), FDb(std::move(db)) {}
        ~TLease();
        TLease(TLease&& other) noexcept = default;
        TLease(const TLease&) = delete;
        TLease& operator=(const TLease&) = delete;
        TLease& operator=(TLease&&) = delete;
        TDatabase& operator*() { return *FDb; }
        TDatabase* operator->() { return FDb.get(); }

    private:
        TDatabasePool* FPool;
        std::unique_ptr<TDatabase> FDb;
    };

    TLease Acquire();
    const std::string& Path() const { return FPath; }

private:
    friend class TLease;
    void Return(std::unique_ptr<TDatabase> db);

    std::string FPath;
    std::mutex FMutex;
    std::vector<std::unique_ptr<TDatabase>> FIdle;
};
