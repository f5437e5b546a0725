/*
 * Runs load sessions as chains of asio callbacks on one io_context: a session connects, plays the
 * setup requests, counts itself ready, polls for the start signal, then sends one timed request at
 * a time until the deadline. Next picks the step, Send and Receive carry it out and lead back to
 * Next, and Finish ends the chain. TShared links the sessions to RunAsyncLoad, which waits for the
 * ready count before it sets the deadline and then the signal.
 */
#include "AsyncLoad.h"

#include "broker/wire/Reply.h"

#include <asio.hpp>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using TSteady = std::chrono::steady_clock;

struct TShared {
    const std::vector<std::string>& Setup;
    const std::vector<std::vector<std::string>>& Timed;
    std::atomic<int> Ready{0};
    std::atomic<bool> Go{false};
    // Not atomic: it is written before Go is set and read only after Go is seen true, which orders
    // the two.
    TSteady::time_point Deadline{};
    std::mutex Mutex;
    TLoadResult Result;
};

// Each pending handler holds a shared_ptr to the session, so the session lives until a handler
// ends without starting another operation.
class TLoadSession : public std::enable_shared_from_this<TLoadSession> {
public:
    // The strand keeps one session's handlers from overlapping across the pool. The streams must
    // not be empty, and they are shared out by remainder: with 256 of them, session 300 gets
    // number 44.
    TLoadSession(asio::io_context& io, TShared& shared, std::size_t index)
        : FSocket(asio::make_strand(io)), FTimer(FSocket.get_executor()), FShared(shared),
          FTimed(shared.Timed[index % shared.Timed.size()]) {}

    void Start(const asio::ip::tcp::endpoint& endpoint) {
        FSocket.async_connect(endpoint, [self = shared_from_this()](asio::error_code ec) {
            if (ec)
                return self->Fail();
            self->FSocket.set_option(asio::ip::tcp::no_delay(true));
            self->Next();
        });
    }

private:
    void Next() {
        if (FStep < FShared.Setup.size())
            return Send(FShared.Setup[FStep], false);
        if (!FCounted) {
            FCounted = true;
            ++FShared.Ready;
        }
        if (!FShared.Go.load()) {
            // Wait for every session to be ready, so the timed part really runs them side by side.
            FTimer.expires_after(std::chrono::milliseconds(1));
            FTimer.async_wait([self = shared_from_this()](asio::error_code) { self->Next(); });
            return;
        }
        // Checked only between calls, so a call under way at the deadline can still complete and
        // be counted.
        if (TSteady::now() >= FShared.Deadline)
            return Finish();
        Send(FTimed[FTimedIndex], true);
    }

    void Send(const std::string& request, bool timed) {
        FSentAt = TSteady::now();
        FReader.Reset();
        // The buffer refers to the request without copying it; the text stays valid because it
        // lives in the caller's vectors, which outlast the pool.
        asio::async_write(FSocket, asio::buffer(request),
                          [self = shared_from_this(), timed](asio::error_code ec, std::size_t) {
                              if (ec)
                                  return self->Fail();
                              self->Receive(timed);
                          });
    }

    void Receive(bool timed) {
        FSocket.async_read_some(
            asio::buffer(FChunk), [self = shared_from_this(), timed](asio::error_code ec, std::size_t n) {
                if (ec)
                    return self->Fail();
                self->FReader.Feed(std::string_view(self->FChunk.data(), n));
                if (!self->FReader.Complete())
                    return self->Receive(timed);
                if (timed) {
                    self->FLatencies.push_back(
                        std::chrono::duration<double, std::milli>(TSteady::now() - self->FSentAt).count());
                    self->FErrors += self->FReader.IsServerError() ? 1 : 0;
                    self->FTimedIndex = (self->FTimedIndex + 1) % self->FTimed.size();
                } else {
                    self->FErrors += self->FReader.IsServerError() ? 1 : 0;
                    ++self->FStep;
                }
                self->Next();
            });
    }

    void Fail() {
        ++FErrors;
        // A session that fails before it was ready must still count, or RunAsyncLoad would wait
        // forever; FCounted keeps a later failure from counting twice.
        if (!FCounted) {
            FCounted = true;
            ++FShared.Ready;
        }
        Finish();
    }

    void Finish() {
        if (FFinished)
            return;
        FFinished = true;
        asio::error_code ec;
        FSocket.close(ec);
        // Latencies stay in the session until here, so the lock is taken once per session and not
        // per call.
        std::lock_guard guard(FShared.Mutex);
        FShared.Result.LatenciesMs.insert(FShared.Result.LatenciesMs.end(), FLatencies.begin(),
                                          FLatencies.end());
        FShared.Result.Errors += FErrors;
    }

    asio::ip::tcp::socket FSocket;
    asio::steady_timer FTimer;
    TShared& FShared;
    const std::vector<std::string>& FTimed;
    TReplyReader FReader;
    std::array<char, 32768> FChunk{};
    std::size_t FStep = 0;
    std::size_t FTimedIndex = 0;
    bool FCounted = false;
    bool FFinished = false;
    TSteady::time_point FSentAt{};
    std::vector<double> FLatencies;
    std::size_t FErrors = 0;
};

} // namespace

TLoadResult RunAsyncLoad(unsigned short port, int sessions, double seconds,
                         const std::vector<std::string>& setup,
                         const std::vector<std::vector<std::string>>& timed, int threads) {
    asio::io_context io;
    TShared shared{setup, timed, {}, {}, {}, {}, {}};
    const asio::ip::tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), port);
    // The connects are queued before the threads start, because io.run returns at once when it has
    // no work.
    for (int i = 0; i < sessions; ++i)
        std::make_shared<TLoadSession>(io, shared, static_cast<std::size_t>(i))->Start(endpoint);
    std::vector<std::thread> pool;
    for (int i = 0; i < threads; ++i)
        pool.emplace_back([&io] { io.run(); });
    while (shared.Ready.load() < sessions)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto begun = TSteady::now();
    shared.Deadline =
        begun + std::chrono::duration_cast<TSteady::duration>(std::chrono::duration<double>(seconds));
    shared.Go.store(true);
    for (auto& thread : pool)
        thread.join();
    shared.Result.Seconds = std::chrono::duration<double>(TSteady::now() - begun).count();
    return std::move(shared.Result);
}
