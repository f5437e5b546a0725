// The token request without a network: the request body, the identity values read from a token,
// the service settings, and the identity binding call after a code sign-on.
#include "BrokerTestSupport.h"
#include "FakeServer.h"

#include "broker/Telvar.h"
#include "broker/TokenRequest.h"
#include "broker/TokenSignOn.h"
#include "broker/wire/ErrorTable.h"

#include <QSettings>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace {

// Checks the parts of the token sign-on that need no token service: building the request body,
// reading identity values out of a token, reading the machine settings, and the binding call sent
// to the broker server. Request bodies are parsed back into a flat list of elements, so the checks
// compare names, namespaces and text and not the raw XML. The binding tests run a real broker
// against a scripted server on loopback, then look at the requests that server recorded. Scripted
// procedures and prompts have to be in place before the broker connects.
const QString kSoap = u"http://schemas.xmlsoap.org/soap/envelope/"_s;
const QString kTrust = u"http://docs.oasis-open.org/ws-sx/ws-trust/200512"_s;
const QString kWss = u"http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd"_s;
const QString kPolicy = u"http://schemas.xmlsoap.org/ws/2004/09/policy"_s;
const QString kAddressing = u"http://schemas.xmlsoap.org/ws/2004/08/addressing"_s;

// One parsed element; the nesting survives only as Depth, which is 1 for the root. The defaulted
// comparison covers all four fields, so a right name under a wrong namespace still fails.
struct TElement {
    int Depth;
    QString Name; // qualified, as written
    QString Namespace;
    QString Text; // the element's own text
    bool operator==(const TElement&) const = default;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to show readable
// elements when a comparison fails.
void PrintTo(const TElement& e, std::ostream* out) {
    *out << e.Depth << ' ' << e.Name.toStdString() << " {" << e.Namespace.toStdString() << "} \""
         << e.Text.toStdString() << '"';
}

// Flattens the XML into document order, parents before their children. For <a>x<b>y</b>z</a> the
// result is a at depth 1 with text "xz", then b at depth 2 with text "y".
std::vector<TElement> Elements(const QString& xml) {
    QXmlStreamReader reader(xml);
    std::vector<TElement> elements;
    // Holds indices into elements, not pointers, because push_back may move the stored elements
    // while their parents are still open.
    std::vector<std::size_t> open;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            open.push_back(elements.size());
            // The index was pushed just before, so open.size() already counts this element: the
            // root gets 1 and its child 2.
            elements.push_back(
                {int(open.size()), reader.qualifiedName().toString(), reader.namespaceUri().toString(), {}});
            break;
        case QXmlStreamReader::Characters:
            // Characters can be reported outside the root, where no element is open to take them.
            // Text is appended because one element's text may arrive in several pieces, for
            // instance around a child.
            if (!open.empty())
                elements[open.back()].Text += reader.text().toString();
            break;
        case QXmlStreamReader::EndElement:
            open.pop_back();
            break;
        default:
            break;
        }
    }
    // A parse error also makes atEnd() true and ends the loop, so without this check malformed XML
    // would pass as a shorter list.
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return elements;
}

} // namespace

TEST(TokenRequestBody, HoldsTheEnvelopeElementByElement) {
    const QString body = TokenRequestBody(u"ws12.clinic.example"_s, u"ZelvoBrokerClient"_s, u"tavrel"_s,
                                          u"https://sts.clinic.example/Issuer/smtoken/SAML2"_s);
    // In document order, with empty text for pure containers. The two wsa:Address entries differ
    // in role: the one at depth 6 is built from the first three arguments, the one at depth 5 is
    // the issuer passed as the fourth.
    const std::vector<TElement> expected = {
        {1, u"soapenv:Envelope"_s, kSoap, {}},
        {2, u"soapenv:Header"_s, kSoap, {}},
        {2, u"soapenv:Body"_s, kSoap, {}},
        {3, u"ns:RequestSecurityToken"_s, kTrust, {}},
        {4, u"ns:Base"_s, kTrust, {}},
        {5, u"wss:TLS"_s, kWss, {}},
        {4, u"wsp:AppliesTo"_s, kPolicy, {}},
        {5, u"wsa:EndpointReference"_s, kAddressing, {}},
        {6, u"wsa:Address"_s, kAddressing, u"https://ws12.clinic.example/ZelvoBrokerClient/tavrel"_s},
        {4, u"ns:Issuer"_s, kTrust, {}},
        {5, u"wsa:Address"_s, kAddressing, u"https://sts.clinic.example/Issuer/smtoken/SAML2"_s},
        {4, u"ns:RequestType"_s, kTrust, u"http://schemas.xmlsoap.org/ws/2005/02/trust/Validate"_s},
    };
    EXPECT_EQ(Elements(body), expected);
}

