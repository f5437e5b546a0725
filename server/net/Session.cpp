#include "server/net/Session.h"

#include "server/Log.h"
#include "server/Settings.h"
#include "server/audit/AccessLog.h"
#include "server/net/MemoryBudget.h"
#include "server/net/PeerAddress.h"
#include "server/net/PeerRegistry.h"
#include "server/rpc/Dispatcher.h"
#include "server/rpc/LockTable.h"
#include "server/signon/HashQueue.h"
#include "server/signon/SignOnGuard.h"

#include "broker/wire/Reply.h"
#include "broker/wire/Request.h"

#include <algorithm>
#include <memory>
#include <new>

namespace {

std::string PeerText(const asio::ip::tcp::socket& socket) {
    asio::error_code ec;
    const auto port = socket.remote_endpoint(ec).port();
    const auto address = PeerIp(socket, ec);
    return ec ? std::string("unknown") : address.to_string() + ":" + std::to_string(port);
}

// Every worker thread reads into one chunk of its own, made at its first read: a session holds
// no read space while it waits, and only the rest of a chunk after a request has ended is kept.
constexpr std::size_t kChunkSize = 64 * 1024;
// The most one TLS record carries.
constexpr std::size_t kTlsChunkSize = 16 * 1024;

char* WorkerChunk() {
    thread_local std::unique_ptr<char[]> chunk;
    if (!chunk)
        chunk = std::make_unique_for_overwrite<char[]>(kChunkSize);
    return chunk.get();
}

// The memory a session may use for its request without drawing on the server's budget, and the
// step in which it draws.
constexpr std::size_t kFreeAllowance = 64 * 1024;
constexpr std::size_t kBudgetStep = 1024 * 1024;

// Requests refused as unreadable (or sent before the handshake) that a connection may make. A
// client that speaks the protocol makes none, and the end of a request that does not parse cannot
// be known (its values may hold byte 4): without a bound, each byte 4 in the rest of it would be
// answered as a request of its own.
constexpr std::uint64_t kRefusalsBeforeClose = 3;

} // namespace

TSession::TSession(asio::ip::tcp::socket socket, ISessionHost& server, std::uint64_t id, std::string address,
                   std::shared_ptr<asio::ssl::context> tls)
    : FSocket(std::move(socket)), FTlsContext(std::move(tls)), FWatchTimer(FSocket.get_executor()),
      FGraceTimer(FSocket.get_executor()), FServer(server), FAddress(std::move(address)) {
    FState.Id = id;
    FState.Peer = PeerText(FSocket);
    if (FTlsContext)
        FTls = std::make_unique<asio::ssl::stream<asio::ip::tcp::socket&>>(FSocket, *FTlsContext);
}

TSession::~TSession() = default;

void TSession::Start() {
    LogLine("session " + std::to_string(FState.Id) + " open from " + FState.Peer);
    asio::error_code ec;
    FSocket.set_option(asio::ip::tcp::no_delay(true), ec);
    FSocket.non_blocking(true, ec);
    FOpened = FLastActivity = std::chrono::steady_clock::now();
    UpdateLimits();
    ArmWatchTimer();
    if (!FTls)
        return ReadMore();
    // The handshake runs here on the network thread, under the handshake deadline of the watch
    // timer; nothing is read as a request until it is done.
    FTls->async_handshake(asio::ssl::stream_base::server,
                          [self = shared_from_this()](const asio::error_code& ec) { self->OnHandshake(ec); });
}

void TSession::OnHandshake(const asio::error_code& ec) {
    if (FClosed)
        return;
    if (ec) {
        FServer.Peers().LogOnce(FAddress, "tls handshake",
                                "a connection was closed: its TLS handshake failed (" + ec.message() + ")");
        return Close("TLS handshake failed: " + ec.message());
    }
    FTlsReady = true;
    FLastActivity = std::chrono::steady_clock::now();
    SSL* ssl = FTls->native_handle();
    LogLine("session " + std::to_string(FState.Id) + " speaks " + SSL_get_version(ssl) + " with " +
            SSL_CIPHER_get_name(SSL_get_current_cipher(ssl)));
    ReadMore();
}

