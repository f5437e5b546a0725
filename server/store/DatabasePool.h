#pragma once
// Connections to one database file, lent to one thread at a time. WAL lets readers run side by
// side; writers take turns at the pool's writer gate.
#include "server/store/Database.h"
#include "server/store/WriterGate.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class TDatabasePool {
public:
    explicit TDatabasePool(std::string path)
        : FPath(std::move(path)), FGate(std::make_shared<TWriterGate>()) {}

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
    // How long a new connection waits on a writer outside the server (10 s unless told).
    void SetBusyTimeout(int milliseconds) { FBusyTimeoutMs = milliseconds; }

private:
    friend class TLease;
    void Return(std::unique_ptr<TDatabase> db);

    std::string FPath;
    std::shared_ptr<TWriterGate> FGate;
    std::atomic<int> FBusyTimeoutMs{10000};
    std::mutex FMutex;
    std::vector<std::unique_ptr<TDatabase>> FIdle;
};
