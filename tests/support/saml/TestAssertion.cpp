/*
 * Writes a SAML 2 assertion as one run of text from the fields of a TTestAssertion and, unless
 * told otherwise, parses it, inserts an enveloped RSA-SHA256 signature and serialises the result.
 * Small helpers each give one fragment, and those for optional parts give empty text when their
 * field is unset, so the part drops out of the concatenation. A test normally takes the default
 * values, changes what it wants to try and then builds. The line-break settings made before
 * signing are global to xmlsec, so they hold for the rest of the process.
 */
#include "TestAssertion.h"

#include "server/signon/SamlAssertion.h"
#include "server/signon/XmlSecurity.h"

#include <libxml/parser.h>
#include <libxml/valid.h>
#include <xmlsec/base64.h>
#include <xmlsec/crypto.h>
#include <xmlsec/templates.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmltree.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <random>
#include <stdexcept>

namespace {

// Each input character is looked at once, so R&D becomes R&amp;D and the added ampersand is not
// escaped again. The double quote is included because results also go inside double-quoted
// attributes.
std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Only the value is escaped; the name goes in as it stands, so it must be a literal without
// special characters.
std::string Attribute(const char* name, const std::string& value) {
    if (value.empty())
        return {};
    return std::string("<saml:Attribute Name=\"") + name + "\"><saml:AttributeValue>" + Escaped(value) +
           "</saml:AttributeValue></saml:Attribute>";
}

std::string Audience(const std::string& audience) {
    if (audience.empty())
        return {};
    return "<saml:AudienceRestriction><saml:Audience>" + Escaped(audience) +
           "</saml:Audience></saml:AudienceRestriction>";
}

// With only the expiry set, the element carries NotOnOrAfter and no Recipient attribute, and the
// other way round.
std::string Confirmation(const TTestAssertion& a) {
    if (a.Recipient.empty() && !a.ConfirmationNotOnOrAfter)
        return {};
    std::string data = "<saml:SubjectConfirmationData";
    if (!a.Recipient.empty())
        data += " Recipient=\"" + Escaped(a.Recipient) + "\"";
    if (a.ConfirmationNotOnOrAfter)
        data += " NotOnOrAfter=\"" + XsDateTime(*a.ConfirmationNotOnOrAfter) + "\"";
    return "<saml:SubjectConfirmation Method=\"urn:oasis:names:tc:SAML:2.0:cm:bearer\">" + data +
           "/></saml:SubjectConfirmation>";
}

// An XML ID may not start with a digit, hence the fixed prefix. The counter after the "x" keeps
// IDs within one process distinct even if the random number repeats.
std::string NewId() {
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    return "_tvl" + std::to_string(random()) + "x" + std::to_string(++counter);
}

const xmlChar* X(const char* text) {
    return reinterpret_cast<const xmlChar*>(text);
}

// The client removes every CR and LF from a token it receives, so nothing the signature covers
// may hold one: no line feeds between the signature's elements nor inside its base64 values.
void SignWithoutLineBreaks() {
    static std::once_flag once;
    std::call_once(once, [] {
        xmlSecSetDefaultLineFeed(X(""));
        // 1 << 20 is 1048576 characters to a line.
        xmlSecBase64SetDefaultLineSize(1 << 20); // longer than any value: one line
    });
}

// Destroying the context also destroys the key stored in its signKey, so the key needs no owner of
// its own.
struct TDSigCtxFree {
    void operator()(xmlSecDSigCtx* ctx) const { xmlSecDSigCtxDestroy(ctx); }
};

} // namespace

std::string TestCertificatesDir() {
    return TAVREL_TOKEN_CERTS_DIR;
}

std::string TestCertificate(const std::string& file) {
    return TestCertificatesDir() + "/" + file;
}

TTestAssertion DefaultTestAssertion(std::chrono::system_clock::time_point now) {
    TTestAssertion a;
    a.Id = NewId();
    a.IssueInstant = now;
    a.NotBefore = now - std::chrono::minutes(1);
    a.NotOnOrAfter = now + std::chrono::minutes(5);
    a.Audience = kTestTokenAudience;
    a.SubjectId = kTestSubjectId;
    a.Upn = kTestUpn;
    a.SecId = kTestSecId;
    return a;
}

