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
    // Before sign-on a request may be no larger than this (the sign-on calls are small).
    std::size_t MaxRequestBytesBeforeSignOn = 1024u * 1024u;
    // Arguments and list entries of one request together, after and before sign-on.
    std::size_t MaxRequestItems = 200000;
    std::size_t MaxRequestItemsBeforeSignOn = 10000;
    // Memory all sessions together may hold for requests being read and handled; a session that
    // would go past it is refused and closed. The first 64 KiB of each session are not counted.
    std::size_t MaxRequestMemory = 512u * 1024u * 1024u;
    // A session that sends nothing for this long is closed.
    std::chrono::seconds IdleLimit{30 * 60};
    // A request must arrive whole within this time of its first byte.
    std::chrono::seconds RequestDeadline{60};
    // A connection that has not signed on this long after it opened is closed.
    std::chrono::seconds SignOnDeadline{5 * 60};
    // A connection that has made no call after the handshake this long after it opened (it has not
    // begun to sign on) is closed. A client asks for its token between the handshake and its first
    // call, and a token service out of reach takes a while to say so: seconds, but not few.
    std::chrono::seconds SignOnStartDeadline{30};
    // Connections beyond these are answered with an error and closed.
    std::size_t MaxConnections = 1000;
    std::size_t MaxConnectionsPerAddress = 300;
    // Places of MaxConnections that connections not signed on cannot take; 0: a quarter of them.
    std::size_t ConnectionsKeptForSignedOn = 0;
    // The most the write-ahead log may hold: from a quarter on it is copied into the database and
    // truncated, the writers waiting for the last part; at half they wait for it (TDatabasePool).
    std::size_t MaxLogBytes = 64u * 1024u * 1024u;
    // Writes (calls that save, and rows a call writes outside a save, such as audit rows) one
    // session may make in a minute, a burst of that many at once included; further ones are
    // refused until the bucket fills again. A clinician completing a visit makes about a dozen
    // writes within seconds, and even a visit a minute all day stays below 30 a minute: 600 is
    // twenty times what a person at a keyboard reaches, while a script or a client stuck in a
    // loop is held to 10 a second. 0: no bound.
    int SessionWritesPerMinute = 600;
    // When the server stops, sessions still busy this long after (a client that stopped reading
    // its reply, for one) are closed; a call in flight still finishes, or is rolled back whole.
    std::chrono::milliseconds ShutdownGrace{5000};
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

    // Token sign-on: the token service's signing certificate (a PEM file) and the issuer its
    // assertions must name; without a certificate every token is refused. An assertion is taken
    // within TokenClockSkew of its validity window. TokenBindingText is the text agreed with the
    // clients for "JVS IAM BIND USER". TokenAudience is this server's name in the tokens'
    // audience restrictions (and their recipient, where they name one): a token meant for another
    // service of the organisation is refused, and without an audience every token is.
    std::string TokenCertificateFile;
    std::string TokenIssuer;
    std::string TokenAudience;
    std::chrono::seconds TokenClockSkew{120};
    std::string TokenBindingText = "TAVREL IDENTITY BINDING";

    // TLS on the broker port: the server's certificate (PEM, a chain is fine) and its key. Without
    // them the server speaks in clear, and only on a loopback address unless Plaintext is set.
    std::string TlsCertificateFile;
    std::string TlsKeyFile;
    bool Plaintext = false;
    // A TLS connection must complete its handshake within this time of opening.
    std::chrono::seconds TlsHandshakeDeadline{10};

    // Log sign-ons, sessions and refusals on stderr.
    bool Log = true;

    // Every read of a patient's data and every sign-on event leaves a row in the access audit
    // (kept beside the writes' audit rows). Off only to measure what it costs (the server bench).
    bool AccessAudit = true;
    // How long the retention command keeps audit rows, in days; 0: every row is kept.
    int AuditRetentionDays = 0;

    bool operator==(const TServerSettings&) const = default;
};