void TSession::OnTlsRead(const asio::error_code& ec, std::size_t size) {
    if (FClosed)
        return;
    if (ec) {
        const bool ended = ec == asio::error::eof || ec == asio::ssl::error::stream_truncated;
        return Close(ended ? "closed by client" : "read failed: " + ec.message());
    }
    try {
        FLastActivity = std::chrono::steady_clock::now();
        Consume(std::string_view(FTlsChunk.get(), size));
    } catch (const std::exception& e) {
        Fail("reading a request", e);
    }
}

void TSession::Shutdown() {
    asio::post(FSocket.get_executor(), [self = shared_from_this()] {
        self->FStopping = true;
        if (!self->FWriting)
            self->Close("server stopping");
    });
}

void TSession::CloseNow(const std::string& reason) {
    asio::post(FSocket.get_executor(), [self = shared_from_this(), reason] { self->Close(reason); });
}

void TSession::ReadMore() {
    if (FClosed || FReading || FWriting)
        return;
    FReading = true;
    if (FTls) {
        if (!FTlsChunk)
            FTlsChunk = std::make_unique_for_overwrite<char[]>(kTlsChunkSize);
        FTls->async_read_some(asio::buffer(FTlsChunk.get(), kTlsChunkSize),
                              [self = shared_from_this()](const asio::error_code& ec, std::size_t size) {
                                  self->FReading = false;
                                  self->OnTlsRead(ec, size);
                              });
        return;
    }
    FSocket.async_wait(asio::socket_base::wait_read, [self = shared_from_this()](const asio::error_code& ec) {
        self->FReading = false;
        self->OnReadable(ec);
    });
}

void TSession::OnReadable(const asio::error_code& waitError) {
    if (FClosed)
        return;
    if (waitError)
        return Close("read failed: " + waitError.message());
    try {
        char* chunk = WorkerChunk();
        asio::error_code ec;
        const std::size_t size = FSocket.read_some(asio::buffer(chunk, kChunkSize), ec);
        if (ec == asio::error::would_block || ec == asio::error::try_again)
            return ReadMore();
        if (ec)
            return Close(ec == asio::error::eof ? "closed by client" : "read failed: " + ec.message());
        FLastActivity = std::chrono::steady_clock::now();
        Consume(std::string_view(chunk, size));
    } catch (const std::exception& e) {
        Fail("reading a request", e);
    }
}

void TSession::UpdateLimits() {
    const TServerSettings& settings = FServer.Settings();
    TRequestLimits limits;
    limits.MaxBytes = settings.MaxRequestBytes;
    limits.MaxItems = settings.MaxRequestItems;
    if (FState.UserId == 0) {
        limits.MaxBytes = std::min(limits.MaxBytes, settings.MaxRequestBytesBeforeSignOn);
        limits.MaxItems = std::min(limits.MaxItems, settings.MaxRequestItemsBeforeSignOn);
    }
    FParser.SetLimits(limits);
}

bool TSession::AccountMemory() {
    const std::size_t inUse = FParser.MemoryInUse() + FPending.capacity();
    const std::size_t need = inUse > kFreeAllowance ? inUse - kFreeAllowance : 0;
    if (need <= FReserved)
        return true;
    const std::size_t more = (need - FReserved + kBudgetStep - 1) / kBudgetStep * kBudgetStep;
    if (!FServer.RequestMemory().TryTake(more))
        return false;
    FReserved += more;
    return true;
}

void TSession::GiveBackMemory() {
    if (FReserved > 0) {
        FServer.RequestMemory().Give(FReserved);
        FReserved = 0;
    }
}

