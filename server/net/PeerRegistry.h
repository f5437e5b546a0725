#pragma once
// Who is connected: open connections per client address and in all, so a flood from one address
// cannot take every slot, and a log that says once per address what keeps happening to it.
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

    enum class TAdmission { Admitted, TooManyInAll, TooManyFromAddress };
    // Counts a new connection from `address` when there is room for it.
    TAdmission Admit(const std::string& address);
    // An admitted connection has closed.
    void Leave(const std::string& address);
    std::size_t Open() const;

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
    TSinkFn FSink;
    TClockFn FClock;
    mutable std::mutex FMutex;
    std::size_t FOpen = 0;
    std::map<std::string, std::size_t> FPerAddress;
    std::map<std::pair<std::string, std::string>, TLogged, std::less<>> FLogged;
};
