// The broker port inside TLS: the server program with a certificate from a test CA made at build
// time, signed on to by this suite's own client, by `openssl s_client` and by Python's ssl module;
// and every refusal: a plain client on the TLS port, an untrusted CA, a wrong name, TLS 1.1, bad
// files at start and clear text on a network address.
#include "server/ServerOptions.h"
#include "server/ServerProcess.h"
#include "server/TestServer.h"
#include "server/WireClient.h"
#include "server/net/ListenPolicy.h"

#include "broker/wire/Request.h"
#include "broker/wire/Scramble.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#ifndef TAVREL_TOKEN_CERTS_DIR
#error "the TLS tests use the build-time test certificates: TAVREL_TOKEN_CERTS_DIR names their folder"
#endif

namespace {

// The paths below are built from this one, so it has to stay first: strings in one source file are
// initialised in the order they are written.
const std::string kCerts = TAVREL_TOKEN_CERTS_DIR;
const std::string kCa = kCerts + "/ca.pem";
const std::string kCertificate = kCerts + "/service.pem"; // localhost, 127.0.0.1, from the test CA
const std::string kKey = kCerts + "/service.key";

std::vector<std::string> TlsArguments() {
    return {"--demo", "--tls-certificate", kCertificate, "--tls-key", kKey};
}

// Standard output of a shell command (standard error joined to it).
std::string RunShell(const std::string& command) {
    // Stays empty when the shell cannot be started, so a test that looks for text in it fails
    // instead of passing. The exit status of the command is dropped; callers judge by the output
    // alone.
    std::string output;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return output;
    char buffer[4096];
    // A read may fill part of the buffer, so just the n bytes read are appended; 0 means the
    // command has closed its output.
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, n);
    pclose(pipe);
    return output;
}

std::string WriteFile(const std::string& path, const std::string& bytes) {
    // The unnamed stream is closed at the end of this statement, so the bytes are in the file
    // before the path is handed to a command.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// The process id keeps test programs that run at the same time out of each other's files. Within
// one process the same name gives the same path, so a test removes its files when it is done.
std::string Temporary(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("tavrel-tls-" + std::to_string(getpid()) + "-" + name))
        .string();
}

// The requests of a whole sign-on as the client sends them: the handshake, the codes, goodbye.
std::string SignOnRequests() {
    // The access and verify codes go as one text, joined by a semicolon and scrambled, in a single
    // literal argument.
    std::vector<TWireArgument> codes = {LiteralArg(ScrambleText("PROV1234;PROV1234!!"))};
    // Three requests in one string, each ended by byte 4. The OpenSSL test sends them in one go,
    // while the Python peer splits them at that byte and waits for each reply.
    return BuildConnectRequest(3, "127.0.0.1", "outside-peer") + BuildPar(3, "0", "JVS AV CODE", codes) +
           BuildGoodbyeRequest(3);
}

// One server process serves the whole suite, started before the first test and deleted after the
// last. Its log therefore grows from test to test, and a test must leave the server fit for the
// next one.
class TlsProgramTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Server = new TServerProcess(TAVREL_SERVER_EXE, TlsArguments()); }
    static void TearDownTestSuite() {
        delete Server;
        Server = nullptr;
    }
    // A fatal failure here keeps the test body from running, so if the server did not start, or
    // ended during an earlier test, the tests after it fail with its log and do not try to
    // connect.
    void SetUp() override { ASSERT_TRUE(Server->Running()) << Server->Log(); }
    static TServerProcess* Server;
};
TServerProcess* TlsProgramTest::Server = nullptr;

TEST_F(TlsProgramTest, WholeSignOnAndARecordReadInsideTls) {
    TWireClient client;
    // Naming a CA file is what makes this client speak TLS; without one it sends its handshake in
    // clear, as the plain client further down does.
    client.TlsCaFile = kCa;
    client.Connect(Server->Port());
    // Either version passes, since the two ends agree on one between them; the Python test below
    // pins each version in turn.
    EXPECT_TRUE(client.TlsVersion() == "TLSv1.3" || client.TlsVersion() == "TLSv1.2") << client.TlsVersion();
    client.SignOnProvider();
    EXPECT_EQ(client.Call("KDTV PATIENT", {"100"}).Text.substr(0, 14), "100^DOE,JOHN Q");
    EXPECT_EQ(client.Goodbye().Text, "#BYE#");
}

