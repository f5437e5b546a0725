#pragma once
// A connection the server will not take (too many in all or from one address): it is answered
// with an error reply, as a call would be, and closed. The reply goes out first and the client's
// own bytes are read and dropped for a moment, so closing does not reset the connection before
// the client has read why.
#include <asio.hpp>

#include <string>

void RefuseConnection(asio::ip::tcp::socket socket, const std::string& message);
