#pragma once
// The texts shown for socket and broker error codes.
#include <string>

inline constexpr int kCodeInterrupted = 10004;
inline constexpr int kCodeTimedOut = 10060;
inline constexpr int kCodeServerError = 20002;
inline constexpr int kCodeSignOnNotCompleted = 20004;
inline constexpr int kCodeConnectionList = 20005;
inline constexpr int kCodeStsToken = 20007;
inline constexpr int kCodeIncompleteReads = 20008;

// The table text for `code`; an unknown code gives its decimal number, 0 "No error code returned".
std::string ErrorMnemonic(int code);

// How many codes have a text of their own.
int ErrorTableSize();