TEST_F(TlsProgramTest, ClientChecksRefuseAnUntrustedCaAndAWrongName) {
    struct TCase {
        std::string Ca, Host, Why;
    };
    // Each case spoils one thing: the first has the right name but a CA that did not sign the
    // certificate, the second the right CA but a name the certificate does not hold. The reason
    // expected is thus that of the one check.
    const TCase cases[] = {
        {kCerts + "/rogue-ca.pem", "localhost", "unable to get local issuer certificate"},
        {kCa, "tavrel.elsewhere.example", "hostname mismatch"},
    };
    for (const TCase& c : cases) {
        TWireClient client;
        client.TlsCaFile = c.Ca;
        client.TlsHostName = c.Host;
        try {
            client.Connect(Server->Port());
            // Reached when Connect did not throw, which means the client accepted a certificate it
            // should have turned down.
            ADD_FAILURE() << "connected trusting " << c.Ca << " as " << c.Host;
        } catch (const std::runtime_error& e) {
            // The reason is OpenSSL's own verification text, looked for inside the client's longer
            // message.
            EXPECT_NE(std::string(e.what()).find(c.Why), std::string::npos) << e.what();
        }
    }
}

TEST_F(TlsProgramTest, PlainClientOnTheTlsPortGetsNoReplyAndTheServerGoesOn) {
    TWireClient plain;
    EXPECT_THROW(plain.Connect(Server->Port()), std::runtime_error); // its handshake is no TLS record
    EXPECT_NE(Server->Log().find("TLS handshake failed"), std::string::npos) << Server->Log();
    // A second client, this time with TLS, shows that the failed handshake cost the server no more
    // than that one connection.
    TWireClient client;
    client.TlsCaFile = kCa;
    client.Connect(Server->Port());
    EXPECT_TRUE(client.SignOn("PROV1234", "PROV1234!!"));
}

TEST_F(TlsProgramTest, OpensslSClientSignsOn) {
    const std::string requests = WriteFile(Temporary("requests"), SignOnRequests());
    // With -quiet s_client does not take input lines as commands and does not stop at the end of
    // its input, so it stays to read the replies until the server closes after the goodbye.
    // -verify_return_error turns a failed certificate check into a failed connection, and timeout
    // bounds the wait.
    const std::string output =
        RunShell("timeout 30 openssl s_client -connect 127.0.0.1:" + std::to_string(Server->Port()) +
                 " -CAfile " + kCa + " -verify_return_error -verify_hostname localhost -quiet < " + requests);
    std::filesystem::remove(requests);
    // One text for each of the three requests: the handshake's reply, the signed-on user's name
    // and the goodbye's reply.
    EXPECT_NE(output.find("accept"), std::string::npos) << output;
    EXPECT_NE(output.find("PROVIDER,PAULA"), std::string::npos) << output;
    EXPECT_NE(output.find("#BYE#"), std::string::npos) << output;
}

// TLS 1.3 has no renegotiation, hence -tls1_2. Here -quiet must be left out, or "R" would be sent
// as data, and the sleep holds the input open long enough for the server's answer to arrive.
TEST_F(TlsProgramTest, RenegotiationIsRefused) {
    // s_client renegotiates on a line "R"; the server's refusal ends the connection.
    const std::string output =
        RunShell("(echo R; sleep 1) | timeout 30 openssl s_client -connect 127.0.0.1:" +
                 std::to_string(Server->Port()) + " -tls1_2 -CAfile " + kCa);
    // s_client prints this itself when it asks, which proves that the request was made; the next
    // text is the refusal.
    EXPECT_NE(output.find("RENEGOTIATING"), std::string::npos) << output;
    EXPECT_NE(output.find("no renegotiation"), std::string::npos) << output;
}

