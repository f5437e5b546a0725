#include "server/Log.h"

#include "server/rpc/Dates.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

namespace {
std::atomic<bool> GLogEnabled{true};
std::mutex GLogMutex;
} // namespace

void SetLogEnabled(bool enabled) {
    GLogEnabled.store(enabled);
}

void LogLine(std::string_view text) {
    if (!GLogEnabled.load())
        return;
    const std::string stamp = IsoText(LocalDateTime(std::chrono::system_clock::now()));
    std::lock_guard guard(GLogMutex);
    std::fprintf(stderr, "%s %.*s\n", stamp.c_str(), static_cast<int>(text.size()), text.data());
    std::fflush(stderr);
}
