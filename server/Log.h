#pragma once
// The server's concise log on stderr: start, stop, sessions, sign-ons, refusals. Never a secret:
// callers pass user names and addresses, never codes or argument values.
//
// Whatever a client sent may end up in a line (a procedure name, a context name, a parse fault),
// so every line is written with its control characters, its backslashes and every byte outside
// printable ASCII as \xNN escapes (one line stays one line), and is cut at kLogLineLimit bytes.
// Values a client chose are passed through LogValue, which cuts them much shorter.
#include <cstddef>
#include <string>
#include <string_view>

inline constexpr std::size_t kLogLineLimit = 1024;
inline constexpr std::size_t kLogValueLimit = 64;

// Each line carries its priority: errors (a full disk, a damaged database, a failed sync) as
// errors, refusals and protocol faults as warnings, the rest as info. Under systemd (stderr is the
// journal: JOURNAL_STREAM is set) a line starts with the priority as "<3>", "<4>" or "<6>", which
// the journal takes as the line's priority, so `journalctl -p warning` finds the first two.
enum class TLogPriority { Error = 3, Warning = 4, Info = 6 };

void SetLogEnabled(bool enabled);
void LogLine(std::string_view text); // info
void LogLine(TLogPriority priority, std::string_view text);

// One line as written: the priority prefix (when `journal`), the time stamp and the escaped text.
std::string FormatLogLine(TLogPriority priority, std::string_view stamp, std::string_view text, bool journal);

// The value cut to `limit` bytes, with the full size noted after a cut one.
std::string LogValue(std::string_view value, std::size_t limit = kLogValueLimit);

// The text as LogLine writes it: control characters, backslashes and bytes outside printable
// ASCII as \xNN, cut at `limit` bytes of output.
std::string EscapedLogText(std::string_view text, std::size_t limit = kLogLineLimit);
