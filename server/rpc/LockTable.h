#pragma once
// Record locks, one per patient, owned by the session that took it. Held in memory: a lock ends
// with its session (or the server), so a crashed client never leaves a record locked for good.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct TLockHolder {
    std::uint64_t SessionId = 0;
    std::int64_t UserId = 0;
    std::string UserName;
    // The holding connection's last call (see TSessionState::LastCall); empty when unknown.
    std::shared_ptr<const std::atomic<std::int64_t>> LastCall;
};

class TLockTable {
public:
    // Takes the patient's lock for the session; true when it now holds it (also when it already
    // did), false when another session holds it.
    bool Take(std::int64_t patient, const TLockHolder& holder);
    std::optional<TLockHolder> Holder(std::int64_t patient) const;
    bool HeldBy(std::int64_t patient, std::uint64_t session) const;
    // Releases the lock whoever holds it (the record-unlock tool, which frees only a stuck lock).
    bool Release(std::int64_t patient);
    // Releases every lock of a session that ends.
    void ReleaseSession(std::uint64_t session);
    // The patients whose record is locked now, in identifier order.
    std::vector<std::int64_t> LockedPatients() const;

private:
    mutable std::mutex FMutex;
    std::map<std::int64_t, TLockHolder> FLocks;
};
