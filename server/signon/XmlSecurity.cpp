/*
 * Sets up the XML security library once per process and wraps parsing, key loading and node access
 * for the token checks. Parsing and key loading run the setup themselves; the node helpers work on
 * an already parsed tree and accept null, so look-ups can be chained without checking each step.
 */
#include "server/signon/XmlSecurity.h"

#include <libxml/parser.h>
#include <xmlsec/crypto.h>
#include <xmlsec/errors.h>
#include <xmlsec/xmlsec.h>

#include <cstring>
#include <mutex>
#include <stdexcept>

namespace {

void QuietXmlSecError(const char*, int, const char*, const char*, const char*, int, const char*) {}

} // namespace

void EnsureXmlSecurity() {
    static std::once_flag once;
    static std::string failure;
    // Runs once even when threads race. A failure is remembered, not retried: each later call
    // throws the same text.
    std::call_once(once, [] {
        xmlInitParser();
        if (xmlSecInit() < 0)
            failure = "the XML security library could not be set up";
        else if (xmlSecCheckVersion() != 1)
            failure = "the XML security library is not the version this server was built with";
        else if (xmlSecCryptoAppInit(nullptr) < 0 || xmlSecCryptoInit() < 0)
            failure = "the XML security library's crypto engine could not be set up";
        xmlSecErrorsSetCallback(QuietXmlSecError);
    });
    if (!failure.empty())
        throw std::runtime_error(failure);
}

TXmlDoc ParseUntrustedXml(std::string_view text) {
    EnsureXmlSecurity();
    if (text.empty() || text.size() > static_cast<std::size_t>(INT32_MAX))
        return nullptr;
    TXmlDoc doc(xmlReadMemory(text.data(), static_cast<int>(text.size()), "token.xml", nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    // A DOCTYPE leaves a subset on the document, so even an empty one is refused here.
    if (!doc || doc->intSubset != nullptr || doc->extSubset != nullptr || !xmlDocGetRootElement(doc.get()))
        return nullptr;
    return doc;
}

TXmlSecKey LoadCertificateKey(const std::string& path) {
    EnsureXmlSecurity();
    return TXmlSecKey(
        xmlSecCryptoAppKeyLoad(path.c_str(), xmlSecKeyDataFormatCertPem, nullptr, nullptr, nullptr));
}

std::string NodeText(const xmlNode* node) {
    if (!node)
        return {};
    // Joins the text of all descendants, so a comment in the middle does not cut the value short.
    // The copy is ours to free.
    xmlChar* content = xmlNodeGetContent(node);
    std::string text = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return text;
}

std::string AttributeOf(const xmlNode* node, const char* name) {
    if (!node)
        return {};
    xmlChar* value = xmlGetNoNsProp(node, reinterpret_cast<const xmlChar*>(name));
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

bool IsElement(const xmlNode* node, const char* name, const char* ns) {
    // Compares the namespace address, not the prefix; an element without a namespace never
    // matches.
    return node && node->type == XML_ELEMENT_NODE && node->ns && node->ns->href &&
           std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0 &&
           std::strcmp(reinterpret_cast<const char*>(node->ns->href), ns) == 0;
}

xmlNode* ChildElement(const xmlNode* parent, const char* name, const char* ns) {
    // Looks at direct children only, and further matches after the first go unnoticed.
    for (xmlNode* child = parent ? parent->children : nullptr; child; child = child->next)
        if (IsElement(child, name, ns))
            return child;
    return nullptr;
}
