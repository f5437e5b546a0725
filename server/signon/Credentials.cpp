/*
 * Makes and checks the stored forms of user codes with libsodium. Each code goes through
 * NormalizeCode first, so storing and checking agree on capitals. SetUserCodes writes a salted
 * hash for each code given, which CodeMatches later verifies. For an access code it also writes
 * the keyed hash from AccessLookup, using the key that AccessLookupKey reads or creates in the
 * settings table.
 */
#include "server/signon/Credentials.h"

#include "server/store/Database.h"

#include <sodium.h>

#include <atomic>
#include <cctype>
#include <stdexcept>

namespace {

// The static runs sodium_init once, even when several threads arrive together. A failure is
// remembered too, so every later call throws as well.
void EnsureSodium() {
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}

// sodium_bin2hex also writes a closing zero byte, so the buffer is one longer than the digits and
// that byte is then removed: 32 bytes give 64 characters.
std::string ToHex(const unsigned char* bytes, std::size_t size) {
    std::string hex(size * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), bytes, size);
    hex.pop_back();
    return hex;
}

// Atomic because codes may be hashed on several threads at once. It is raised before the
// computation, so failed ones count too.
std::atomic<std::uint64_t> GHashComputations{0};

} // namespace

std::uint64_t HashComputations() {
    return GHashComputations.load();
}

std::string NormalizeCode(std::string_view code) {
    std::string out(code);
    // toupper needs a value in the unsigned char range; a negative char would be undefined
    // behaviour.
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The salt is random, so the same code gives a different string each time; compare through
// CodeMatches, never by equality.
std::string HashCode(std::string_view code, const THashCost& cost) {
    EnsureSodium();
    const std::string normal = NormalizeCode(code);
    char out[crypto_pwhash_STRBYTES];
    ++GHashComputations;
    // Costs below libsodium's minimum are raised to it, since the library refuses smaller ones.
    const unsigned long long ops =
        std::max<unsigned long long>(cost.OpsLimit, crypto_pwhash_argon2id_OPSLIMIT_MIN);
    const std::size_t mem = std::max<std::size_t>(cost.MemLimit, crypto_pwhash_argon2id_MEMLIMIT_MIN);
    if (crypto_pwhash_str_alg(out, normal.data(), normal.size(), ops, mem, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("out of memory while hashing a code");
    sodium_memzero(const_cast<char*>(normal.data()), normal.size());
    return out;
}

bool CodeMatches(std::string_view hash, std::string_view code) {
    EnsureSodium();
    // A hash string with its closing zero fits in crypto_pwhash_STRBYTES, so anything that long
    // cannot be one. These cases return without a computation and are not counted.
    if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    // The library expects a zero-terminated string, which a string_view does not promise. Salt and
    // cost are read from the hash itself, so hashes made at an earlier cost still verify.
    const std::string h(hash);
    const std::string normal = NormalizeCode(code);
    ++GHashComputations;
    const bool ok = crypto_pwhash_str_verify(h.c_str(), normal.data(), normal.size()) == 0;
    sodium_memzero(const_cast<char*>(normal.data()), normal.size());
    return ok;
}

std::string AccessLookupKey(TDatabase& db) {
    EnsureSodium();
    std::string key = db.QueryText("SELECT value FROM settings WHERE key = 'access_lookup_key'");
    if (!key.empty())
        return key;
    unsigned char bytes[crypto_generichash_KEYBYTES];
    randombytes_buf(bytes, sizeof bytes);
    key = ToHex(bytes, sizeof bytes);
    // Two connections starting at once: the first key written wins, both read it back.
    TStatement st = db.Prepare("INSERT OR IGNORE INTO settings(key, value) VALUES('access_lookup_key', ?)");
    st.Bind(1, key);
    st.Run();
    // Read back rather than returning the local key, which is not the stored one if the insert was
    // ignored.
    return db.QueryText("SELECT value FROM settings WHERE key = 'access_lookup_key'");
}

// Unsalted, so the same key and code always give the same text and the row can be found by
// equality. Values stored under one key cannot be found with another.
std::string AccessLookup(std::string_view key, std::string_view accessCode) {
    EnsureSodium();
    unsigned char keyBytes[crypto_generichash_KEYBYTES];
    std::size_t keyLength = 0;
    if (sodium_hex2bin(keyBytes, sizeof keyBytes, key.data(), key.size(), nullptr, &keyLength, nullptr) != 0)
        throw std::runtime_error("the access lookup key is damaged");
    const std::string normal = NormalizeCode(accessCode);
    unsigned char out[32];
    crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(normal.data()), normal.size(),
                       keyBytes, keyLength);
    return ToHex(out, sizeof out);
}

void SetUserCodes(TDatabase& db, std::int64_t userId, std::string_view access, std::string_view verify,
                  std::string_view signature, const THashCost& cost) {
    if (!access.empty()) {
        // Both columns change in one statement, so the value that finds the row and the hash that
        // verifies it always belong to the same code.
        TStatement st = db.Prepare("UPDATE users SET access_lookup = ?, access_hash = ? WHERE id = ?");
        st.Bind(1, AccessLookup(AccessLookupKey(db), access)).Bind(2, HashCode(access, cost)).Bind(3, userId);
        st.Run();
    }
    if (!verify.empty()) {
        TStatement st = db.Prepare("UPDATE users SET verify_hash = ? WHERE id = ?");
        st.Bind(1, HashCode(verify, cost)).Bind(2, userId);
        st.Run();
    }
    if (!signature.empty()) {
        TStatement st = db.Prepare("UPDATE users SET esig_hash = ? WHERE id = ?");
        st.Bind(1, HashCode(signature, cost)).Bind(2, userId);
        st.Run();
    }
}
