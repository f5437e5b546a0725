/*
 * Sends a refused client its error reply, then ends the sending side and discards incoming bytes
 * until the client closes, an operation fails or two seconds pass. The pending handlers share
 * ownership of the TRefused; when the last is gone, its destructor gives back the slot in
 * GLingering.
 */
#include "server/net/Refusal.h"

#include "broker/wire/Reply.h"

#include <array>
#include <atomic>
#include <chrono>
#include <memory>

namespace {

// Refused connections waiting to close; beyond this many a refused connection is closed at once.
constexpr int kMaxLingering = 256;
std::atomic<int> GLingering{0};

struct TRefused : std::enable_shared_from_this<TRefused> {
    explicit TRefused(asio::ip::tcp::socket socket)
        : Socket(std::move(socket)), Timer(Socket.get_executor()) {}
    ~TRefused() { GLingering.fetch_sub(1); }

    void Start(const std::string& message) {
        Reply = BuildErrorReply(message);
        Timer.expires_after(std::chrono::seconds(2));
        Timer.async_wait([self = shared_from_this()](const asio::error_code&) { self->Finish(); });
        asio::async_write(Socket, asio::buffer(Reply),
                          [self = shared_from_this()](const asio::error_code& ec, std::size_t) {
                              if (ec)
                                  return self->Finish();
                              asio::error_code ignored;
                              // Only the sending half ends here: the client sees the end of the
                              // reply while Drain goes on reading.
                              self->Socket.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
                              self->Drain();
                          });
    }
    void Drain() {
        Socket.async_read_some(asio::buffer(Scratch),
                               [self = shared_from_this()](const asio::error_code& ec, std::size_t) {
                                   if (ec)
                                       return self->Finish();
                                   self->Drain();
                               });
    }
    // Cancelling the timer completes its wait, which calls this again; the repeat does no harm.
    // Closing the socket ends any pending read or write, and so releases its hold on the object.
    void Finish() {
        asio::error_code ignored;
        Timer.cancel();
        Socket.close(ignored);
    }

    asio::ip::tcp::socket Socket;
    asio::steady_timer Timer;
    std::string Reply;
    std::array<char, 512> Scratch{};
};

} // namespace

void RefuseConnection(asio::ip::tcp::socket socket, const std::string& message) {
    // fetch_add returns the count before this connection: 255 lets it in as the 256th, while 256
    // takes the increment back and closes at once.
    if (GLingering.fetch_add(1) >= kMaxLingering) {
        GLingering.fetch_sub(1);
        asio::error_code ignored;
        socket.close(ignored);
        return;
    }
    std::make_shared<TRefused>(std::move(socket))->Start(message);
}
