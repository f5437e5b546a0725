// The settings layer keeps the keys, parts and values that clinics' machines already hold: each
// typed value is read from, and written to, the key and part it always had.
#include "BrokerTestSupport.h"
#include "broker/settings/BrokerSettings.h"
#include "broker/settings/LetterSettings.h"
#include "broker/settings/ServerListSettings.h"
#include "broker/settings/SignonSettings.h"
#include "broker/settings/TlsSettings.h"
#include "broker/settings/TokenServiceSettings.h"

#include <QSettings>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The two parts a value can live in. Plant, Stored and the case table name them this way, so a
// case that picks the wrong part fails even when its key is right.
constexpr auto kMachine = QSettings::SystemScope;
constexpr auto kUser = QSettings::UserScope;

// Needs a live TTempSettings, whose constructor points both scopes at a temporary folder. The
// QSettings object is a temporary, so its destructor hands the value to the store before the next
// statement reads it.
void Plant(QSettings::Scope scope, const QString& key, const QString& value) {
    QSettings(QSettings::NativeFormat, scope, u"Zelvo"_s).setValue(key, value);
}

// Fallbacks are off because a user-scope QSettings otherwise answers a missing key from the system
// scope, and a value written to the wrong part would go unnoticed. A missing key gives an invalid
// QVariant, which is not equal to a stored empty string; the write test relies on that difference.
QVariant Stored(QSettings::Scope scope, const QString& key) {
    QSettings settings(QSettings::NativeFormat, scope, u"Zelvo"_s);
    settings.setFallbacksEnabled(false);
    return settings.value(key);
}

// One row of the read test. Read turns whatever the typed reader returns (number, flag, list
// entry) into a string, so that a single comparison serves all rows.
struct TReadCase {
    const char* Name;
    QSettings::Scope Scope;
    QString Key;
    QString Planted;
    std::function<QString()> Read;
    QString Expected;
};

// Plants one raw string per row and checks what the typed reader makes of it. The raw and expected
// texts differ where the reader converts: a wait of "2.5" seconds becomes 2500 ms, a bare service
// host becomes a full https address with port 9301, and blanks around a folder or file name are
// dropped.
TEST(SettingsLayer, ReadsEachValueFromItsKeyAndPart) {
    const std::vector<TReadCase> cases = {
        {"broker server", kMachine, u"Broker/Server"_s, u"srv9"_s, [] { return ReadBrokerSettings().Server; },
         u"srv9"_s},
        {"listener port", kMachine, u"Broker/ListenerPort"_s, u"9400"_s,
         [] { return QString::number(ReadBrokerSettings().ListenerPort); }, u"9400"_s},
        {"clear parameters off", kMachine, u"Broker/ClearParameters"_s, u"0"_s,
         [] { return ReadBrokerSettings().ClearParameters ? u"on"_s : u"off"_s; }, u"off"_s},
        {"broker help folder", kMachine, u"Broker/BrokerDr"_s, u"/opt/zelvo"_s,
         [] { return ReadBrokerHelpFolder(); }, u"/opt/zelvo"_s},
        {"token service host", kMachine, u"Common/IAM/Workstation/ServiceHost"_s, u"sts.clinic"_s,
         [] { return ReadTokenServiceSettings().Address; },
         u"https://sts.clinic:9301/STS/RequestSecurityToken"_s},
        {"token wait", kMachine, u"Common/IAM/Workstation/WaitSeconds"_s, u"2.5"_s,
         [] { return QString::number(ReadTokenServiceSettings().WaitMs); }, u"2500"_s},
        {"machine server", kMachine, u"Broker/Servers/srv1,9300"_s, u"tunnel"_s,
         []() -> QString {
             // value(0) gives a default entry when the list is empty, so a failed read shows up as
             // a mismatch and not as an out-of-range access.
             const TStoredServer s = ReadStoredServers().Machine.value(0);
             return s.ServerAndPort + u'=' + s.SshUser;
         },
         u"srv1,9300=tunnel"_s},
        {"user server", kUser, u"Broker/Servers/srv2,9200"_s, QString(),
         [] { return ReadStoredServers().User.value(0).ServerAndPort; }, u"srv2,9200"_s},
        {"TLS for every server", kMachine, u"Broker/TLS"_s, u"1"_s,
         [] { return ReadTlsSettings().MachineDefault ? u"on"_s : u"off"_s; }, u"on"_s},
        {"TLS CA file", kMachine, u"Broker/TLSCAFile"_s, u" /etc/zelvo/clinic-ca.pem "_s,
         [] { return ReadTlsSettings().CaFile; }, u"/etc/zelvo/clinic-ca.pem"_s},
        {"the user's CA file is not the machine's", kUser, u"Broker/TLSCAFile"_s, u"/tmp/mine.pem"_s,
         [] { return ReadTlsSettings().CaFile; }, QString()},
        {"TLS of a user server entry", kUser, u"Broker/ServersTLS/srv1,9300"_s, u"1"_s,
         [] { return ReadServerTls(u"SRV1,9300"_s) == std::optional<bool>(true) ? u"on"_s : u"?"_s; },
         u"on"_s},
        {"plain by a machine server entry", kMachine, u"Broker/ServersTLS/srv1,9300"_s, u"0"_s,
         [] { return ReadServerTls(u"srv1,9300"_s) == std::optional<bool>(false) ? u"off"_s : u"?"_s; },
         u"off"_s},
        {"an entry of the list alone has no TLS choice", kMachine, u"Broker/Servers/srv1,9300"_s, u"tunnel"_s,
         [] { return ReadServerTls(u"srv1,9300"_s) ? u"chosen"_s : u"none"_s; }, u"none"_s},
        {"sign-on position", kUser, u"Signon/SignonPos"_s, u"2^10^20"_s,
         [] { return signon::ReadStoredSignonValues().Position; }, u"2^10^20"_s},
        {"intro font", kUser, u"Signon/IntroTextFont"_s, u"DejaVu Sans^14"_s,
         [] { return signon::StoredSignonValue(signon::kIntroTextFont); }, u"DejaVu Sans^14"_s},
        {"kept letters", kUser, u"Letters/KeepFolder"_s, u" /srv/letters "_s,
         [] { return ReadKeptLetterFolder(); }, u"/srv/letters"_s},
        // The user part of the letters' folder falls back to the machine part ...
        {"kept letters for the machine", kMachine, u"Letters/KeepFolder"_s, u"/srv/all"_s,
         [] { return ReadKeptLetterFolder(); }, u"/srv/all"_s},
        // ... the server list and the sign-on window's values do not.
        {"machine server is not the user's", kMachine, u"Broker/Servers/srv3,9200"_s, QString(),
         [] { return QString::number(ReadStoredServers().User.size()); }, u"0"_s},
        {"machine sign-on value is not the user's", kMachine, u"Signon/SignonSiz"_s, u"2^640^480"_s,
         [] { return signon::ReadStoredSignonValues().Size; }, QString()},
    };
    for (const TReadCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new store for each row. Readers can write too, as ReadBrokerSettings does with its
        // defaults, so a shared store would let one row change the result of the next.
        TTempSettings settings;
        Plant(c.Scope, c.Key, c.Planted);
        EXPECT_EQ(c.Read(), c.Expected);
    }
}

