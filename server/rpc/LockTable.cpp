/*
 * Keeps the map from patient to lock holder behind one mutex, which each method holds from start
 * to finish, so that a test and the change that follows it are one step. Results are copies: they
 * stay valid after the mutex is released, but another thread may already have changed the table.
 */
#include "server/rpc/LockTable.h"

bool TLockTable::Take(std::int64_t patient, const TLockHolder& holder) {
    std::lock_guard guard(FMutex);
    // try_emplace leaves an existing entry as it is, so a session that takes its own lock again
    // gets true and the first holder data stays. If session 5 holds patient 12, session 7 gets
    // false.
    auto [it, inserted] = FLocks.try_emplace(patient, holder);
    return inserted || it->second.SessionId == holder.SessionId;
}

std::optional<TLockHolder> TLockTable::Holder(std::int64_t patient) const {
    std::lock_guard guard(FMutex);
    auto it = FLocks.find(patient);
    if (it == FLocks.end())
        return std::nullopt;
    return it->second;
}

bool TLockTable::HeldBy(std::int64_t patient, std::uint64_t session) const {
    std::lock_guard guard(FMutex);
    auto it = FLocks.find(patient);
    return it != FLocks.end() && it->second.SessionId == session;
}

bool TLockTable::Release(std::int64_t patient) {
    std::lock_guard guard(FMutex);
    return FLocks.erase(patient) > 0;
}

void TLockTable::ReleaseSession(std::uint64_t session) {
    std::lock_guard guard(FMutex);
    // The map is keyed by patient, so finding a session's locks means going through all entries.
    std::erase_if(FLocks, [session](const auto& entry) { return entry.second.SessionId == session; });
}

std::vector<std::int64_t> TLockTable::LockedPatients() const {
    std::lock_guard guard(FMutex);
    std::vector<std::int64_t> patients;
    patients.reserve(FLocks.size());
    for (const auto& [patient, holder] : FLocks)
        patients.push_back(patient);
    return patients;
}
