#pragma once
// The client's address as text: IPv4 clients, which the dual-stack listener sees as mapped IPv6
// addresses, are written in dotted decimal.
#include <asio.hpp>

#include <string>

inline asio::ip::address PeerIp(const asio::ip::tcp::socket& socket, asio::error_code& ec) {
    auto address = socket.remote_endpoint(ec).address();
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        address = asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
    return address;
}

// "unknown" when the connection is already gone.
inline std::string PeerAddressText(const asio::ip::tcp::socket& socket) {
    asio::error_code ec;
    const auto address = PeerIp(socket, ec);
    return ec ? std::string("unknown") : address.to_string();
}
