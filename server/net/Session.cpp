#include "server/net/Session.h"

#include "server/Log.h"
#include "server/Server.h"
#include "server/signon/SignOnGuard.h"

#include "broker/wire/Reply.h"
#include "broker/wire/Request.h"

namespace {

std::string PeerText(const asio::ip::tcp::socket& socket) {
    asio::error_code ec;
    const auto endpoint = socket.remote_endpoint(ec);
    if (ec)
        return "unknown";
    auto address = endpoint.address();
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        address = asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
    return address.to_string() + ":" + std::to_string(endpoint.port());
}

} // namespace

TSession::TSession(asio::ip::tcp::socket socket, TServer& server, std::uint64_t id)
    : FSocket(std::move(socket)), FIdleTimer(FSocket.get_executor()), FGraceTimer(FSocket.get_executor()),
      FServer(server) {
    FState.Id = id;
    FState.Peer = PeerText(FSocket);
}

TSession::~TSession() = default;

void TSession::Start() {
    LogLine("session " + std::to_string(FState.Id) + " open from " + FState.Peer);
    asio::error_code ec;
    FSocket.set_option(asio::ip::tcp::no_delay(true), ec);
    FLastActivity = std::chrono::steady_clock::now();
    ArmIdleTimer();
    ReadMore();
}

void TSession::Shutdown() {
    asio::post(FSocket.get_executor(), [self = shared_from_this()] {
        self->FStopping = true;
        if (!self->FWriting)
            self->Close("server stopping");
    });
}

void TSession::ReadMore() {
    if (FClosed || FReading)
        return;
    FReading = true;
    FSocket.async_read_some(asio::buffer(FChunk),
                            [self = shared_from_this()](const asio::error_code& ec, std::size_t size) {
                                self->FReading = false;
                                self->OnRead(ec, size);
                            });
}

void TSession::OnRead(const asio::error_code& ec, std::size_t size) {
    if (FClosed)
        return;
    if (ec) {
        Close(ec == asio::error::eof ? "closed by client" : "read failed: " + ec.message());
        return;
    }
    FLastActivity = std::chrono::steady_clock::now();
    std::string_view bytes(FChunk.data(), size);
    if (FDiscarding) {
        const auto end = bytes.find(kEndOfMessage);
        if (end == std::string_view::npos) {
            FDiscarded += size;
            if (FDiscarded > FServer.Settings().MaxRequestBytes)
                return Close("a request that does not parse never ended");
            return ReadMore();
        }
        FDiscarding = false;
        bytes.remove_prefix(end + 1);
    }
    // A request is complete only once its byte 4 has come, so parsing again is worth it only when
    // new bytes hold one (or when a new request begins).
    if (FInput.empty() || bytes.find(kEndOfMessage) != std::string_view::npos)
        FParseDue = true;
    FInput.append(bytes);
    ProcessInput();
}

void TSession::ProcessInput() {
    while (!FClosed && !FWriting) {
        if (FInput.empty())
            return ReadMore();
        if (!FParseDue)
            return RefuseOversizeOrReadMore();
        FParseDue = false;
        const TParseOutcome outcome = ParseRequest(FInput);
        if (outcome.Status == TParseStatus::Complete) {
            CancelGraceTimer();
            FInput.erase(0, outcome.Consumed);
            FParseDue = true;
            if (outcome.Request.Kind == TRequestKind::Call && FHandshaken) {
                RunApart(outcome.Request);
                return;
            }
            bool closeAfter = false;
            std::string reply = HandleRequest(outcome.Request, closeAfter);
            Send(std::move(reply), closeAfter);
            return; // the next request is taken once this reply has gone
        }
        if (outcome.Status == TParseStatus::Malformed) {
            CancelGraceTimer();
            if (++FState.Faults == 1)
                LogLine("session " + std::to_string(FState.Id) + " refused a request that does not parse: " +
                        LogValue(outcome.Fault, kLogLineLimit / 4));
            if (outcome.Consumed > 0) {
                FInput.erase(0, outcome.Consumed);
                FParseDue = true;
            } else {
                // The end of the bad request has not arrived yet: skip up to its byte 4.
                FInput.clear();
                FDiscarding = true;
                FDiscarded = 0;
            }
            Send(BuildErrorReply("The server could not read the request: " + outcome.Fault), false);
            return;
        }
        if (FInput.back() == kEndOfMessage)
            ArmGraceTimer();
        return RefuseOversizeOrReadMore();
    }
}

void TSession::RefuseOversizeOrReadMore() {
    const std::size_t limit = FServer.Settings().MaxRequestBytes;
    if (FInput.size() <= limit)
        return ReadMore();
    LogLine("session " + std::to_string(FState.Id) + " refused a request larger than " +
            std::to_string(limit) + " bytes");
    FInput.clear();
    Send(BuildErrorReply("The request is larger than the server accepts (" + std::to_string(limit) +
                         " bytes)."),
         true);
}

