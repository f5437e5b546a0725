/*
 * Writes log lines to stderr from several threads at once. LogLine takes the time, has
 * FormatLogLine build the complete line through EscapedLogText, and takes the mutex only for the
 * write. Lines therefore stay whole, but two threads may write theirs in another order than their
 * stamps.
 */
#include "server/Log.h"

#include "server/rpc/Dates.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace {
std::atomic<bool> GLogEnabled{true};
std::mutex GLogMutex;
} // namespace

void SetLogEnabled(bool enabled) {
    GLogEnabled.store(enabled);
}

std::string LogValue(std::string_view value, std::size_t limit) {
    if (value.size() <= limit)
        return std::string(value);
    // The note comes on top of the limit: 100 bytes cut at 64 give 79.
    return std::string(value.substr(0, limit)) + "... (" + std::to_string(value.size()) + " bytes)";
}

std::string EscapedLogText(std::string_view text, std::size_t limit) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(std::min(text.size(), limit) + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Unsigned, since a negative char would index outside kHex below.
        const auto c = static_cast<unsigned char>(text[i]);
        const bool plain = c >= 0x20 && c < 0x7F && c != '\\';
        // An escape goes in whole or not at all: at limit 10 with 7 bytes out, its 4 do not fit.
        // The cut mark may then pass the limit by 6 bytes.
        if (out.size() + (plain ? 1 : 4) > limit) {
            out += " [cut]";
            break;
        }
        if (plain) {
            out.push_back(static_cast<char>(c));
        } else {
            out += "\\x";
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        }
    }
    return out;
}

std::string FormatLogLine(TLogPriority priority, std::string_view stamp, std::string_view text,
                          bool journal) {
    std::string line;
    if (journal)
        line = "<" + std::to_string(static_cast<int>(priority)) + ">";
    // Only the text is escaped and counted against the limit; the stamp goes in as given.
    line += stamp;
    line += ' ';
    line += EscapedLogText(text);
    line += '\n';
    return line;
}

void LogLine(std::string_view text) {
    LogLine(TLogPriority::Info, text);
}

void LogLine(TLogPriority priority, std::string_view text) {
    if (!GLogEnabled.load())
        return;
    // Looked up once, at the first line written.
    static const bool journal = std::getenv("JOURNAL_STREAM") != nullptr;
    const std::string stamp = IsoText(LocalDateTime(std::chrono::system_clock::now()));
    const std::string line = FormatLogLine(priority, stamp, text, journal);
    std::lock_guard guard(GLogMutex);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}