TEST(SettingsLayer, WritesEachValueToItsKeyAndPart) {
    TTempSettings settings;
    // Called only for its side effect: on an empty store, reading writes the defaults to the
    // machine part, where the next four checks find them.
    ReadBrokerSettings();
    EXPECT_EQ(Stored(kMachine, u"Broker/Server"_s), u"BROKERSERVER"_s);
    EXPECT_EQ(Stored(kMachine, u"Broker/ListenerPort"_s), u"9200"_s);
    EXPECT_EQ(Stored(kMachine, u"Broker/ClearParameters"_s), u"1"_s);
    EXPECT_EQ(Stored(kMachine, u"Broker/ClearResults"_s), u"1"_s);

    EXPECT_TRUE(WriteUserServerEntry(u"srv1,9300"_s, u"tunnel"_s));
    EXPECT_EQ(Stored(kUser, u"Broker/Servers/srv1,9300"_s), u"tunnel"_s);
    // The entry must land in the user part alone; the machine part holds the list shared by the
    // whole machine.
    EXPECT_FALSE(Stored(kMachine, u"Broker/Servers/srv1,9300"_s).isValid());

    EXPECT_TRUE(WriteUserServerTls(u"srv1,9300"_s, true));
    EXPECT_EQ(Stored(kUser, u"Broker/ServersTLS/srv1,9300"_s), u"1"_s);
    // The server list itself is as before: the entry's data is still the SSH user.
    EXPECT_EQ(ReadStoredServers().User.value(0).SshUser, u"tunnel"_s);
    // Choosing plain stores "0" and does not remove the key. A removed key would mean that no
    // choice was made, and the lookup would then go on to the machine's values.
    EXPECT_TRUE(WriteUserServerTls(u"srv1,9300"_s, false));
    EXPECT_EQ(Stored(kUser, u"Broker/ServersTLS/srv1,9300"_s), u"0"_s);
    EXPECT_FALSE(Stored(kMachine, u"Broker/ServersTLS/srv1,9300"_s).isValid());

    // Reading the sign-on values writes each missing one to the user part as an empty string. The
    // loop below would fail for keys that were left out, since those come back invalid.
    signon::ReadStoredSignonValues();
    for (const QString& name : {signon::kSignonPos, signon::kSignonSiz, signon::kIntroBackClr,
                                signon::kIntroTextFont, signon::kIntroTextClr, signon::kIntroTextStyle})
        EXPECT_EQ(Stored(kUser, u"Signon/"_s + name), QString()) << name.toStdString();
    signon::StoreSignonValue(signon::kIntroTextStyle, u"BI"_s);
    EXPECT_EQ(Stored(kUser, u"Signon/IntroTextStyle"_s), u"BI"_s);

    WriteKeptLetterFolder(u"/srv/letters"_s);
    EXPECT_EQ(Stored(kUser, u"Letters/KeepFolder"_s), u"/srv/letters"_s);
    // An empty folder removes the key, unlike the sign-on values, which stay as empty strings.
    // With the key gone, the machine's folder can apply again.
    WriteKeptLetterFolder(QString());
    EXPECT_FALSE(Stored(kUser, u"Letters/KeepFolder"_s).isValid());
}

} // namespace
