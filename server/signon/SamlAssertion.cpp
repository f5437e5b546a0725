/*
 * Verifies a signed SAML 2 assertion with xmlsec and reads its values, and converts xs:dateTime
 * text to and from clock time. CheckSignedAssertion goes in a fixed order: parse, register the ID,
 * find the signature, verify it, match its reference, and only then copy values out. Each failed
 * step returns at once with Problem set and Assertion empty. Time limits, audiences and recipients
 * are handed on as read; comparing them with the clock or the relying party is left to the caller.
 */
#include "server/signon/SamlAssertion.h"

#include <libxml/valid.h>
#include <xmlsec/crypto.h>
#include <xmlsec/transforms.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmltree.h>

#include <cstdio>
#include <memory>

namespace {

constexpr char kDsigNamespace[] = "http://www.w3.org/2000/09/xmldsig#";

struct TDSigCtxFree {
    void operator()(xmlSecDSigCtx* ctx) const { xmlSecDSigCtxDestroy(ctx); }
};

// The flag ok is only ever set to false, so one flag can serve a run of calls and be tested once
// at the end. After a failure the returned value means nothing.
int Digits(std::string_view text, std::size_t at, std::size_t count, bool& ok) {
    int value = 0;
    if (at + count > text.size()) {
        ok = false;
        return 0;
    }
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            ok = false;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// Only a signature method and canonicalisations of the kinds the token service uses are
// accepted: no XSLT, XPath or retrieval transforms, no reference outside the document.
bool RestrictTransforms(xmlSecDSigCtx& ctx) {
    // xmlsec allows every transform while a list is empty; the first entry turns the list into the
    // complete set. The digest method belongs to the reference list, the RSA method to the
    // signature list.
    return xmlSecDSigCtxEnableReferenceTransform(&ctx, xmlSecTransformEnvelopedId) >= 0 &&
           xmlSecDSigCtxEnableReferenceTransform(&ctx, xmlSecTransformExclC14NId) >= 0 &&
           xmlSecDSigCtxEnableReferenceTransform(&ctx, xmlSecTransformInclC14NId) >= 0 &&
           xmlSecDSigCtxEnableReferenceTransform(&ctx, xmlSecTransformSha256Id) >= 0 &&
           xmlSecDSigCtxEnableSignatureTransform(&ctx, xmlSecTransformExclC14NId) >= 0 &&
           xmlSecDSigCtxEnableSignatureTransform(&ctx, xmlSecTransformInclC14NId) >= 0 &&
           xmlSecDSigCtxEnableSignatureTransform(&ctx, xmlSecTransformRsaSha256Id) >= 0;
}

// Takes the first attribute of that name in document order and the first value in it; an absent
// attribute gives empty text, which does not fail the check.
std::string AttributeValue(const xmlNode* assertion, const char* name) {
    for (const xmlNode* statement = assertion->children; statement; statement = statement->next) {
        if (!IsElement(statement, "AttributeStatement", kSaml2Namespace))
            continue;
        for (const xmlNode* attribute = statement->children; attribute; attribute = attribute->next) {
            if (IsElement(attribute, "Attribute", kSaml2Namespace) && AttributeOf(attribute, "Name") == name)
                return NodeText(ChildElement(attribute, "AttributeValue", kSaml2Namespace));
        }
    }
    return {};
}

} // namespace

std::optional<std::chrono::system_clock::time_point> ParseXsDateTime(std::string_view text) {
    // Twenty characters are the 19 of the date and time plus at least one for the zone. The length
    // is tested first so that the indexes stay within the text.
    bool ok = text.size() >= 20 && text[4] == '-' && text[7] == '-' && text[10] == 'T' && text[13] == ':' &&
              text[16] == ':';
    if (!ok)
        return std::nullopt;
    const int year = Digits(text, 0, 4, ok), month = Digits(text, 5, 2, ok), day = Digits(text, 8, 2, ok);
    const int hour = Digits(text, 11, 2, ok), minute = Digits(text, 14, 2, ok),
              second = Digits(text, 17, 2, ok);
    std::size_t at = 19;
    if (at < text.size() && text[at] == '.') {
        ++at;
        const std::size_t start = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9')
            ++at;
        ok = ok && at > start; // fractions of a second are dropped
    }
    int offsetMinutes = 0;
    if (at < text.size() && text[at] == 'Z' && at + 1 == text.size()) {
        // UTC
    } else if (at + 6 == text.size() && (text[at] == '+' || text[at] == '-') && text[at + 3] == ':') {
        const int sign = text[at] == '+' ? 1 : -1;
        offsetMinutes = sign * (Digits(text, at + 1, 2, ok) * 60 + Digits(text, at + 4, 2, ok));
    } else {
        ok = false;
    }
    const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(unsigned(month)),
                                           std::chrono::day(unsigned(day))};
    // date.ok() refuses days such as 30 February. Second 60 is let through, as in a leap second,
    // and rolls over: 23:59:60Z becomes 00:00:00 of the next day.
    if (!ok || !date.ok() || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    // The offset is subtracted because local time runs ahead of UTC by it: 17:00:00+01:00 gives
    // offsetMinutes 60, minutes 0 - 60, and so 16:00:00 UTC.
    return std::chrono::sys_days(date) + std::chrono::hours(hour) +
           std::chrono::minutes(minute - offsetMinutes) + std::chrono::seconds(second);
}

std::string XsDateTime(std::chrono::system_clock::time_point at) {
    // Floor, unlike a cast, also rounds down before 1970, which keeps the time of day from being
    // negative.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(at);
    const auto days = std::chrono::floor<std::chrono::days>(seconds);
    const std::chrono::year_month_day date(days);
    const std::chrono::hh_mm_ss time(seconds - days);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", int(date.year()),
                  unsigned(date.month()), unsigned(date.day()), int(time.hours().count()),
                  int(time.minutes().count()), int(time.seconds().count()));
    return text;
}