// The Python peer: sends each request of the file at the byte 4 that ends it and prints each reply.
const char* kPythonPeer = R"(
import socket, ssl, sys
port, ca, requests, version = int(sys.argv[1]), sys.argv[2], open(sys.argv[3], 'rb').read(), sys.argv[4]
context = ssl.create_default_context(cafile=ca)
if version == '1.1':
    context.minimum_version = context.maximum_version = ssl.TLSVersion.TLSv1_1
    context.set_ciphers('DEFAULT@SECLEVEL=0')
elif version == '1.2':
    context.maximum_version = ssl.TLSVersion.TLSv1_2
elif version == 'cbc':
    context.maximum_version = ssl.TLSVersion.TLSv1_2
    context.set_ciphers('AES128-SHA')
try:
    with socket.create_connection(('127.0.0.1', port), timeout=20) as raw:
        with context.wrap_socket(raw, server_hostname='localhost') as tls:
            print('protocol', tls.version())
            for request in requests.split(b'\x04')[:-1]:
                tls.sendall(request + b'\x04')
                reply = b''
                while not reply.endswith(b'\x04'):
                    more = tls.recv(65536)
                    if not more:
                        break
                    reply += more
                print('reply', reply.decode('latin-1'))
except ssl.SSLError as e:
    print('refused', e.reason)
)";

TEST_F(TlsProgramTest, PythonSslSignsOnWithTls12And13AndIsRefusedTls11AndOldCiphers) {
    const std::string requests = WriteFile(Temporary("requests"), SignOnRequests());
    const std::string script = WriteFile(Temporary("peer.py"), kPythonPeer);
    // The version becomes the script's fourth argument. "any" matches none of its branches, so
    // Python's default context stands and TLS 1.3 is expected from it.
    auto run = [&](const std::string& version) {
        return RunShell("timeout 30 python3 " + script + " " + std::to_string(Server->Port()) + " " + kCa +
                        " " + requests + " " + version);
    };
    // All four runs read the same two files, so these may be removed only after the last run.
    const std::string tls13 = run("any"), tls12 = run("1.2"), tls11 = run("1.1"), cbc = run("cbc");
    std::filesystem::remove(requests);
    std::filesystem::remove(script);
    for (const auto& [output, protocol] : {std::pair{tls13, "TLSv1.3"}, std::pair{tls12, "TLSv1.2"}}) {
        EXPECT_NE(output.find(std::string("protocol ") + protocol), std::string::npos) << output;
        EXPECT_NE(output.find("PROVIDER,PAULA"), std::string::npos) << output;
        EXPECT_NE(output.find("#BYE#"), std::string::npos) << output;
    }
    // The server's alerts: the protocol version, and no cipher in common (no key exchange without
    // forward secrecy, no CBC).
    EXPECT_NE(tls11.find("refused TLSV1_ALERT_PROTOCOL_VERSION"), std::string::npos) << tls11;
    // The cipher this peer offers, AES128-SHA, uses an RSA key exchange and CBC, so it fails on
    // both counts.
    EXPECT_NE(cbc.find("refused SSLV3_ALERT_HANDSHAKE_FAILURE"), std::string::npos) << cbc;
    // The script prints "reply" after sending a request, so its absence shows that neither peer
    // got past the TLS handshake.
    EXPECT_EQ((tls11 + cbc).find("reply"), std::string::npos) << tls11 << cbc;
}

