#pragma once
// The server's concise log on stderr: start, stop, sessions, sign-ons, refusals. Never a secret:
// callers pass user names and addresses, never codes or argument values.
#include <string_view>

void SetLogEnabled(bool enabled);
void LogLine(std::string_view text);
