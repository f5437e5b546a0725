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

void SetLogEnabled(bool enabled);
void LogLine(std::string_view text);

// The value cut to `limit` bytes, with the full size noted after a cut one.
std::string LogValue(std::string_view value, std::size_t limit = kLogValueLimit);

// The text as LogLine writes it: control characters, backslashes and bytes outside printable
// ASCII as \xNN, cut at `limit` bytes of output.
std::string EscapedLogText(std::string_view text, std::size_t limit = kLogLineLimit);