TAssertionCheck CheckSignedAssertion(std::string_view text, xmlSecKey* serviceKey) {
    TAssertionCheck check;
    // The variables root and signature and the other nodes point into doc, so doc must outlive
    // them; what goes into the result is copied as strings.
    const TXmlDoc doc = ParseUntrustedXml(text);
    xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (!IsElement(root, "Assertion", kSaml2Namespace) || AttributeOf(root, "Version") != "2.0") {
        check.Problem = "is not a SAML 2 assertion";
        check.XmlProblem = TakeXmlProblem();
        return check;
    }
    const std::string id = AttributeOf(root, "ID");
    xmlAttr* idAttribute = xmlHasProp(root, reinterpret_cast<const xmlChar*>("ID"));
    // Without a DTD libxml2 does not know that this attribute is an ID; registering it lets the
    // signature's "#..." reference find the element. xmlAddID returns null when the ID is already
    // taken.
    if (id.empty() || !idAttribute ||
        !xmlAddID(nullptr, doc.get(), reinterpret_cast<const xmlChar*>(id.c_str()), idAttribute)) {
        check.Problem = "has no usable assertion ID";
        return check;
    }
    xmlNode* signature = nullptr;
    int signatures = 0;
    for (xmlNode* child = root->children; child; child = child->next) {
        if (IsElement(child, "Signature", kDsigNamespace)) {
            signature = child;
            ++signatures;
        }
    }
    if (signatures != 1) {
        check.Problem = signatures == 0 ? "is not signed" : "carries more than one signature";
        return check;
    }
    if (!serviceKey) {
        check.Problem = "cannot be checked: no token service certificate is configured";
        return check;
    }

    const std::unique_ptr<xmlSecDSigCtx, TDSigCtxFree> ctx(xmlSecDSigCtxCreate(nullptr));
    if (!ctx || !RestrictTransforms(*ctx)) {
        check.Problem = "cannot be checked: the signature check could not be prepared";
        return check;
    }
    ctx->enabledReferenceUris = xmlSecTransformUriTypeSameDocument;
    // The context destroys its signKey with itself, so it gets a copy and the caller keeps
    // serviceKey.
    ctx->signKey = xmlSecKeyDuplicate(serviceKey);
    // A negative result means the check could not be carried out; a signature that simply does not
    // match returns 0 and shows only in status, so both are tested.
    if (!ctx->signKey || xmlSecDSigCtxVerify(ctx.get(), signature) < 0 ||
        ctx->status != xmlSecDSigStatusSucceeded) {
        check.Problem = "has a signature that does not verify with the token service's certificate";
        check.XmlProblem = TakeXmlProblem();
        return check;
    }
    // The one reference must be the assertion itself, or the signature vouches for something else.
    const std::string whole = "#" + id;
    if (xmlSecPtrListGetSize(&ctx->signedInfoReferences) != 1) {
        check.Problem = "has a signature that covers more than the assertion";
        return check;
    }
    const auto* reference =
        static_cast<xmlSecDSigReferenceCtx*>(xmlSecPtrListGetItem(&ctx->signedInfoReferences, 0));
    // With ID "_a1" the reference must read "#_a1" exactly; an empty URI, though it also points
    // into the same document, is refused.
    if (!reference || !reference->uri || whole != reinterpret_cast<const char*>(reference->uri) ||
        reference->status != xmlSecDSigStatusSucceeded) {
        check.Problem = "has a signature that does not cover the assertion";
        return check;
    }

    TSignedAssertion assertion;
    assertion.Id = id;
    assertion.Issuer = NodeText(ChildElement(root, "Issuer", kSaml2Namespace));
    if (const xmlNode* conditions = ChildElement(root, "Conditions", kSaml2Namespace)) {
        assertion.NotBefore = ParseXsDateTime(AttributeOf(conditions, "NotBefore"));
        assertion.NotOnOrAfter = ParseXsDateTime(AttributeOf(conditions, "NotOnOrAfter"));
        for (const xmlNode* restriction = conditions->children; restriction;
             restriction = restriction->next) {
            if (!IsElement(restriction, "AudienceRestriction", kSaml2Namespace))
                continue;
            // Added before its audiences are read, so a restriction naming none stays as an empty
            // list instead of vanishing. Restrictions of A, B and of C give {{A, B}, {C}}.
            std::vector<std::string>& audiences = assertion.AudienceRestrictions.emplace_back();
            for (const xmlNode* audience = restriction->children; audience; audience = audience->next)
                if (IsElement(audience, "Audience", kSaml2Namespace))
                    audiences.push_back(NodeText(audience));
        }
    }
    // Starts at the first SubjectConfirmation and walks its later siblings; one without data is
    // left out of Confirmations.
    for (const xmlNode* confirmation = ChildElement(ChildElement(root, "Subject", kSaml2Namespace),
                                                    "SubjectConfirmation", kSaml2Namespace);
         confirmation; confirmation = confirmation->next) {
        if (!IsElement(confirmation, "SubjectConfirmation", kSaml2Namespace))
            continue;
        const xmlNode* data = ChildElement(confirmation, "SubjectConfirmationData", kSaml2Namespace);
        if (!data)
            continue;
        TSubjectConfirmation& c = assertion.Confirmations.emplace_back();
        c.Recipient = AttributeOf(data, "Recipient");
        c.NotOnOrAfterText = AttributeOf(data, "NotOnOrAfter");
        c.NotOnOrAfter = ParseXsDateTime(c.NotOnOrAfterText);
    }
    assertion.SecId = AttributeValue(root, kSecIdAttribute);
    assertion.Upn = AttributeValue(root, kUpnAttribute);
    assertion.SubjectId = AttributeValue(root, kSubjectIdAttribute);
    check.Assertion = std::move(assertion);
    return check;
}
