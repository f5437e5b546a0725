#pragma once
// The demo data set: users, divisions, two clinics with their parameter sets, indications and
// five patients whose dates are relative to the day of loading, so the demo always looks current.
// The demo codes live here only and are hashed as they are loaded.
#include "server/rpc/Clock.h"
#include "server/signon/Credentials.h"

#include <stdexcept>

class TDatabase;

class EDemoRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Loads the set into an empty, migrated database in one transaction, the demo lexicon from
// share/tavrel/lexicon beside the program included; throws EDemoRefused (and loads nothing) when
// the database already holds users or patients or the lexicon cannot be read.
void LoadDemoData(TDatabase& db, const THashCost& cost, TTimePoint loadDay);

// User numbers of the demo users, for tests.
inline constexpr std::int64_t kDemoProviderId = 10;
inline constexpr std::int64_t kDemoPharmacistId = 11;
inline constexpr std::int64_t kDemoExpiredId = 12;