std::string TSession::HandleRequest(const TParsedRequest& request, bool& closeAfter) {
    switch (request.Kind) {
    case TRequestKind::Connect:
        FHandshaken = true;
        if (request.Arguments.size() > 2)
            FState.ClientName = request.Arguments[2].Value;
        return BuildReply("accept");
    case TRequestKind::Goodbye:
        closeAfter = true;
        return BuildReply("#BYE#");
    case TRequestKind::Call:
        break;
    }
    if (!FHandshaken) {
        if (++FState.Faults == 1)
            LogLine("session " + std::to_string(FState.Id) +
                    " refused a call before the connection handshake");
        return BuildErrorReply("The connection handshake must come before any remote procedure call.");
    }
    return FServer.Dispatcher().Call(FState, request.Procedure, request.Arguments);
}

void TSession::RunApart(const TParsedRequest& request) {
    // Calls run off the network threads, so a slow call never holds a thread that other sessions'
    // bytes need: the code checks (a fraction of a second of hashing each) on the server's hash
    // queue, every other call on the workers the server chooses for it (database workers, report
    // workers). The session counts as busy (FWriting) until the reply has gone, so it reads
    // nothing meanwhile and its state is the worker's alone.
    FWriting = true;
    auto work = std::make_shared<decltype(asio::make_work_guard(FSocket.get_executor()))>(
        asio::make_work_guard(FSocket.get_executor()));
    auto run = [self = shared_from_this(), request, work] {
        std::string reply =
            self->FServer.Dispatcher().Call(self->FState, request.Procedure, request.Arguments);
        asio::post(self->FSocket.get_executor(), [self, reply = std::move(reply)]() mutable {
            if (self->FClosed) {
                // The connection ended during the call: a lock the call took must not outlive it.
                self->FServer.Locks().ReleaseSession(self->FState.Id);
                return;
            }
            self->Send(std::move(reply), false);
        });
        work->reset();
    };
    if (!FServer.RunsApart(request.Procedure)) {
        asio::post(FServer.WorkersFor(request.Procedure), std::move(run));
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
            LogLine("session " + std::to_string(FState.Id) + " refused " + request.Procedure +
                    ": the code checks are busy");
        Send(BuildErrorReply("The server is busy checking codes; try again in a moment."), false);
    }
}

void TSession::Send(std::string reply, bool closeAfter) {
    FWriting = true;
    auto buffer = std::make_shared<std::string>(std::move(reply));
    asio::async_write(FSocket, asio::buffer(*buffer),
                      [self = shared_from_this(), buffer, closeAfter](
                          const asio::error_code& ec, std::size_t) { self->OnWritten(ec, closeAfter); });
}

void TSession::OnWritten(const asio::error_code& ec, bool closeAfter) {
    FWriting = false;
    if (FClosed)
        return;
    if (ec)
        return Close("write failed: " + ec.message());
    if (closeAfter)
        return Close("goodbye");
    if (FStopping)
        return Close("server stopping");
    FLastActivity = std::chrono::steady_clock::now();
    ProcessInput();
}

void TSession::ArmIdleTimer() {
    // One timer per session, not re-armed per request (re-arming cancels a wait, and every
    // cancellation is a completion that wakes a worker): when it fires, it checks how long the
    // session has really been quiet and waits again for the rest.
    const auto limit = FServer.Settings().IdleLimit;
    const auto quiet = std::chrono::steady_clock::now() - FLastActivity;
    FIdleTimer.expires_after(quiet >= limit ? std::chrono::steady_clock::duration::zero() : limit - quiet);
    FIdleTimer.async_wait([weak = weak_from_this()](const asio::error_code& ec) {
        if (ec)
            return;
        auto self = weak.lock();
        if (!self || self->FClosed)
            return;
        const bool quiet =
            std::chrono::steady_clock::now() - self->FLastActivity >= self->FServer.Settings().IdleLimit;
        // A reply that has not gone out for that long means the client stopped reading.
        if (quiet)
            return self->Close(self->FWriting ? "client stopped reading replies"
                                              : "idle for longer than the limit");
        self->ArmIdleTimer();
    });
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
        if (self)
            self->FGraceArmed = false;
        if (!self || self->FClosed || self->FWriting || self->FInput.empty() ||
            self->FInput.back() != kEndOfMessage)
            return;
        if (++self->FState.Faults == 1)
            LogLine("session " + std::to_string(self->FState.Id) + " could not read an incomplete request");
        self->FInput.clear();
        self->Send(BuildReply("", "", "U411"), false);
    });
}

void TSession::CancelGraceTimer() {
    if (FGraceArmed) {
        FGraceArmed = false;
        FGraceTimer.cancel();
    }
}

void TSession::Close(const std::string& reason) {
    if (FClosed)
        return;
    FClosed = true;
    // Locks go first, so a client that sees the connection close finds the record free.
    FServer.Locks().ReleaseSession(FState.Id);
    asio::error_code ec;
    FIdleTimer.cancel();
    FGraceTimer.cancel();
    FSocket.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
    FSocket.close(ec);
    std::string faults;
    if (FState.Faults > 1)
        faults = "; " + std::to_string(FState.Faults) + " protocol faults, only the first logged";
    LogLine("session " + std::to_string(FState.Id) + " closed (" + reason + faults + ")");
    FServer.Forget(FState.Id);
}