void TSession::Consume(std::string_view bytes) {
    while (!FClosed) {
        if (bytes.empty())
            return ReadMore();
        const bool began = !FParser.InRequest();
        const TFeedResult fed = FParser.Feed(bytes);
        bytes.remove_prefix(fed.Used);
        if (began && FParser.InRequest())
            FRequestBegan = std::chrono::steady_clock::now();
        if (!AccountMemory()) {
            FServer.Peers().LogOnce(FAddress, "memory",
                                    "a session was closed: requests under way hold all the memory set aside "
                                    "for them");
            Send(BuildErrorReply("The server has no memory left for this request; try again later."),
                 "no memory left for its request");
            return;
        }
        switch (fed.Status) {
        case TFeedStatus::NeedMore:
            if (FParser.EndedAtEndByte())
                ArmGraceTimer();
            continue;
        case TFeedStatus::Complete:
            CancelGraceTimer();
            FPending.assign(bytes); // the next request, if any, is read once this one is answered
            return Dispatch(FParser.TakeRequest());
        case TFeedStatus::Malformed:
            CancelGraceTimer();
            GiveBackMemory();
            if (++FState.Faults == 1)
                LogLine(TLogPriority::Warning, "session " + std::to_string(FState.Id) +
                                                   " refused a request that does not parse: " +
                                                   LogValue(fed.Fault, kLogLineLimit / 4));
            if (++FRefused >= kRefusalsBeforeClose) {
                FPending.clear();
                Send(BuildErrorReply("The server could not read the request: " + fed.Fault),
                     std::to_string(FRefused) + " requests refused");
                return;
            }
            FPending.assign(bytes);
            Send(BuildErrorReply("The server could not read the request: " + fed.Fault), {});
            return;
        case TFeedStatus::TooLarge: {
            CancelGraceTimer();
            GiveBackMemory();
            const std::size_t limit = FParser.Limits().MaxBytes;
            LogLine(TLogPriority::Warning, "session " + std::to_string(FState.Id) +
                                               " refused a request larger than " + std::to_string(limit) +
                                               " bytes");
            FPending.clear();
            Send(BuildErrorReply("The request is larger than the server accepts (" + std::to_string(limit) +
                                 " bytes)."),
                 "request larger than " + std::to_string(limit) + " bytes");
            return;
        }
        }
    }
}

void TSession::ConsumePending() {
    // Moved out first: Consume keeps what is left of it in FPending again.
    const std::string pending = std::move(FPending);
    std::string().swap(FPending);
    Consume(pending);
}

void TSession::Dispatch(TParsedRequest request) {
    if (request.Kind == TRequestKind::Call && FHandshaken) {
        FCalled = true;
        if (FServer.RunsOnNetworkThread(request.Procedure))
            return RunHere(std::move(request));
        return RunApart(std::move(request));
    }
    std::string closeReason;
    std::string reply = HandleRequest(request, closeReason);
    request = {}; // its memory goes before the reply is written
    Send(std::move(reply), std::move(closeReason));
}

std::string TSession::HandleRequest(const TParsedRequest& request, std::string& closeReason) {
    switch (request.Kind) {
    case TRequestKind::Connect:
        FHandshaken = true;
        if (request.Arguments.size() > 2)
            FState.ClientName = request.Arguments[2].Value;
        return BuildReply("accept");
    case TRequestKind::Goodbye:
        closeReason = "goodbye";
        return BuildReply("#BYE#");
    case TRequestKind::Call:
        break;
    }
    if (!FHandshaken) {
        if (++FState.Faults == 1)
            LogLine(TLogPriority::Warning, "session " + std::to_string(FState.Id) +
                                               " refused a call before the connection handshake");
        if (++FRefused >= kRefusalsBeforeClose)
            closeReason = std::to_string(FRefused) + " requests refused";
        return BuildErrorReply("The connection handshake must come before any remote procedure call.");
    }
    return FServer.Dispatcher().Call(FState, request.Procedure, request.Arguments);
}

void TSession::RunHere(TParsedRequest request) {
    std::string reply;
    try {
        reply = FServer.Dispatcher().Call(FState, request.Procedure, std::move(request.Arguments));
    } catch (const std::exception& e) {
        return Fail("running a call", e); // out of memory above all: this session ends
    }
    request = {}; // its memory goes before the reply is written
    Send(std::move(reply), {});
}

