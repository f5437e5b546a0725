/*
 * Prepares a database in a temporary folder, then runs a TServer on it inside the test process.
 * The schema and demo data go in through a connection that is closed before the server is created.
 * The settings are kept so that a restart can build a new server on the same files.
 */
#include "TestServer.h"

#include "server/demo/DemoData.h"
#include "server/store/Schema.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

TTestServer::TTestServer() : TTestServer(TTestServerOptions{}) {}

TTestServer::TTestServer(TTestServerOptions options) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tavrel-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary directory");
    FDirectory = pattern;
    FDatabasePath = FDirectory + "/tavrel.db";

    TServerSettings settings;
    settings.DatabasePath = FDatabasePath;
    settings.ListenAddress = "127.0.0.1";
    settings.Port = 0;
    settings.Threads = options.Threads;
    settings.Log = options.Log;
    // The cheapest Argon2id parameters keep sign-ons in tests fast; the checks are the same.
    settings.HashOpsLimit = 1;
    settings.HashMemLimit = 8192;
    // Runs after the defaults, so a test can override them; changed hash costs also reach the demo
    // data below.
    if (options.Adjust)
        options.Adjust(settings);

    {
        TDatabase db(FDatabasePath);
        MigrateSchema(db);
        if (options.Demo)
            LoadDemoData(db, THashCost{settings.HashOpsLimit, settings.HashMemLimit},
                         std::chrono::system_clock::now());
    }
    FSettings = settings;
    FServer = std::make_unique<TServer>(settings);
    FServer->SetIncompleteGrace(std::chrono::milliseconds(200));
    FServer->Start();
}

void TTestServer::Stop() {
    FServer->Stop();
    FServer->Wait();
}

void TTestServer::Restart() {
    // Read while the server object still exists; the saved settings may still hold port 0, which
    // would give a different port.
    const unsigned short port = FServer->Port();
    Stop();
    FServer.reset();
    TServerSettings settings = FSettings;
    settings.Port = port;
    FServer = std::make_unique<TServer>(settings);
    // The grace period belongs to the server object, so the new one needs it set again.
    FServer->SetIncompleteGrace(std::chrono::milliseconds(200));
    FServer->Start();
}

TTestServer::~TTestServer() {
    FServer->Stop();
    FServer->Wait();
    // The server and the test's own connection are both gone before their database files are
    // removed.
    FServer.reset();
    FDb.reset();
    std::error_code ec;
    std::filesystem::remove_all(FDirectory, ec);
}

// Opened on first use and then kept, also across Stop() and Restart().
TDatabase& TTestServer::Db() {
    if (!FDb)
        FDb = std::make_unique<TDatabase>(FDatabasePath);
    return *FDb;
}
