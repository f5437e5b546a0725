// The server's entry for a request: bytes read as a request and, when they parse, handed to the
// dispatcher as a stranger, a signed-on user or a user in the anticoagulation context would send
// them. Every answer is a reply; nothing may crash, leak past the sanitizers or throw out of it.
#include "server/Server.h"
#include "server/demo/DemoData.h"
#include "server/store/Database.h"
#include "server/store/Schema.h"

#include "broker/wire/Request.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

TServer& FuzzServer() {
    static std::unique_ptr<TServer> server = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "tavrel-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        TServerSettings settings;
        settings.DatabasePath = pattern + "/tavrel.db";
        settings.ListenAddress = "127.0.0.1";
        settings.Port = 0;
        settings.Threads = 1;
        settings.Log = false;
        settings.HashOpsLimit = 1;
        settings.HashMemLimit = 8192;
        {
            TDatabase db(settings.DatabasePath);
            MigrateSchema(db);
            LoadDemoData(db, THashCost{settings.HashOpsLimit, settings.HashMemLimit},
                         std::chrono::system_clock::now());
        }
        auto made = std::make_unique<TServer>(settings);
        made->Start();
        return made;
    }();
    return *server;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    TServer& server = FuzzServer();
    const TParseOutcome parsed =
        ParseRequest(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    if (parsed.Status != TParseStatus::Complete || parsed.Request.Kind != TRequestKind::Call)
        return 0;
    TSessionState session;
    session.Id = 1000000 + data[0];
    session.Peer = "127.0.0.1:1";
    if (data[0] % 3 >= 1) {
        session.UserId = kDemoProviderId;
        session.Division = "612";
    }
    if (data[0] % 3 == 2)
        session.Contexts.insert("KDTV ANTICOAGULATION CONTEXT");
    const std::string reply =
        server.Dispatcher().Call(session, parsed.Request.Procedure, parsed.Request.Arguments);
    if (reply.empty() || reply.back() != '\x04')
        std::abort();
    server.Locks().ReleaseSession(session.Id);
    return 0;
}