TEST(TokenRequestBody, NamesThatNeedEscapingStayWellFormed) {
    const QString body =
        TokenRequestBody(u"a&b<c"_s, u"p\"q"_s, u"x>y"_s, u"https://h/Issuer/smtoken/SAML2"_s);
    const auto elements = Elements(body);
    // Escaping must not add or drop elements, and the index 8 used next, the wsa:Address under the
    // endpoint reference, is valid only with the full list of twelve.
    ASSERT_EQ(elements.size(), 12u);
    // The parser undoes the escaping, so the text must come back exactly as the raw names were
    // joined, with &, <, > and the quote intact.
    EXPECT_EQ(elements[8].Text, u"https://a&b<c/p\"q/x>y"_s);
}

TEST(TokenRequestBody, IssuerAndDefaultAddressesComeFromTheServiceHost) {
    // The issuer keeps the scheme and host of the service address but drops its port 9301 and
    // replaces its path.
    EXPECT_EQ(TokenIssuerAddress(QUrl(u"https://sts.clinic.example:9301/STS/RequestSecurityToken"_s)),
              u"https://sts.clinic.example/Issuer/smtoken/SAML2"_s);
    EXPECT_EQ(DefaultTokenServiceAddress(u"sts.clinic.example"_s),
              u"https://sts.clinic.example:9301/STS/RequestSecurityToken"_s);
    // A host of blanks counts as no host, so no address is made up from it.
    EXPECT_EQ(DefaultTokenServiceAddress(u" "_s), QString());
}

