// The cheap reads run on the network thread that read them: they are answered while every
// database worker is held (inside a handler here, so nothing depends on timing), and the table
// refuses to let a write run there.
#include "server/TestServer.h"
#include "server/WireClient.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

// One client occupies the only database worker inside a handler while a second client asks for the
// reads. They can be answered only if they do not need that worker.
TEST(CheapReadTest, AnsweredWhileEveryDatabaseWorkerIsHeld) {
    TTestServer server(
        TTestServerOptions{.Demo = true, .Threads = 2, .Log = false, .Adjust = [](TServerSettings& s) {
                               // With a second worker a read could be answered there, and the test
                               // would pass without proving anything.
                               s.DatabaseWorkers = 1;
                           }});
    TWireClient holder;
    holder.Connect(server.Port());
    holder.SignOnProvider();
    TWireClient reader;
    // Well below the 30 seconds the handler holds on, so a read stuck behind the worker fails here
    // before the worker frees itself.
    reader.ReceiveTimeoutSeconds = 5;
    reader.Connect(server.Port());
    reader.SignOnProvider();

    std::mutex mutex;
    std::condition_variable changed;
    bool running = false;
    bool released = false;
    server.Server().Procedures().Add(
        "KDTV TEST HOLD",
        [&](TRpcContext&, const TRpcArgs&) {
            // The wait below gives the mutex up while it sleeps, which lets the test set released.
            std::unique_lock lock(mutex);
            running = true;
            changed.notify_all();
            // Released by the test; the limit only keeps a broken server from hanging the suite.
            changed.wait_for(lock, std::chrono::seconds(30), [&] { return released; });
            return std::string("held");
        },
        TAccess::Anyone);
    // Call waits for its reply, so it needs a thread of its own.
    std::thread held([&holder] { EXPECT_EQ(holder.Call("KDTV TEST HOLD").Text, "held"); });
    {
        std::unique_lock lock(mutex);
        // Returns at once if the handler was already running, so an early notification is not
        // lost.
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(30), [&] { return running; }));
    }

    const struct {
        const char* Procedure;
        std::vector<std::string> Args;
        // Empty accepts whatever text comes back; only arrival and the error flag count then.
        std::string Begins;
    } reads[] = {
        {"KDTV PATIENT", {"100"}, "100^DOE,JOHN Q"},
        {"KDTV1 FLOWTT", {"100"}, ""},
        {"KDWU HASKEY", {"PROVIDER"}, "1"},
        {"QKB IM HERE", {}, "1"},
    };
    for (const auto& read : reads) {
        std::vector<TWireArgument> args;
        for (const std::string& arg : read.Args)
            args.push_back(LiteralArg(arg));
        const TWireReply reply = reader.Call(read.Procedure, std::move(args));
        EXPECT_TRUE(reply.Received) << read.Procedure << " waited for the held worker";
        EXPECT_FALSE(reply.IsError) << read.Procedure << ": " << reply.Text;
        EXPECT_EQ(reply.Text.substr(0, read.Begins.size()), read.Begins) << read.Procedure;
    }
    {
        std::lock_guard lock(mutex);
        released = true;
    }
    changed.notify_all();
    // The handler uses this test's locals by reference, so its call has to end before they go.
    held.join();
}

TEST(CheapReadTest, OnlyARegisteredReadMayRunOnTheNetworkThread) {
    TProcedureTable table;
    table.Add("TEST READ", [](TRpcContext&, const TRpcArgs&) { return std::string(); });
    table.AddWrite(
        "TEST WRITE", [](TRpcContext&, const TRpcArgs&) { return std::string(); }, NoLockBecause("a test"));
    EXPECT_THROW(table.RunOnNetworkThread("TEST WRITE"), std::logic_error);
    EXPECT_THROW(table.RunOnNetworkThread("TEST MISSING"), std::logic_error);
    // The refused request must leave the write where it was.
    EXPECT_EQ(table.Find("TEST WRITE")->RunsOn, TRunsOn::Worker);
    table.RunOnNetworkThread("TEST READ");
    EXPECT_EQ(table.Find("TEST READ")->RunsOn, TRunsOn::NetworkThread);
}

} // namespace