std::string BuildTestAssertion(const TTestAssertion& a) {
    EnsureXmlSecurity();
    // Settled once, because the same ID goes into the root element and into the signature's
    // reference.
    const std::string id = a.Id.empty() ? NewId() : a.Id;
    const std::string text =
        "<saml:Assertion xmlns:saml=\"urn:oasis:names:tc:SAML:2.0:assertion\" ID=\"" + Escaped(id) +
        "\" IssueInstant=\"" + XsDateTime(a.IssueInstant) + "\" Version=\"2.0\">" + "<saml:Issuer>" +
        Escaped(a.Issuer) + "</saml:Issuer>" +
        "<saml:Subject><saml:NameID Format=\"urn:oasis:names:tc:SAML:1.1:nameid-format:unspecified\">" +
        Escaped(a.SubjectId) + "</saml:NameID>" + Confirmation(a) + "</saml:Subject>" +
        "<saml:Conditions NotBefore=\"" + XsDateTime(a.NotBefore) + "\" NotOnOrAfter=\"" +
        XsDateTime(a.NotOnOrAfter) + "\">" + Audience(a.Audience) + "</saml:Conditions>" +
        "<saml:AttributeStatement>" + Attribute("upn", a.Upn) +
        Attribute("urn:oasis:names:tc:xspa:1.0:subject:subject-id", a.SubjectId) +
        Attribute("urn:kw:vrm:iam:secid", a.SecId) + "</saml:AttributeStatement></saml:Assertion>";
    // Unsigned text is returned before the parse, so it is not checked for being well-formed.
    if (!a.Signed)
        return text;
    SignWithoutLineBreaks();

    const TXmlDoc doc(xmlReadMemory(text.data(), static_cast<int>(text.size()), "assertion.xml", nullptr, 0));
    xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (!root)
        throw std::runtime_error("the test assertion is not well-formed");
    // Without a DTD the parser does not know that this attribute is an ID; unless it is
    // registered, the "#" reference below would find no element.
    xmlAddID(nullptr, doc.get(), X(id.c_str()), xmlHasProp(root, X("ID")));
    xmlNode* signature =
        xmlSecTmplSignatureCreate(doc.get(), xmlSecTransformExclC14NId, xmlSecTransformRsaSha256Id, nullptr);
    // The first child element is the Issuer, and the SAML schema wants the signature directly
    // after it.
    xmlNode* issuer = xmlFirstElementChild(root);
    xmlAddNextSibling(issuer, signature);
    const std::string uri = "#" + id;
    xmlNode* reference =
        xmlSecTmplSignatureAddReference(signature, xmlSecTransformSha256Id, nullptr, X(uri.c_str()), nullptr);
    // The enveloped transform takes the signature out before canonicalisation and digest;
    // otherwise the digest would cover the element it is itself written into.
    xmlSecTmplReferenceAddTransform(reference, xmlSecTransformEnvelopedId);
    xmlSecTmplReferenceAddTransform(reference, xmlSecTransformExclC14NId);
    // An empty X509Data template; signing fills it from the certificate loaded with the key.
    xmlSecTmplKeyInfoAddX509Data(xmlSecTmplSignatureEnsureKeyInfo(signature, nullptr));

    const std::string keyFile = a.SignerKey.empty() ? TestCertificate("signer.key") : a.SignerKey;
    const std::string certFile = a.SignerCert.empty() ? TestCertificate("signer.pem") : a.SignerCert;
    const std::unique_ptr<xmlSecDSigCtx, TDSigCtxFree> ctx(xmlSecDSigCtxCreate(nullptr));
    ctx->signKey = xmlSecCryptoAppKeyLoad(keyFile.c_str(), xmlSecKeyDataFormatPem, nullptr, nullptr, nullptr);
    // The order matters: the certificate is attached to a key already loaded, and signing needs
    // both. The context owns the key by now, so the throw leaks nothing.
    if (!ctx->signKey ||
        xmlSecCryptoAppKeyCertLoad(ctx->signKey, certFile.c_str(), xmlSecKeyDataFormatPem) < 0 ||
        xmlSecDSigCtxSign(ctx.get(), signature) < 0)
        throw std::runtime_error("the test assertion could not be signed with " + keyFile);
    xmlChar* bytes = nullptr;
    int size = 0;
    xmlDocDumpMemory(doc.get(), &bytes, &size);
    // The dump adds an XML declaration and line feeds outside the root element, where the
    // signature does not reach. The text is copied by size before libxml's buffer is freed.
    std::string signedText(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
    xmlFree(bytes);
    return signedText;
}
