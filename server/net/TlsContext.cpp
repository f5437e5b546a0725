/*
 * Builds a server-side TLS context from a certificate file and a key file, and holds the one in
 * use so that it can be replaced while connections run. Start and reload go through the same
 * function, which returns a finished context or throws, so a half-configured one never becomes
 * current. The mutex covers just the shared pointer; a replaced context lives until its last
 * holder releases it.
 */
#include "server/net/TlsContext.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <fstream>
#include <stdexcept>

namespace {

// The last error OpenSSL queued; the queue is then cleared.
unsigned long LastOpenSslError() {
    unsigned long code = 0;
    unsigned long last = 0;
    // ERR_get_error removes and returns the oldest entry, so the value left at the end is the
    // newest.
    while ((code = ERR_get_error()) != 0)
        last = code;
    return last;
}

// OpenSSL's own words for its last error.
std::string OpenSslReason(unsigned long last = LastOpenSslError()) {
    if (last == 0)
        return "unknown error";
    const char* reason = ERR_reason_error_string(last);
    return reason ? reason : "error " + std::to_string(last);
}

void RequireReadable(const std::string& what, const std::string& file) {
    if (file.empty())
        throw std::runtime_error("no " + what + " file given");
    if (!std::ifstream(file))
        throw std::runtime_error("cannot read the " + what + " file " + file);
}

// TLS 1.2 suites: ECDHE key exchange and AEAD only. TLS 1.3 has only such suites.
constexpr const char* kTls12Ciphers = "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:"
                                      "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES256-GCM-SHA384:"
                                      "ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305";

} // namespace

std::shared_ptr<asio::ssl::context> MakeServerTlsContext(const std::string& certificateFile,
                                                         const std::string& keyFile) {
    RequireReadable("TLS certificate", certificateFile);
    RequireReadable("TLS key", keyFile);
    auto context = std::make_shared<asio::ssl::context>(asio::ssl::context::tls_server);
    SSL_CTX* handle = context->native_handle();
    // The queue belongs to the thread, so errors left by earlier calls on it could otherwise be
    // reported as the cause of a failure below.
    ERR_clear_error();
    SSL_CTX_set_min_proto_version(handle, TLS1_2_VERSION);
    SSL_CTX_set_options(handle,
                        SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION | SSL_OP_CIPHER_SERVER_PREFERENCE);
    // An encrypted key is refused rather than asked for on a terminal the service does not have.
    SSL_CTX_set_default_passwd_cb(handle, [](char*, int, int, void*) { return 0; });
    if (SSL_CTX_set_cipher_list(handle, kTls12Ciphers) != 1)
        throw std::runtime_error("the TLS ciphers were refused: " + OpenSslReason());
    // Loaded before the key, because OpenSSL compares a key with the certificate already in place
    // and the mismatch branch below relies on that.
    if (SSL_CTX_use_certificate_chain_file(handle, certificateFile.c_str()) != 1)
        throw std::runtime_error("the TLS certificate file " + certificateFile +
                                 " holds no usable certificate: " + OpenSslReason());
    const std::string mismatch =
        "the TLS key file " + keyFile + " is not the key of the certificate in " + certificateFile;
    if (SSL_CTX_use_PrivateKey_file(handle, keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
        // Read once and passed on: reading empties the queue, so a second read would give "unknown
        // error".
        const unsigned long error = LastOpenSslError();
        if (ERR_GET_LIB(error) == ERR_LIB_X509 && ERR_GET_REASON(error) == X509_R_KEY_VALUES_MISMATCH)
            throw std::runtime_error(mismatch);
        throw std::runtime_error("the TLS key file " + keyFile +
                                 " holds no usable private key: " + OpenSslReason(error));
    }
    // A key of another type than the certificate's, such as EC against RSA, can load without an
    // error above and is caught here.
    if (SSL_CTX_check_private_key(handle) != 1)
        throw std::runtime_error(mismatch);
    return context;
}

// The context is built from the members, as the parameters have been moved from by then; FCurrent
// must stay declared after both names.
TTlsContext::TTlsContext(std::string certificateFile, std::string keyFile)
    : FCertificateFile(std::move(certificateFile)), FKeyFile(std::move(keyFile)),
      FCurrent(MakeServerTlsContext(FCertificateFile, FKeyFile)) {}

std::shared_ptr<asio::ssl::context> TTlsContext::Current() const {
    std::lock_guard guard(FMutex);
    return FCurrent;
}

void TTlsContext::ReloadCertificate() {
    auto fresh = MakeServerTlsContext(FCertificateFile, FKeyFile); // outside the lock: it reads files
    std::lock_guard guard(FMutex);
    FCurrent = std::move(fresh);
}