void TSession::RunApart(TParsedRequest request) {
    // Calls other than the cheap reads run off the network threads, so a slow call never holds a
    // thread that other sessions' bytes need: the code checks (a fraction of a second of hashing each) on the
    // server's hash queue, every other call on the workers the server chooses for it (database workers,
    // report workers). The session counts as busy (FWriting) until the reply has gone, so it reads nothing
    // meanwhile and its state is the worker's alone.
    FWriting = true;
    auto work = std::make_shared<decltype(asio::make_work_guard(FSocket.get_executor()))>(
        asio::make_work_guard(FSocket.get_executor()));
    const std::string procedure = request.Procedure;
    auto run = [self = shared_from_this(), request = std::move(request), work]() mutable {
        std::string reply;
        bool failed = false;
        try {
            reply = self->FServer.Dispatcher().Call(self->FState, request.Procedure, request.Arguments);
        } catch (const std::exception&) {
            failed = true; // out of memory above all: this session ends, the server goes on
        }
        request = {}; // its memory goes before the reply is written
        asio::post(self->FSocket.get_executor(), [self, reply = std::move(reply), failed]() mutable {
            if (self->FClosed) {
                // The connection ended during the call: a lock the call took must not outlive it.
                self->FServer.Locks().ReleaseSession(self->FState.Id);
                return;
            }
            if (failed)
                return self->Close("a call failed inside the server");
            self->Send(std::move(reply), {});
        });
        work->reset();
    };
    if (!FServer.RunsApart(procedure)) {
        asio::post(FServer.WorkersFor(procedure), std::move(run));
        return;
    }
    const std::string source =
        FState.UserId != 0 ? "user " + std::to_string(FState.UserId)
                           : "place " + TSignOnGuard::PlaceOf(FState.Peer.substr(0, FState.Peer.rfind(':')));
    const bool queued = FServer.HashQueue().Submit(source, std::move(run), [self = shared_from_this(), work] {
        asio::post(self->FSocket.get_executor(), [self] { self->Close("server stopping"); });
        work->reset();
    });
    if (!queued) {
        work->reset();
        if (++FState.Faults == 1)
            LogLine(TLogPriority::Warning, "session " + std::to_string(FState.Id) + " refused " + procedure +
                                               ": the code checks are busy");
        Send(BuildErrorReply("The server is busy checking codes; try again in a moment."), {});
    }
}

void TSession::Send(std::string reply, std::string closeReason) {
    FWriting = true;
    auto buffer = std::make_shared<std::string>(std::move(reply));
    auto written = [self = shared_from_this(), buffer, closeReason = std::move(closeReason)](
                       const asio::error_code& ec, std::size_t) { self->OnWritten(ec, closeReason); };
    if (FTls)
        asio::async_write(*FTls, asio::buffer(*buffer), std::move(written));
    else
        asio::async_write(FSocket, asio::buffer(*buffer), std::move(written));
}

void TSession::OnWritten(const asio::error_code& ec, const std::string& closeReason) {
    FWriting = false;
    if (FClosed)
        return;
    if (ec)
        return Close("write failed: " + ec.message());
    if (!closeReason.empty())
        return Close(closeReason);
    if (FStopping)
        return Close("server stopping");
    FLastActivity = std::chrono::steady_clock::now();
    if (!FParser.InRequest())
        GiveBackMemory();
    if (FState.UserId != 0 && !FSignedOn) {
        FSignedOn = true; // its place is now one of the signed-on sessions'
        FServer.Peers().SignedOn();
    }
    try {
        UpdateLimits(); // the call may have signed the session on
        ConsumePending();
    } catch (const std::exception& e) {
        Fail("reading a request", e);
    }
}

void TSession::ArmWatchTimer() {
    // One timer per session, not re-armed per request (re-arming cancels a wait, and every
    // cancellation is a completion that wakes a worker). It never waits longer than the request
    // deadline, so a request that begins after it was armed is still caught in time; when it
    // fires, it checks what has really run out and waits again for the rest.
    const TServerSettings& settings = FServer.Settings();
    const auto now = std::chrono::steady_clock::now();
    auto remaining = [now](std::chrono::steady_clock::time_point since,
                           std::chrono::steady_clock::duration limit) {
        const auto passed = now - since;
        return passed >= limit ? std::chrono::steady_clock::duration::zero() : limit - passed;
    };
    std::chrono::steady_clock::duration wait = remaining(FLastActivity, settings.IdleLimit);
    if (FTls && !FTlsReady)
        wait = std::min(wait, remaining(FOpened, settings.TlsHandshakeDeadline));
    // While a call runs, its worker owns the session state.
    if (!FWriting && FState.UserId == 0)
        wait = std::min(wait,
                        remaining(FOpened, FCalled ? settings.SignOnDeadline : settings.SignOnStartDeadline));
    wait = std::min<std::chrono::steady_clock::duration>(
        wait, FParser.InRequest() && !FWriting
                  ? remaining(FRequestBegan, settings.RequestDeadline)
                  : std::chrono::steady_clock::duration(settings.RequestDeadline));
    FWatchTimer.expires_after(wait);
    FWatchTimer.async_wait([weak = weak_from_this()](const asio::error_code& ec) {
        if (ec)
            return;
        if (auto self = weak.lock(); self && !self->FClosed)
            self->OnWatch();
    });
}

