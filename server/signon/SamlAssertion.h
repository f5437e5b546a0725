#pragma once
// A SAML 2 assertion from the token service, checked by its XML signature: the assertion must be
// the document itself, carry exactly one enveloped signature whose one reference names the
// assertion's ID, and that signature must verify with the token service's key. Only then are
// its values read.
#include "server/signon/XmlSecurity.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr char kSaml2Namespace[] = "urn:oasis:names:tc:SAML:2.0:assertion";
inline constexpr char kSecIdAttribute[] = "urn:kw:vrm:iam:secid";
inline constexpr char kUpnAttribute[] = "upn";
inline constexpr char kSubjectIdAttribute[] = "urn:oasis:names:tc:xspa:1.0:subject:subject-id";

// One SubjectConfirmationData of the assertion's subject: whom the assertion was handed to and
// until when it may be presented. An attribute left out is empty; a time that cannot be read
// keeps its text in NotOnOrAfterText with NotOnOrAfter empty.
struct TSubjectConfirmation {
    std::string Recipient;
    std::string NotOnOrAfterText;
    std::optional<std::chrono::system_clock::time_point> NotOnOrAfter;
};

struct TSignedAssertion {
    std::string Id;
    std::string Issuer;
    std::optional<std::chrono::system_clock::time_point> NotBefore;
    std::optional<std::chrono::system_clock::time_point> NotOnOrAfter;
    // The Audience values of each AudienceRestriction of the conditions: every restriction must
    // name the relying party for the assertion to be meant for it.
    std::vector<std::vector<std::string>> AudienceRestrictions;
    std::vector<TSubjectConfirmation> Confirmations;
    std::string SecId;     // the security identifier attribute
    std::string Upn;       // the user principal name attribute
    std::string SubjectId; // the subject identifier attribute
};

struct TAssertionCheck {
    std::optional<TSignedAssertion> Assertion; // set only when the signature verified
    std::string Problem;                       // why not, for the log and the user
    std::string XmlProblem;                    // what the XML library said, for the log only
};

// Checks `text` against the token service's public key.
TAssertionCheck CheckSignedAssertion(std::string_view text, xmlSecKey* serviceKey);

// An xs:dateTime such as "2026-12-21T17:00:00Z", "…:00.250Z" or "…:00+01:00"; nothing for any
// other text (a time without zone is refused: its meaning would be a guess).
std::optional<std::chrono::system_clock::time_point> ParseXsDateTime(std::string_view text);

// The same time written as an xs:dateTime in UTC, to the second.
std::string XsDateTime(std::chrono::system_clock::time_point at);
