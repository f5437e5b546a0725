#pragma once
// What the code sign-on and the token sign-on answer alike.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TDatabase;

// The host of a "host:port" peer text ("127.0.0.1:5000", "::1:5000").
std::string HostOf(const std::string& peer);

// The access/verify reply: line 0 the user's number ("0" when refused), 1 "may not sign on",
// 2 "verify code expired", 3 the message, 4 unused, 5 the count of greeting lines that follow.
std::vector<std::string> AvReply(std::string_view duz, bool mayNotSignOn, bool expired, std::string message,
                                 std::vector<std::string> greeting = {});

// The station of the user's default division (empty when he has none).
std::string DefaultDivision(TDatabase& db, std::int64_t user);

// The message for a sign-on refused by the lockout for `wait`.
std::string TooManyAttempts(std::chrono::seconds wait);
