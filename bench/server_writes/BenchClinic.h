#pragma once
// The clinic of the benchmarks that sign on many sessions and save visits: one clinic, and for
// each session a user (kBenchFirstUser + session) with codes of its own and an enrolled patient
// (kBenchFirstPatient + session), so that sessions never wait for each other's record lock.
#include <cstdint>
#include <string>

constexpr std::int64_t kBenchFirstPatient = 1001;
constexpr std::int64_t kBenchFirstUser = 501;

// `tag` names the users and their codes ("BENCH", "SOAK"), so each benchmark's fixture is its own.
std::string BenchAccessCode(const std::string& tag, int session);
std::string BenchVerifyCode(const std::string& tag, int session);

// Creates the database at `path` with the schema and the clinic for `sessions` sessions.
void BuildBenchClinic(const std::string& path, int sessions, const std::string& tag);
