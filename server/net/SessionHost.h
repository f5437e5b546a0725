#pragma once
// What a session needs of the server that accepted it. The server implements it, so the session
// layer knows this much of the server and no more (and the server and its sessions do not
// include each other).
#include <asio.hpp>

#include <chrono>
#include <cstdint>
#include <string_view>

struct TServerSettings;
class TDispatcher;
class THashQueue;
class TLockTable;
class TMemoryBudget;
class TPeerRegistry;

class ISessionHost {
public:
    virtual const TServerSettings& Settings() const = 0;
    virtual TDispatcher& Dispatcher() = 0;
    virtual TLockTable& Locks() = 0;
    // Whether a call checks a code and so runs on the hashing queue.
    virtual bool RunsApart(std::string_view procedure) const = 0;
    // Where a call that checks no code runs, off the network threads.
    virtual asio::thread_pool& WorkersFor(std::string_view procedure) = 0;
    // Whether a call is a cheap read that runs on the network thread that read it.
    virtual bool RunsOnNetworkThread(std::string_view procedure) const = 0;
    virtual THashQueue& HashQueue() = 0;
    // How long to wait for the rest of a request whose counts run past its byte 4.
    virtual std::chrono::milliseconds IncompleteGrace() const = 0;
    // Open connections per address and in all, and the once-per-address log.
    virtual TPeerRegistry& Peers() = 0;
    // The memory sessions may hold for their requests.
    virtual TMemoryBudget& RequestMemory() = 0;
    // Called by a session as it closes.
    virtual void Forget(std::uint64_t sessionId) = 0;

protected:
    ~ISessionHost() = default;
};
