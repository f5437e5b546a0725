/*
 * Sets up libxml2 and xmlsec once per process, then parses documents, loads a certificate's key
 * and reads names, text and attributes from the parsed tree. Libxml2's messages go to a
 * thread-local string instead of stderr, so the caller must fetch them with TakeXmlProblem on the
 * thread that parsed. ParseUntrustedXml and LoadCertificateKey run the setup themselves.
 */
#include "server/signon/XmlSecurity.h"

#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <xmlsec/crypto.h>
#include <xmlsec/errors.h>
#include <xmlsec/xmlsec.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <stdexcept>

namespace {

void QuietXmlSecError(const char*, int, const char*, const char*, const char*, int, const char*) {}

// What the XML library reported about the document this thread is parsing: its first message,
// kept for the caller's log line instead of being printed by the library on stderr.
constexpr std::size_t kXmlProblemLimit = 160;
thread_local std::string GXmlProblem;

void KeepFirstProblem(std::string_view message) {
    // Later messages are dropped until TakeXmlProblem empties the string.
    if (!GXmlProblem.empty())
        return;
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.remove_suffix(1);
    GXmlProblem = message.substr(0, kXmlProblemLimit);
}

void StructuredXmlError(void*, xmlErrorPtr error) {
    if (error && error->message)
        KeepFirstProblem(error->message);
}

void GenericXmlError(void*, const char* format, ...) {
    // One byte above the limit, for the terminating null: 160 characters fit and vsnprintf cuts
    // the rest.
    char text[kXmlProblemLimit + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    KeepFirstProblem(text);
}

} // namespace

void QuietXmlErrorsOnThisThread() {
    // The library keeps its error handlers per thread: each thread that parses gets its own.
    thread_local bool installed = false;
    if (installed)
        return;
    xmlSetGenericErrorFunc(nullptr, GenericXmlError);
    xmlSetStructuredErrorFunc(nullptr, StructuredXmlError);
    installed = true;
}

std::string TakeXmlProblem() {
    std::string problem = std::move(GXmlProblem);
    // A moved-from string has no guaranteed content; KeepFirstProblem needs it empty to accept the
    // next message.
    GXmlProblem.clear();
    return problem;
}

void EnsureXmlSecurity() {
    static std::once_flag once;
    // Kept for the life of the process: the setup is not retried, so after a failure each later
    // call throws this same text.
    static std::string failure;
    std::call_once(once, [] {
        xmlInitParser();
        if (xmlSecInit() < 0)
            failure = "the XML security library could not be set up";
        else if (xmlSecCheckVersion() != 1)
            failure = "the XML security library is not the version this server was built with";
        else if (xmlSecCryptoAppInit(nullptr) < 0 || xmlSecCryptoInit() < 0)
            failure = "the XML security library's crypto engine could not be set up";
        xmlSecErrorsSetCallback(QuietXmlSecError);
        // Threads that first use the library from now on start with the quiet handlers.
        xmlThrDefSetGenericErrorFunc(nullptr, GenericXmlError);
        xmlThrDefSetStructuredErrorFunc(nullptr, StructuredXmlError);
    });
    // Outside call_once, because threads that already used the library do not pick up the new
    // defaults.
    QuietXmlErrorsOnThisThread();
    if (!failure.empty())
        throw std::runtime_error(failure);
}

TXmlDoc ParseUntrustedXml(std::string_view text) {
    EnsureXmlSecurity();
    TakeXmlProblem(); // what an earlier document left
    // xmlReadMemory takes the length as an int. A refusal here leaves no message for
    // TakeXmlProblem.
    if (text.empty() || text.size() > static_cast<std::size_t>(INT32_MAX))
        return nullptr;
    TXmlDoc doc(xmlReadMemory(text.data(), static_cast<int>(text.size()), "token.xml", nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    // A bare DOCTYPE already creates an internal subset, so "<!DOCTYPE a><a/>" is refused although
    // it is well-formed.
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
    // Joins the text of all descendants, so <a>x<b>y</b></a> gives "xy"; the returned copy is ours
    // to free.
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
    // Compares the namespace URI, not the prefix, which a document may choose freely; an element
    // without a namespace never matches.
    return node && node->type == XML_ELEMENT_NODE && node->ns && node->ns->href &&
           std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0 &&
           std::strcmp(reinterpret_cast<const char*>(node->ns->href), ns) == 0;
}

xmlNode* ChildElement(const xmlNode* parent, const char* name, const char* ns) {
    // Looks at direct children only, not deeper descendants.
    for (xmlNode* child = parent ? parent->children : nullptr; child; child = child->next)
        if (IsElement(child, name, ns))
            return child;
    return nullptr;
}
