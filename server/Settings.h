#pragma once
// What the server is told at start; nothing here is a secret.
#include <chrono>
#include <cstddef>
#include <string>

struct TServerSettings {
    std::string DatabasePath;
    std::string ListenAddress = "::";
    unsigned short Port = 9200;
    int Threads = 0; // network threads; 0: chosen by the server (see TServer::Start)
    // Threads that run the calls (database work); 0: chosen by the server. The clinic reports run
    // on ReportWorkers of their own, so slow reports never hold the workers of other calls.
    int DatabaseWorkers = 0;
    int ReportWorkers = 0;

    // Requests larger than this are refused and the connection closed.
    std::size_t MaxRequestBytes = 16u * 1024u * 1024u;
    // A session that sends nothing for this long is closed.
    std::chrono::seconds IdleLimit{30 * 60};
    // After this many failed sign-ons for one access code (or wrong signature codes of one user),
    // further attempts are refused for LockoutPeriod, except, for an access code, from a place
    // where it signed on successfully within TrustedPlacePeriod. One place (an IPv4 address, an
    // IPv6 /64) may fail AddressLockoutThreshold times; it is forgiven one failure every
    // LockoutPeriod / LockoutThreshold.
    int LockoutThreshold = 5;
    std::chrono::seconds LockoutPeriod{5 * 60};
    int AddressLockoutThreshold = 20;
    std::chrono::seconds TrustedPlacePeriod{30 * 24 * 60 * 60};

    // Argon2id cost of new code hashes: 2 passes over 19 MiB (below libsodium's INTERACTIVE, which
    // takes 64 MiB per sign-on); tests lower it to the minimum. A stored hash keeps its own cost.
    unsigned long long HashOpsLimit = 2;
    std::size_t HashMemLimit = 19u * 1024u * 1024u;
    // The calls that check codes run on HashThreads threads of their own; at most HashQueueLimit
    // wait, at most HashQueuePerSource of one user or place, and further ones are refused.
    int HashThreads = 2;
    std::size_t HashQueueLimit = 1024;
    std::size_t HashQueuePerSource = 256;

    // The sign-on setup texts.
    std::string ServerName = "TAVREL";
    std::string Volume = "TVL";
    std::string Uci = "CLN";
    std::string DomainName = "TAVREL.CLINIC";
    bool ProductionAccount = false;

    // "QKB GET BROKER INFO": the server's time-out in seconds (the keep-alive runs at 45 % of it).
    int BrokerTimeoutSeconds = 180;

    // Log sign-ons, sessions and refusals on stderr.
    bool Log = true;
};