// A start the program refuses: it exits with the status of bad settings (which the service's unit
// does not restart) and the message, before it listens anywhere.
TEST(TlsStartTest, BadFilesAndClearTextOnTheNetworkStopTheStart) {
    const std::string missing = kCerts + "/no-such.pem";
    struct TCase {
        std::vector<std::string> Arguments;
        std::string Message;
    };
    // Each case has one fault, so the message tells which check stopped the start. In the third
    // both files are readable and well formed but do not belong together; in the next two a file
    // of the wrong kind stands in; the last two ask for all network addresses with no certificate.
    const TCase cases[] = {
        {{"--tls-certificate", missing, "--tls-key", kKey},
         "cannot read the TLS certificate file " + missing},
        {{"--tls-certificate", kCertificate, "--tls-key", missing},
         "cannot read the TLS key file " + missing},
        {{"--tls-certificate", kCertificate, "--tls-key", kCerts + "/client.key"},
         "the TLS key file " + kCerts + "/client.key is not the key of the certificate in " + kCertificate},
        {{"--tls-certificate", kKey, "--tls-key", kKey},
         "the TLS certificate file " + kKey + " holds no usable"},
        {{"--tls-certificate", kCertificate, "--tls-key", kCertificate},
         "the TLS key file " + kCertificate + " holds no usable private key"},
        {{"--listen", "::"}, "refusing to listen on :: in clear"},
        {{"--listen", "0.0.0.0"}, "refusing to listen on 0.0.0.0 in clear"},
    };
    for (const TCase& c : cases) {
        TServerProcess server(TAVREL_SERVER_EXE, c.Arguments);
        EXPECT_FALSE(server.Running());
        // Stop() gives the exit status of the process, which has ended by itself by now.
        EXPECT_EQ(server.Stop(), 2) << server.Log();
        EXPECT_NE(server.Log().find(c.Message), std::string::npos) << server.Log();
        // The refusals say "refusing to listen on", which does not contain this text, so finding
        // it would mean that the server had opened its port.
        EXPECT_EQ(server.Log().find("listening on"), std::string::npos) << c.Message;
    }
}

TEST(TlsStartTest, PlaintextOnTheNetworkStartsWithAWarning) {
    // The same address is refused in the test above; --plaintext is what turns the refusal into a
    // warning.
    TServerProcess server(TAVREL_SERVER_EXE, {"--listen", "0.0.0.0", "--plaintext"});
    ASSERT_TRUE(server.Running()) << server.Log();
    EXPECT_NE(server.Log().find("warning: the broker protocol is spoken in clear"), std::string::npos)
        << server.Log();
}

TEST(ListenPolicyTest, OnlyLoopbackAddressesAreLoopback) {
    for (const char* address : {"127.0.0.1", "127.0.0.2", "::1", "::ffff:127.0.0.1"})
        EXPECT_TRUE(IsLoopbackAddress(address)) << address;
    // The wildcard addresses take in loopback but also every other interface, so they do not
    // count. Neither does "localhost": the function judges written addresses and not names.
    for (const char* address :
         {"::", "0.0.0.0", "192.168.1.10", "fe80::1", "::ffff:10.0.0.1", "localhost", ""})
        EXPECT_FALSE(IsLoopbackAddress(address)) << address;
}

TEST(ListenPolicyTest, HalfTheTlsFilesOrTlsWithPlaintextIsRefused) {
    // Each half alone gives the same error, whichever of the two is left out.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--tls-certificate", kCertificate}, {"--tls-key", kKey}}) {
        std::vector<std::string> all = {"--db", "x.db"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        EXPECT_EQ(ParseServerOptions(all).Error, "--tls-certificate and --tls-key go together");
    }
    TServerSettings settings;
    settings.TlsCertificateFile = kCertificate;
    settings.TlsKeyFile = kKey;
    EXPECT_NO_THROW(RefuseUnsafeListening(settings)); // on :: with a certificate
    // Nothing else changes from the accepted settings above, so it is the contradiction of a
    // certificate together with clear text that is refused.
    settings.Plaintext = true;
    EXPECT_THROW(RefuseUnsafeListening(settings), std::runtime_error);
    // Clears the certificate and the plaintext flag, so the loopback address alone must be enough
    // to allow listening.
    settings = {};
    settings.ListenAddress = "::1";
    EXPECT_NO_THROW(RefuseUnsafeListening(settings));
}

// A raw TCP connection that says nothing, on the in-process server.
int OpenSilentConnection(unsigned short port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    ::inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        throw std::runtime_error("connect failed");
    return fd;
}

