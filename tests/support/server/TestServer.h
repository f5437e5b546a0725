#pragma once
// The reference server in-process for tests: a fresh temporary database (demo data optional),
// listening on 127.0.0.1 at a free port, stopped and removed in the destructor.
//
//     TTestServer server;                         // demo data, 2 worker threads
//     TWireClient client;
//     client.Connect(server.Port());
//     client.SignOn("PROV1234", "PROV1234!!");
#include "server/Server.h"
#include "server/store/Database.h"

#include <functional>
#include <memory>
#include <string>

struct TTestServerOptions {
    bool Demo = true;
    int Threads = 2;
    bool Log = false; // the server's stderr log
    // Settings changed before the server starts (lockout, idle limit, sizes ...).
    std::function<void(TServerSettings&)> Adjust;
};

class TTestServer {
public:
    TTestServer();
    explicit TTestServer(TTestServerOptions options);
    ~TTestServer();
    TTestServer(const TTestServer&) = delete;
    TTestServer& operator=(const TTestServer&) = delete;

    unsigned short Port() const { return FServer->Port(); }
    std::string Host() const { return "127.0.0.1"; }
    TServer& Server() { return *FServer; }
    const std::string& DatabasePath() const { return FDatabasePath; }
    // A connection of the test's own, for fixtures and for checking what was stored.
    TDatabase& Db();
    // The server's clock, for pinning "now".
    TClock& Clock() { return FServer->Clock(); }
    // Stops the server (its sessions end, as when it goes down under a client), keeping the
    // database; Restart starts it again at the same port on the same database.
    void Stop();
    void Restart();

private:
    std::string FDirectory;
    std::string FDatabasePath;
    std::unique_ptr<TDatabase> FDb;
    std::unique_ptr<TServer> FServer;
    TServerSettings FSettings;
};
