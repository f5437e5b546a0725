#pragma once
// Access, verify and electronic-signature codes are kept only as Argon2id hashes. Codes are
// compared without regard to letter case (the sign-on window types them in capitals), so every
// code is turned to capitals before it is hashed or checked.
//
// An access code must also find its user, which a salted hash cannot do: the user row carries a
// keyed hash (BLAKE2b with the server's lookup key, kept in the settings table) to find the row,
// and the Argon2id hash to verify the code.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class TDatabase;

struct THashCost {
    unsigned long long OpsLimit = 2;
    std::size_t MemLimit = 19u * 1024u * 1024u;
};

std::string NormalizeCode(std::string_view code);

// An Argon2id hash string of the normalised code.
std::string HashCode(std::string_view code, const THashCost& cost);
// Whether the code matches a hash made by HashCode (false for an empty or damaged hash).
bool CodeMatches(std::string_view hash, std::string_view code);
// How many Argon2id computations (hashes made and checked) the process has run.
std::uint64_t HashComputations();

// The server's lookup key (hex), created at random on first use.
std::string AccessLookupKey(TDatabase& db);
// The keyed hash (hex) of the normalised access code.
std::string AccessLookup(std::string_view key, std::string_view accessCode);

// Sets a user's codes (empty text leaves that code as it is).
void SetUserCodes(TDatabase& db, std::int64_t userId, std::string_view access, std::string_view verify,
                  std::string_view signature, const THashCost& cost);
