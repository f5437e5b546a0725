#pragma once
// The XML security library (libxml2 + xmlsec with its OpenSSL engine), set up once per process,
// and the few owners of its objects the token checks need.
#include <libxml/tree.h>
#include <xmlsec/keys.h>

#include <memory>
#include <string>
#include <string_view>

// Sets the libraries up on first use, and quiets them on the calling thread; throws
// std::runtime_error when they cannot be set up. Their own error printing is silenced: every
// failure is reported through the caller's result instead (see TakeXmlProblem).
void EnsureXmlSecurity();

// The XML library keeps its error handlers per thread, and prints on stderr where none is set:
// installs the quiet ones on the calling thread (once). EnsureXmlSecurity does it for its caller.
void QuietXmlErrorsOnThisThread();

// The first message the XML library gave on this thread since the last call (or the start of the
// last ParseUntrustedXml), cut short; empty when it gave none. Text from a document: log it only
// through the server's log, which escapes it.
std::string TakeXmlProblem();

struct TXmlDocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using TXmlDoc = std::unique_ptr<xmlDoc, TXmlDocFree>;

struct TXmlSecKeyFree {
    void operator()(xmlSecKey* key) const { xmlSecKeyDestroy(key); }
};
using TXmlSecKey = std::unique_ptr<xmlSecKey, TXmlSecKeyFree>;

// Parses a document from outside: no network, no DTD (a document that declares one is refused,
// so no entity can be expanded), errors not printed. Null when it is not well-formed XML.
TXmlDoc ParseUntrustedXml(std::string_view text);

// The public key of the certificate in a PEM file; null when the file holds none.
TXmlSecKey LoadCertificateKey(const std::string& path);

// The text content of a node ("" for null).
std::string NodeText(const xmlNode* node);
// The value of an attribute without namespace ("" when absent).
std::string AttributeOf(const xmlNode* node, const char* name);
// The first child element with this local name in this namespace; null when none.
xmlNode* ChildElement(const xmlNode* parent, const char* name, const char* ns);
// Whether the element has this local name in this namespace.
bool IsElement(const xmlNode* node, const char* name, const char* ns);
