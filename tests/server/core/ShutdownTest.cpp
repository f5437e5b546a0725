// Stopping the server while a client has stopped reading its reply: the stop has a deadline,
// after which the session is closed, instead of waiting for the idle limit.
#include "server/TestServer.h"

#include "broker/wire/Request.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace {

// A client with a tiny receive buffer that asks for a large reply and never reads it.
class TStalledReader {
public:
    explicit TStalledReader(unsigned short port) {
        FSocket = ::socket(AF_INET, SOCK_STREAM, 0);
        int small = 4096;
        ::setsockopt(FSocket, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
        if (::connect(FSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("connect failed");
        Send(BuildConnectRequest(3, "127.0.0.1", "stalled"));
        // The handshake's answer is small: read it up to its byte 4.
        for (char c = 0; c != '\x04';)
            if (::recv(FSocket, &c, 1, 0) != 1)
                throw std::runtime_error("no handshake reply");
    }
    ~TStalledReader() { Close(); }
    void Send(const std::string& bytes) { ::send(FSocket, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    int Pending() const {
        int bytes = 0;
        ::ioctl(FSocket, FIONREAD, &bytes);
        return bytes;
    }
    void Close() {
        if (FSocket >= 0)
            ::close(FSocket);
        FSocket = -1;
    }

private:
    int FSocket = -1;
};

TEST(ShutdownTest, AClientThatStoppedReadingIsClosedAtTheShutdownDeadline) {
    TTestServerOptions options;
    options.Adjust = [](TServerSettings& s) {
        s.ShutdownGrace = std::chrono::milliseconds(300);
        s.IdleLimit = std::chrono::hours(1);
    };
    TTestServer server(options);
    // An introduction text far larger than what the sockets buffer between the two sides.
    {
        TStatement st =
            server.Db().Prepare("INSERT OR REPLACE INTO settings(key, value) VALUES('intro_text', ?)");
        st.Bind(1, std::string(32u * 1024u * 1024u, 'x'));
        st.Run();
    }
    TStalledReader stalled(server.Port());
    std::vector<TWireArgument> none;
    stalled.Send(BuildPar(3, "0", "JVS INTRO MSG", none));
    // Wait until the reply has begun to arrive: the server is now writing it.
    for (int i = 0; i < 6000 && stalled.Pending() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GT(stalled.Pending(), 0);

    auto stopped = std::async(std::launch::async, [&] {
        server.Server().Stop();
        server.Server().Wait();
    });
    const bool inTime = stopped.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    EXPECT_TRUE(inTime) << "the server was still waiting for the client to read";
    stalled.Close(); // lets an old server go
    stopped.get();
    EXPECT_EQ(server.Server().SessionCount(), 0u);
}

} // namespace