TEST(TokenRequestBody, WorkstationNameIsFullyQualified) {
    // The domain is appended only to a host without one: a host already qualified ignores
    // "other.example", an empty domain adds no trailing dot, and an empty host stays empty instead
    // of becoming ".clinic.example".
    const struct {
        const char* Host;
        const char* Domain;
        const char* Expected;
    } cases[] = {{"ws12", "clinic.example", "ws12.clinic.example"},
                 {"ws12.clinic.example", "other.example", "ws12.clinic.example"},
                 {"ws12", "", "ws12"},
                 {"", "clinic.example", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(FullyQualifiedName(QString::fromLatin1(c.Host), QString::fromLatin1(c.Domain)),
                  QString::fromLatin1(c.Expected))
            << c.Host << " / " << c.Domain;
}

TEST(TokenIdentity, ValuesAreReadByTheirMarkers) {
    // These three fragments have the same shape, an attribute whose Name holds the marker followed
    // by its value, so the cases can combine or omit them freely.
    const QString upn = u"<saml:Attribute Name=\"upn\"><saml:AttributeValue>paula@clinic.example"
                        "</saml:AttributeValue></saml:Attribute>"_s;
    const QString subject = u"<saml:Attribute Name=\"urn:oasis:names:tc:xspa:1.0:subject:subject-id\">"
                            "<saml:AttributeValue>paula.provider</saml:AttributeValue></saml:Attribute>"_s;
    const QString secid = u"<saml:Attribute Name=\"urn:kw:vrm:iam:secid\"><saml:AttributeValue>S-1-5-21-9"
                          "</saml:AttributeValue></saml:Attribute>"_s;
    // Each token is searched for all three values, so a missing attribute must give an empty
    // result for its own marker without disturbing the other two.
    const struct {
        const char* Name;
        QString Token;
        QString Upn, LogonName, SecId;
    } cases[] = {
        {"all three", u"<saml:Assertion>"_s + upn + subject + secid + u"</saml:Assertion>"_s,
         u"paula@clinic.example"_s, u"paula.provider"_s, u"S-1-5-21-9"_s},
        {"no upn",
         u"<saml:Assertion>"_s + subject + secid + u"</saml:Assertion>"_s,
         {},
         u"paula.provider"_s,
         u"S-1-5-21-9"_s},
        {"no security identifier",
         u"<saml:Assertion>"_s + upn + subject + u"</saml:Assertion>"_s,
         u"paula@clinic.example"_s,
         u"paula.provider"_s,
         {}},
        {"nothing", u"<saml:Assertion/>"_s, {}, {}, {}},
        {"empty token", {}, {}, {}, {}},
        // A marker named twice: the value is looked for only up to the second naming.
        {"marker repeated", u"urn:kw:vrm:iam:secid urn:kw:vrm:iam:secid"_s + secid, {}, {}, {}},
        {"no closing tag", u"<saml:Attribute Name=\"upn\"><saml:AttributeValue>cut off"_s, {}, {}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TokenIdentityValue(c.Token, QString::fromUtf16(kUpnMarker)), c.Upn) << c.Name;
        EXPECT_EQ(TokenIdentityValue(c.Token, QString::fromUtf16(kLogonNameMarker)), c.LogonName) << c.Name;
        EXPECT_EQ(TokenIdentityValue(c.Token, QString::fromUtf16(kSecIdMarker)), c.SecId) << c.Name;
    }
}

TEST(TokenIdentity, LineBreaksAreRemovedAndPiecesAreTwoHundredLong) {
    // Carriage returns and line feeds are removed wherever they stand, even inside text: "x", a
    // line feed and "y" become "xy", with no space put in.
    EXPECT_EQ(TokenFromDocument("<a>\r\n<b>x\ny</b>\r</a>\n"), u"<a><b>xy</b></a>"_s);
    // 450 characters split into 200, 200 and a remainder of 50.
    const QStringList pieces = TokenPieces(QString(450, u'T'));
    ASSERT_EQ(pieces.size(), 3);
    EXPECT_EQ(pieces[0].size(), 200);
    EXPECT_EQ(pieces[1].size(), 200);
    EXPECT_EQ(pieces[2].size(), 50);
    EXPECT_TRUE(TokenPieces({}).isEmpty());
    // An exact multiple of 200 must not leave an empty piece at the end.
    EXPECT_EQ(TokenPieces(QString(200, u'x')).size(), 1);
}

class TokenSettings : public BrokerTest {
protected:
    QSettings Machine() { return QSettings(QSettings::NativeFormat, QSettings::SystemScope, u"Zelvo"_s); }
};

TEST_F(TokenSettings, TheFirstValueIsTheAddressAndTheRestHaveDefaults) {
    // Has to run before the writes below, as it checks the result with nothing configured.
    EXPECT_TRUE(ReadTokenServiceSettings().Address.isEmpty()) << "no key, no host: no token service";
    {
        // The inner scope matters: QSettings writes pending changes when it is destroyed, so the
        // values are stored before ReadTokenServiceSettings looks for them.
        QSettings s = Machine();
        s.setValue(u"Common/IAM/Workstation/ServiceHost"_s, u"sts.clinic.example"_s);
    }
    EXPECT_EQ(ReadTokenServiceSettings().Address,
              u"https://sts.clinic.example:9301/STS/RequestSecurityToken"_s);
    {
        QSettings s = Machine();
        // ServiceHost is still set from the block above, so this also shows that an address given
        // directly under Common/IAM wins over one derived from the host. Of the two, A is taken
        // and B ignored.
        s.setValue(u"Common/IAM/A"_s, u"https://first.example/STS/RequestSecurityToken"_s);
        s.setValue(u"Common/IAM/B"_s, u"https://second.example/STS/RequestSecurityToken"_s);
        s.setValue(u"Common/IAM/Workstation/WaitSeconds"_s, u"2.5"_s);
        s.setValue(u"Common/IAM/Workstation/ClientCertificate"_s, u"/etc/ws.pem"_s);
    }
    const TTokenServiceSettings read = ReadTokenServiceSettings();
    EXPECT_EQ(read.Address, u"https://first.example/STS/RequestSecurityToken"_s);
    EXPECT_EQ(read.WaitMs, 2500);
    EXPECT_EQ(read.ClientCertificate, u"/etc/ws.pem"_s);
    // Neither the client path nor the service CA was written: the first has a default, the second
    // stays empty.
    EXPECT_EQ(read.ClientPath, u"ZelvoBrokerClient"_s);
    EXPECT_TRUE(read.ServiceCA.isEmpty());
}

TEST(TokenSettingsWait, IsASettingOfAFewSecondsWithinBounds) {
    // Seconds as text become milliseconds held between 100 and 60000: "0.25" gives 250, "0" is
    // raised to 100 and "600" is cut to 60000. "nan" needs its own case because Qt can parse it as
    // a number, yet it must give the default just as "soon" does.
    const struct {
        const char* Text;
        int Ms;
    } cases[] = {{"3", 3000},
                 {"0.25", 250},
                 {"0", 100},
                 {"600", 60000},
                 {"soon", kDefaultTokenWaitMs},
                 {"nan", kDefaultTokenWaitMs}};
    for (const auto& c : cases)
        EXPECT_EQ(TokenWaitMsFromText(QString::fromLatin1(c.Text)), c.Ms) << c.Text;
}

namespace {

// A token that the server rejects, then a window sign-on with codes.
struct TRejectedTokenPrompts : ISignOnPrompts {
    QString SecId, Upn;
    // Leaves the identity values on the broker before handing over the token, so they are still
    // there for the binding call once the server has refused the token.
    QString TryTokenSignOn(TTelvar& broker) override {
        broker.SetLumexSECID(SecId);
        broker.SetLumexADUPN(Upn);
        return u"<saml:Assertion/>"_s;
    }
    // Reports the window sign-on as completed without showing anything.
    bool ShowSignOnWindow(TTelvar&) override { return true; }
};

} // namespace

class TokenBinding : public BrokerTest {
protected:
    void SetUp() override {
        // Answers the token validation with a refusal and its message, which pushes the broker on
        // to the window sign-on.
        FServer.Procedures["JVS ESSO VALIDATE"] = [](const TParsedRequest&) {
            return ReplyLines({"0", "0", "0", "The sign-on token is not linked to a user.", "0", "0"});
        };
    }
    // Runs one whole sign-on with the given identity and returns the arguments of the latest
    // binding call, or an empty list when none was recorded.
    std::vector<TWireArgument> BindArguments(const QString& secId, const QString& upn,
                                             bool production = false) {
        FServer.Procedures["JVS SIGNON SETUP"] = [production](const TParsedRequest&) {
            // The last line of the setup reply marks the account as production or not; the other
            // lines are the same in both cases.
            return ReplyLines({"S", "V", "U", "", "5", "0", "TAVREL.CLINIC", production ? "1" : "0"});
        };
        auto prompts = std::make_shared<TRejectedTokenPrompts>();
        prompts->SecId = secId;
        prompts->Upn = upn;
        TTelvar broker;
        broker.SetServer(u"127.0.0.1"_s);
        broker.SetListenerPort(FServer.Port());
        broker.SetSignOnPrompts(prompts);
        broker.SetConnected(true);
        const auto binds = FServer.Peer().RequestsOf("JVS IAM BIND USER");
        // The server outlives this call and keeps earlier requests, so a second sign-on in the
        // same test must read the last binding, not the first.
        return binds.empty() ? std::vector<TWireArgument>{} : binds.back().Request.Arguments;
    }
    TFakeServer FServer;
};

TEST_F(TokenBinding, FollowsACodeSignOnAfterARejectedToken) {
    const auto three = BindArguments(u"S-1-5-21-9"_s, u"paula@clinic.example"_s);
    // Guards the indexing below. The order is fixed: security identifier, agreed text, principal
    // name.
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[0].Value, "S-1-5-21-9");
    EXPECT_EQ(three[1].Value, TokenBindingText().toStdString());
    EXPECT_EQ(three[2].Value, "paula@clinic.example");
    // Without a principal name only two arguments go.
    EXPECT_EQ(BindArguments(u"S-1-5-21-9"_s, {}).size(), 2u);
}

TEST_F(TokenBinding, IsSkippedWithoutSecurityIdentifierOrOnAProductionAccount) {
    EXPECT_TRUE(BindArguments({}, u"paula@clinic.example"_s).empty());
    EXPECT_TRUE(BindArguments(u"S-1-5-21-9"_s, {}, true).empty());
    // An empty list could also come from a binding call without arguments, so the count proves
    // that none was sent.
    EXPECT_EQ(FServer.Peer().CountOf("JVS IAM BIND USER"), 0);
}

TEST(TokenBindingText, IsKeptOnlyScrambled) {
    // The agreed text is readable once unscrambled, and the program holds it only scrambled.
    EXPECT_EQ(TokenBindingText(), u"TAVREL IDENTITY BINDING"_s);
}

TEST(SharedUserContext, AnswersAsABrokerWithoutAContextManager) {
    TTelvar broker;
    EXPECT_FALSE(broker.ContextorAttached());
    EXPECT_TRUE(broker.GetCCOWtoken().isEmpty());
    EXPECT_FALSE(broker.IsUserCleared());
    EXPECT_FALSE(broker.WasUserDefined());
    // Even an item naming another user leaves nothing pending on a broker that was never connected
    // or attached.
    EXPECT_FALSE(broker.IsUserContextPending({u"user.id.logon.zelvologon=someone.else"_s}));
}
