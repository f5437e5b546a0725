#pragma once
// TLS over one connected broker socket. The transport connects the socket itself (same bounds,
// same error codes as a plain connection) and then hands it to a channel, which runs the
// handshake, checks the server's certificate and from then on carries every byte. Brokers that
// share a connection share its channel, so channels are kept by socket number.
#include <QList>
#include <QSslError>

#include <memory>
#include <string>

class QSslSocket;

// A connection's TLS wishes.
struct TTlsRequest {
    bool Enabled = false;
    // The name the server's certificate must carry: the server as the user named it (not the
    // local end of a tunnel).
    std::string PeerName;
    // PEM file of the authorities to trust instead of the system trust store; empty: the system's.
    std::string CaFile;
};

// The code of a refused TLS connection (its words are the error's mnemonic).
inline constexpr int kCodeTlsRefused = 20010;

class TTlsChannel {
public:
    ~TTlsChannel();
    TTlsChannel(const TTlsChannel&) = delete;
    TTlsChannel& operator=(const TTlsChannel&) = delete;

    // Takes the connected socket over (closing the channel closes it, also on failure) and runs
    // the handshake within `limitMs`. nullptr with `failure` in words when the server is not
    // trusted or does not speak TLS.
    static std::unique_ptr<TTlsChannel> Open(int socket, const TTlsRequest& request, int limitMs,
                                             std::string& failure);

    // Sends all of `data` within `limitMs`; false with LastErrorCode set.
    bool Send(const char* data, std::size_t length, int limitMs);
    // What has arrived, waiting up to `limitMs` for something: the count, 0 when the server
    // closed the connection, -1 with LastErrorCode set (10060 when nothing came in time).
    long Receive(char* buffer, std::size_t length, int limitMs);
    // Ends the connection at once; sends and receives fail from then on.
    void Shut();
    // The error-table code of the last failed send or receive.
    int LastErrorCode() const { return FLastErrorCode; }

private:
    TTlsChannel();

    std::unique_ptr<QSslSocket> FSocket;
    int FLastErrorCode = 0;
};

// The words for a refused certificate: expired, wrong name, unknown issuer and the rarer rest.
std::string TlsRefusalText(const QList<QSslError>& errors, const std::string& peerName);

// The channels of the open TLS connections, by socket number. The transport never touches the
// descriptor of a socket with a channel: the channel closes it when the server goes away, and
// the number may then belong to another file.
TTlsChannel* TlsChannelOf(int socket);
void KeepTlsChannel(int socket, std::unique_ptr<TTlsChannel> channel);
// Ends the socket's channel, which closes the socket; false when the socket has none.
bool CloseTlsChannel(int socket);