void TSession::OnWatch() {
    const TServerSettings& settings = FServer.Settings();
    const auto now = std::chrono::steady_clock::now();
    if (now - FLastActivity >= settings.IdleLimit) {
        // A reply that has not gone out for that long means the client stopped reading.
        return Close(FWriting ? "client stopped reading replies" : "idle for longer than the limit");
    }
    if (FTls && !FTlsReady && now - FOpened >= settings.TlsHandshakeDeadline) {
        FServer.Peers().LogOnce(FAddress, "tls handshake deadline",
                                "a connection was closed: no TLS handshake within " +
                                    std::to_string(settings.TlsHandshakeDeadline.count()) + " s");
        return Close("TLS handshake not complete in time");
    }
    if (!FWriting && !FCalled && now - FOpened >= settings.SignOnStartDeadline) {
        FServer.Peers().LogOnce(FAddress, "sign-on start deadline",
                                "a connection was closed: no call within " +
                                    std::to_string(settings.SignOnStartDeadline.count()) + " s");
        return Close("no call in time");
    }
    if (!FWriting && FState.UserId == 0 && now - FOpened >= settings.SignOnDeadline) {
        FServer.Peers().LogOnce(FAddress, "sign-on deadline",
                                "a connection was closed: not signed on within " +
                                    std::to_string(settings.SignOnDeadline.count()) + " s");
        return Close("not signed on in time");
    }
    if (FParser.InRequest() && !FWriting && now - FRequestBegan >= settings.RequestDeadline) {
        FServer.Peers().LogOnce(FAddress, "request deadline",
                                "a connection was closed: a request did not arrive whole within " +
                                    std::to_string(settings.RequestDeadline.count()) + " s");
        return Close("request not complete in time");
    }
    ArmWatchTimer();
}

void TSession::ArmGraceTimer() {
    // A request whose counts run past the byte 4 that ended it: the client is waiting for a reply.
    // When nothing more arrives soon, answer "U411" (the server could not read the request) so the
    // client sends it again, and drop what arrived.
    FGraceArmed = true;
    FGraceTimer.expires_after(FServer.IncompleteGrace());
    FGraceTimer.async_wait([weak = weak_from_this()](const asio::error_code& ec) {
        if (ec)
            return;
        auto self = weak.lock();
        if (!self)
            return;
        self->FGraceArmed = false;
        if (self->FClosed || self->FWriting || !self->FParser.EndedAtEndByte())
            return;
        if (++self->FState.Faults == 1)
            LogLine(TLogPriority::Warning,
                    "session " + std::to_string(self->FState.Id) + " could not read an incomplete request");
        self->FParser.Abandon();
        self->GiveBackMemory();
        self->Send(BuildReply("", "", "U411"), {});
    });
}

void TSession::CancelGraceTimer() {
    if (FGraceArmed) {
        FGraceArmed = false;
        FGraceTimer.cancel();
    }
}

void TSession::Fail(const char* where, const std::exception& e) {
    const bool memory = dynamic_cast<const std::bad_alloc*>(&e) != nullptr;
    Close(std::string(memory ? "out of memory " : "failed ") + where);
}

void TSession::RecordClose(const std::string& reason) {
    TAccessLog* log = FServer.Dispatcher().AccessLog();
    const bool timedOut = reason.ends_with("in time") || reason.starts_with("idle");
    if (!log || (FState.UserId == 0 && !timedOut))
        return;
    log->Record(TAccessRow{AuditTime(FServer.Dispatcher().Clock().Now()), FState.UserId, FState.Id,
                           FState.Peer, timedOut ? "time-out" : "sign-off", 0, reason});
}

void TSession::Close(const std::string& reason) {
    if (FClosed)
        return;
    FClosed = true;
    RecordClose(reason); // on file before the client can see the connection end
    // Locks go first, so a client that sees the connection close finds the record free.
    FServer.Locks().ReleaseSession(FState.Id);
    asio::error_code ec;
    FWatchTimer.cancel();
    FGraceTimer.cancel();
    FSocket.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
    FSocket.close(ec);
    FParser.Abandon();
    std::string().swap(FPending);
    GiveBackMemory();
    std::string faults;
    if (FState.Faults > 1)
        faults = "; " + std::to_string(FState.Faults) + " protocol faults, only the first logged";
    LogLine("session " + std::to_string(FState.Id) + " closed (" + reason + faults + ")");
    FServer.Peers().Leave(FAddress, FSignedOn);
    FServer.Forget(FState.Id);
}
