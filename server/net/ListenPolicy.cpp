/*
 * Judges the listening settings in a fixed order: options that contradict each other throw first,
 * then the certificate is tried, and only a server without one is judged by its address.
 */
#include "server/net/ListenPolicy.h"

#include "server/net/TlsContext.h"

#include <asio.hpp>

#include <stdexcept>

bool IsLoopbackAddress(const std::string& address) {
    asio::error_code ec;
    auto parsed = asio::ip::make_address(address, ec);
    // A host name such as localhost is no literal address, so it counts as not loopback.
    if (ec)
        return false;
    if (parsed.is_v6() && parsed.to_v6().is_v4_mapped())
        parsed = asio::ip::make_address_v4(asio::ip::v4_mapped, parsed.to_v6());
    return parsed.is_loopback();
}

void RefuseUnsafeListening(const TServerSettings& settings) {
    const bool certificate = !settings.TlsCertificateFile.empty();
    if (certificate != !settings.TlsKeyFile.empty())
        throw std::runtime_error("--tls-certificate and --tls-key go together");
    if (certificate && settings.Plaintext)
        throw std::runtime_error("--plaintext and --tls-certificate exclude each other");
    // The context is built for its exceptions alone and dropped at once.
    if (certificate)
        MakeServerTlsContext(settings.TlsCertificateFile, settings.TlsKeyFile); // names the file at fault
    if (certificate || settings.Plaintext || IsLoopbackAddress(settings.ListenAddress))
        return;
    throw std::runtime_error("refusing to listen on " + settings.ListenAddress +
                             " in clear: patient data would cross the network unencrypted. Give the "
                             "server a certificate (--tls-certificate FILE --tls-key FILE), listen on "
                             "this machine only (--listen 127.0.0.1), or accept clear text on the "
                             "network with --plaintext");
}