bool ClosedByServer(int fd) {
    // Without a receive timeout a server that keeps the connection open would hang the test. After
    // 20 seconds recv fails and the answer is false.
    timeval tv{20, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    char byte = 0;
    // 0 is an orderly close and ECONNRESET an abrupt one; both count as closed. A byte received
    // counts as still open. The descriptor is closed in every case, so a connection can be asked
    // about once.
    const ssize_t n = ::recv(fd, &byte, 1, 0);
    ::close(fd);
    return n == 0 || (n < 0 && errno == ECONNRESET);
}

TTestServerOptions TlsServerOptions(std::function<void(TServerSettings&)> more = {}) {
    TTestServerOptions options;
    // `more` is captured by value because the settings function lives on in the returned options
    // after this call has ended.
    options.Adjust = [more](TServerSettings& settings) {
        settings.TlsCertificateFile = kCertificate;
        settings.TlsKeyFile = kKey;
        // Runs after the certificate and key are set, so a test can replace them, as the reload
        // test does. An empty function must not be called, hence the check.
        if (more)
            more(settings);
    };
    return options;
}

TEST(TlsSessionTest, HandshakesCountAgainstTheCapsAndHaveADeadline) {
    TTestServer server(TlsServerOptions([](TServerSettings& settings) {
        // Two places and a one-second handshake deadline: the two silent connections fill the cap,
        // and ClosedByServer's 20 seconds leave ample time to see the deadline act.
        settings.MaxConnectionsPerAddress = 2;
        settings.TlsHandshakeDeadline = std::chrono::seconds(1);
    }));
    const int first = OpenSilentConnection(server.Port());
    const int second = OpenSilentConnection(server.Port());
    // Both places are taken by connections still in their handshake: the third is closed.
    TWireClient third;
    third.TlsCaFile = kCa;
    EXPECT_THROW(third.Connect(server.Port()), std::runtime_error);
    // And the silent ones are closed at the handshake deadline, well before the sign-on deadlines.
    EXPECT_TRUE(ClosedByServer(first));
    // Both waits begin after the deadlines have started running, so the second adds little time to
    // the first.
    EXPECT_TRUE(ClosedByServer(second));
    // All clients here come from one address, so this one gets in only because the silent
    // connections gave their places back.
    TWireClient client;
    client.TlsCaFile = kCa;
    client.Connect(server.Port());
    EXPECT_TRUE(client.SignOn("PROV1234", "PROV1234!!"));
}

TEST(TlsSessionTest, ReloadTakesANewCertificateForNewConnectionsAndKeepsOpenOnes) {
    const std::string folder = Temporary("reload");
    std::filesystem::create_directories(folder);
    // The server is given copies, because the test overwrites both files and the build's
    // certificates are shared with the other tests.
    const std::string certificate = folder + "/server.pem", key = folder + "/server.key";
    std::filesystem::copy_file(kCertificate, certificate);
    std::filesystem::copy_file(kKey, key);
    TTestServer server(TlsServerOptions([&](TServerSettings& settings) {
        settings.TlsCertificateFile = certificate;
        settings.TlsKeyFile = key;
    }));
    // Opened with the first certificate and kept open across both reloads, to be signed on at the
    // end.
    TWireClient before;
    before.TlsCaFile = kCa;
    before.Connect(server.Port());

    // A half-done renewal (a certificate without its key) is refused and the old one stays.
    std::filesystem::copy_file(kCerts + "/rogue-service.pem", certificate,
                               std::filesystem::copy_options::overwrite_existing);
    // The certificate is new but the key is still the old one, so the pair does not match and the
    // reload reports failure.
    EXPECT_FALSE(server.Server().ReloadTlsCertificate());
    TWireClient during;
    during.TlsCaFile = kCa;
    EXPECT_NO_THROW(during.Connect(server.Port()));

    std::filesystem::copy_file(kCerts + "/rogue-service.key", key,
                               std::filesystem::copy_options::overwrite_existing);
    // Now both files belong together, so the same call succeeds.
    EXPECT_TRUE(server.Server().ReloadTlsCertificate());
    TWireClient after;
    // Trusts just the new certificate's CA, so connecting proves that the new certificate is the
    // one being served.
    after.TlsCaFile = kCerts + "/rogue-ca.pem";
    EXPECT_NO_THROW(after.Connect(server.Port()));
    // The counterpart: a client that still trusts the first CA alone is turned away, so the old
    // certificate is no longer given to new connections.
    TWireClient oldTrust;
    oldTrust.TlsCaFile = kCa;
    EXPECT_THROW(oldTrust.Connect(server.Port()), std::runtime_error);
    EXPECT_TRUE(before.SignOn("PROV1234", "PROV1234!!")); // opened before the reload, still served
    std::filesystem::remove_all(folder);
}

} // namespace
