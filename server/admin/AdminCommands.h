#pragma once
// Administration from the command line: adding a user. Codes are read by the caller from
// standard input, never from the command line, and stored only as hashes.
#include "server/signon/Credentials.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

class TDatabase;

class EAdminRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TNewUser {
    std::string Name; // LAST,FIRST
    std::string Access;
    std::string Verify;    // must be changed at the first sign-on
    std::string Signature; // electronic signature code, may be empty
    std::vector<std::string> Keys;
};

// Adds the user with the anticoagulation context and the default division; returns the user's
// internal number. Refuses a name without a comma, short codes, or an access code already in use.
std::int64_t AddUser(TDatabase& db, const TNewUser& user, const THashCost& cost);
