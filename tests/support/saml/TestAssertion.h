#pragma once
// Signed SAML 2 assertions as the token service issues them, for the token sign-on tests and the
// demo token service; and where the throw-away certificates made at build time are.
//
//     TTestAssertion a = DefaultTestAssertion(now);
//     a.SecId = "S-1-5-21-1-2-3-1001";
//     const std::string token = BuildTestAssertion(a);
#include <chrono>
#include <optional>
#include <string>

// The folder of the certificates made by make-test-certs.sh, and one file in it ("ca.pem").
std::string TestCertificatesDir();
std::string TestCertificate(const std::string& file);

inline constexpr char kTestTokenIssuer[] = "https://sts.tavrel.test/Issuer/smtoken/SAML2";
// The clinical server's name as the test token service writes it into its assertions' audience.
inline constexpr char kTestTokenAudience[] = "https://tavrel.test/tavrel-server";

struct TTestAssertion {
    std::string Id;
    std::string Issuer = kTestTokenIssuer;
    std::chrono::system_clock::time_point IssueInstant;
    std::chrono::system_clock::time_point NotBefore;
    std::chrono::system_clock::time_point NotOnOrAfter;
    std::string Audience; // no AudienceRestriction when empty
    // A bearer SubjectConfirmation is written when either is set.
    std::string Recipient;
    std::optional<std::chrono::system_clock::time_point> ConfirmationNotOnOrAfter;
    std::string SubjectId; // also the subject's NameID
    std::string Upn;       // no "upn" attribute when empty
    std::string SecId;     // no security identifier attribute when empty
    bool Signed = true;
    std::string SignerKey; // PEM files; the test signer unless named
    std::string SignerCert;
};

// An assertion valid from a minute before `now` for five minutes, with a new ID, for the demo
// user paula.provider, meant for kTestTokenAudience.
TTestAssertion DefaultTestAssertion(std::chrono::system_clock::time_point now);

// The assertion as text, signed (enveloped XML signature over the whole assertion) unless
// told otherwise. Throws std::runtime_error when it cannot be signed.
std::string BuildTestAssertion(const TTestAssertion& assertion);

// The demo user's identity as the token service vouches for it.
inline constexpr char kTestSecId[] = "S-1-5-21-3623811015-3361044348-30300820-1013";
inline constexpr char kTestUpn[] = "paula.provider@tavrel.test";
inline constexpr char kTestSubjectId[] = "paula.provider";
