/*
 * Accepts loopback connections and gives each a session that alternates between parsing its
 * buffered input and writing a reply. Answer goes back to Read only when the parser reports an
 * incomplete request, so requests that arrive together are answered in order, one write at a time.
 * The worker threads share one io_context, and a strand per connection keeps a session's handlers
 * from overlapping, so its buffers need no lock.
 */
#include "EchoServer.h"

#include "broker/wire/Reply.h"
#include "broker/wire/Request.h"

#include <asio.hpp>

#include <array>
#include <thread>
#include <vector>

namespace {

class TEchoSession : public std::enable_shared_from_this<TEchoSession> {
public:
    explicit TEchoSession(asio::ip::tcp::socket socket) : FSocket(std::move(socket)) {}
    void Start() { Read(); }

private:
    void Read() {
        FSocket.async_read_some(asio::buffer(FChunk),
                                [self = shared_from_this()](asio::error_code ec, std::size_t n) {
                                    if (ec)
                                        return;
                                    self->FInput.append(self->FChunk.data(), n);
                                    self->Answer();
                                });
    }
    void Answer() {
        const TParseOutcome outcome = ParseRequest(FInput);
        if (outcome.Status == TParseStatus::Incomplete)
            return Read();
        // When the parser consumed nothing, the whole buffer is dropped; otherwise the same bytes
        // would be parsed again without end.
        FInput.erase(0, outcome.Consumed ? outcome.Consumed : FInput.size());
        if (outcome.Status != TParseStatus::Complete)
            FReply = BuildErrorReply(outcome.Fault);
        else if (outcome.Request.Kind == TRequestKind::Connect)
            FReply = BuildReply("accept");
        else
            FReply = BuildReply(outcome.Request.Procedure);
        // FReply is a member because the write refers to its bytes until the handler runs.
        asio::async_write(FSocket, asio::buffer(FReply),
                          [self = shared_from_this()](asio::error_code ec, std::size_t) {
                              if (!ec)
                                  self->Answer();
                          });
    }

    asio::ip::tcp::socket FSocket;
    std::array<char, 32768> FChunk{};
    std::string FInput;
    std::string FReply;
};

} // namespace

struct TEchoServer::TImpl {
    asio::io_context Io;
    // Port 0 lets the system pick a free port, which Port() reads back.
    asio::ip::tcp::acceptor Acceptor{Io, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)};
    std::vector<std::thread> Threads;

    void Accept() {
        Acceptor.async_accept(asio::make_strand(Io),
                              [this](asio::error_code ec, asio::ip::tcp::socket socket) {
                                  if (ec)
                                      return;
                                  socket.set_option(asio::ip::tcp::no_delay(true));
                                  std::make_shared<TEchoSession>(std::move(socket))->Start();
                                  Accept();
                              });
    }
};

TEchoServer::TEchoServer(int threads) : FImpl(std::make_unique<TImpl>()) {
    // Started before the threads, as io.run would return at once without pending work.
    FImpl->Accept();
    for (int i = 0; i < threads; ++i)
        FImpl->Threads.emplace_back([this] { FImpl->Io.run(); });
}

TEchoServer::~TEchoServer() {
    // Ends the run loops without waiting for open sessions; the joins must come before FImpl goes,
    // since the threads use it.
    FImpl->Io.stop();
    for (auto& thread : FImpl->Threads)
        thread.join();
}

unsigned short TEchoServer::Port() const {
    return FImpl->Acceptor.local_endpoint().port();
}
