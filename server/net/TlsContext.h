#pragma once
// The server's TLS settings and certificate. Each new connection takes the context current at its
// start; a reload builds a new context and swaps it in, so connections already open keep theirs.
//
//     auto tls = TTlsContext::Load(certificateFile, keyFile); // throws, naming the file
//     auto context = tls->Current();                          // for one new connection
//     tls->ReloadCertificate();                                // throws; the old one stays in use
#include <asio.hpp>
#include <asio/ssl.hpp>

#include <memory>
#include <mutex>
#include <string>

class TTlsContext {
public:
    // `certificateFile`: the server's certificate in PEM, then any intermediates; `keyFile`: its
    // private key in PEM, unencrypted. Throws std::runtime_error naming the file at fault.
    TTlsContext(std::string certificateFile, std::string keyFile);

    std::shared_ptr<asio::ssl::context> Current() const;
    // Reads both files again; on a failure the context in use stays and the error is thrown.
    // Thread-safe.
    void ReloadCertificate();

    const std::string& CertificateFile() const { return FCertificateFile; }

private:
    const std::string FCertificateFile;
    const std::string FKeyFile;
    mutable std::mutex FMutex;
    std::shared_ptr<asio::ssl::context> FCurrent;
};

// A context that accepts TLS 1.2 and 1.3 only, with forward-secret AEAD ciphers, no compression,
// no renegotiation, with the certificate chain and key of the files given (checked to match).
std::shared_ptr<asio::ssl::context> MakeServerTlsContext(const std::string& certificateFile,
                                                         const std::string& keyFile);
