// Whether a connect asks for TLS: the command line's switch, the server entry's choice and the
// machine's default, in that order; entries kept before TLS existed stay plain.
#include "BrokerTestSupport.h"

#include "broker/TlsChoice.h"

#include <QSettings>

using namespace Qt::StringLiterals;

namespace {

// Call it only while a TTempSettings is alive, or the value goes to wherever the scopes pointed
// before. The temporary QSettings hands the value over when the statement ends.
void Plant(QSettings::Scope scope, const QString& key, const QString& value) {
    QSettings(QSettings::NativeFormat, scope, u"Zelvo"_s).setValue(key, value);
}

// The result has three states: on, off and no switch at all, and only the last lets the stored
// settings decide. Just 1 and 0 count as values, so "TLS=yes" and a bare "TLS" are the same as no
// switch. When the switch is repeated the last one wins: TLS=1 followed by TLS=0 gives off.
TEST(TlsChoice, TheSwitchOfTheCommandLine) {
    const std::vector<std::pair<QStringList, std::optional<bool>>> cases = {
        {{}, std::nullopt},
        {{u"S=srv1"_s, u"P=9300"_s}, std::nullopt},
        {{u"TLS=1"_s}, true},
        {{u"tls=1"_s}, true},
        {{u"TLS=0"_s}, false},
        {{u"TLS=1"_s, u"TLS=0"_s}, false},
        {{u"TLS=yes"_s}, std::nullopt},
        {{u"TLS"_s}, std::nullopt},
        {{u"SSH"_s, u"TLS=1"_s}, true},
    };
    for (const auto& [arguments, expected] : cases)
        EXPECT_EQ(TlsSwitchFrom(arguments), expected) << arguments.join(u' ').toStdString();
}

// The same rules as for the TLS switch: any capitals in the name, and the last one given wins.
TEST(TlsChoice, TheCaFileOfTheCommandLine) {
    EXPECT_EQ(CaFileFrom({u"S=srv1"_s}), QString());
    EXPECT_EQ(CaFileFrom({u"CAFILE=/etc/a.pem"_s, u"cafile=/etc/b.pem"_s}), u"/etc/b.pem"_s);
}

// One row: what both parts of the store hold, the command line, and whether TLS is then asked for.
struct TChoiceCase {
    const char* Name;
    std::vector<std::pair<QString, QString>> MachineValues;
    std::vector<std::pair<QString, QString>> UserValues;
    QStringList Arguments;
    bool Expected;
};

// Rows with several sources set them against each other, so the result shows which one was used.
// With a default of "1" and a user entry of "0", the answer must be plain.
TEST(TlsChoice, CommandLineThenServerEntryThenMachineDefault) {
    const std::vector<TChoiceCase> cases = {
        {"nothing set: plain", {}, {}, {}, false},
        {"an old entry of the server list: plain",
         {{u"Broker/Servers/srv1,9300"_s, u"tunnel"_s}},
         {},
         {},
         false},
        {"the command line", {}, {}, {u"TLS=1"_s}, true},
        {"the user's entry", {}, {{u"Broker/ServersTLS/srv1,9300"_s, u"1"_s}}, {}, true},
        {"the machine's entry, named in other letters",
         {{u"Broker/ServersTLS/SRV1,9300"_s, u"1"_s}},
         {},
         {},
         true},
        {"an entry of another port", {}, {{u"Broker/ServersTLS/srv1,9200"_s, u"1"_s}}, {}, false},
        {"the machine default", {{u"Broker/TLS"_s, u"1"_s}}, {}, {}, true},
        {"the entry before the default",
         {{u"Broker/TLS"_s, u"1"_s}},
         {{u"Broker/ServersTLS/srv1,9300"_s, u"0"_s}},
         {},
         false},
        {"the user's entry before the machine's",
         {{u"Broker/ServersTLS/srv1,9300"_s, u"0"_s}},
         {{u"Broker/ServersTLS/srv1,9300"_s, u"1"_s}},
         {},
         true},
        {"the command line before all",
         {{u"Broker/TLS"_s, u"1"_s}},
         {{u"Broker/ServersTLS/srv1,9300"_s, u"1"_s}},
         {u"TLS=0"_s},
         false},
        {"the default is the machine's alone", {}, {{u"Broker/TLS"_s, u"1"_s}}, {}, false},
    };
    for (const TChoiceCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Made afresh for each row, since an entry left from an earlier row could decide a later
        // one.
        TTempSettings settings;
        for (const auto& [key, value] : c.MachineValues)
            Plant(QSettings::SystemScope, key, value);
        for (const auto& [key, value] : c.UserValues)
            Plant(QSettings::UserScope, key, value);
        // Server and port together form the entry's name, srv1,9300. An entry for srv1,9200
        // therefore has no effect, while capitals in the name make no difference.
        const TTlsRequest request = TlsRequestFor(u"srv1"_s, 9300, c.Arguments);
        EXPECT_EQ(request.Enabled, c.Expected);
        // The name expected in the certificate is the server as the caller gave it, without the
        // port, even when TLS is off.
        EXPECT_EQ(request.PeerName, "srv1");
    }
}

// The second request sees the value planted after the first, so the CA file has to be read anew
// for each request.
TEST(TlsChoice, TheCaFileComesFromTheMachine) {
    TTempSettings settings;
    EXPECT_EQ(TlsRequestFor(u"srv1"_s, 9300, {}).CaFile, "");
    Plant(QSettings::SystemScope, u"Broker/TLSCAFile"_s, u"/etc/zelvo/clinic-ca.pem"_s);
    EXPECT_EQ(TlsRequestFor(u"srv1"_s, 9300, {}).CaFile, "/etc/zelvo/clinic-ca.pem");
}

} // namespace
