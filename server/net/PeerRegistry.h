#pragma once
// Who is connected: open connections per client address and in all, so a flood from one address
// cannot take every slot, and a log that says once per address what keeps happening to it.
// Connections that have not signed on may take only part of the places: the rest stays for
// signed-on sessions, however many strangers connect.
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

class TPeerRegistry {
public:
    using TClockFn = std::function<std::chrono::steady_clock::time_point()>;
    using TSinkFn = std::function<void(std::string_view)>;

    // `sink` receives the log lines (the server log by default); `clock` is for tests.
    TPeerRegistry(std::size_t maxConnections, std::size_t maxPerAddress, TSinkFn sink = {},
                  TClockFn clock = {});

    // At most this many connections not signed on (all of them unless told).
    void SetMaxNotSignedOn(std::size_t count);

    enum class TAdmission { Admitted, TooManyInAll, TooManyFromAddress, TooManyNotSignedOn };
    // Counts a new connection from `address`, not yet signed on, when there is room for it.
    TAdmission Admit(const std::string& address);
    // An admitted connection has signed on (once per connection).
    void SignedOn();
    // An admitted connection has closed; `signedOn` when SignedOn() was called for it.
    void Leave(const std::string& address, bool signedOn = false);
    std::size_t Open() const;
    std::size_t NotSignedOn() const;

    // Writes "<line> (from ADDRESS)" unless a line of the same kind for the same address went out
    // within the last minute; those are counted, and the count goes with the next line written.
    void LogOnce(const std::string& address, std::string_view kind, std::string_view line);

    static constexpr std::chrono::seconds kLogWindow{60};
    static constexpr std::size_t kForgetAt = 1024;

private:
    struct TLogged {
        std::chrono::steady_clock::time_point Last{};
        std::size_t Held = 0;
    };

    std::size_t FMaxConnections;
    std::size_t FMaxPerAddress;
    std::size_t FMaxNotSignedOn;
    TSinkFn FSink;
    TClockFn FClock;
    mutable std::mutex FMutex;
    std::size_t FOpen = 0;
    std::size_t FNotSignedOn = 0;
    std::map<std::string, std::size_t> FPerAddress;
    std::map<std::pair<std::string, std::string>, TLogged, std::less<>> FLogged;
};
