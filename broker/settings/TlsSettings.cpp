/*
 * Keeps the TLS choices in the settings store, opening it anew for one scope on each call. Flag
 * turns stored text into yes, no or nothing, and nothing lets a search go on, first to another key
 * of the same part, then from the user part to the machine part.
 */
#include "broker/settings/TlsSettings.h"

#include "broker/settings/SettingsStore.h"

using namespace Qt::StringLiterals;

namespace {

const QString kServersTlsGroup = u"Broker/ServersTLS"_s;

// Blanks around the digit are ignored; other text, such as "yes" or an empty value, counts as no
// choice.
std::optional<bool> Flag(const QString& text) {
    const QString value = text.trimmed();
    if (value == u"1")
        return true;
    if (value == u"0")
        return false;
    return std::nullopt;
}

std::optional<bool> ServerTlsIn(QSettings::Scope scope, const QString& serverAndPort) {
    const auto settings = OpenZelvoSettings(scope);
    settings->beginGroup(kServersTlsGroup);
    std::optional<bool> choice;
    for (const QString& key : settings->childKeys()) {
        if (key.compare(serverAndPort, Qt::CaseInsensitive) == 0) {
            choice = Flag(settings->value(key).toString());
            if (choice)
                break;
        }
    }
    settings->endGroup();
    return choice;
}

} // namespace

TTlsSettings ReadTlsSettings() {
    const auto settings = OpenZelvoSettings(QSettings::SystemScope);
    TTlsSettings s;
    s.MachineDefault = Flag(settings->value(u"Broker/TLS"_s).toString()).value_or(false);
    s.CaFile = settings->value(u"Broker/TLSCAFile"_s).toString().trimmed();
    return s;
}

std::optional<bool> ReadServerTls(const QString& serverAndPort) {
    // This tests whether a choice exists, not its value: a user "0" is returned and overrules a
    // machine "1".
    if (const auto user = ServerTlsIn(QSettings::UserScope, serverAndPort))
        return user;
    return ServerTlsIn(QSettings::SystemScope, serverAndPort);
}

bool WriteUserServerTls(const QString& serverAndPort, bool tls) {
    const auto settings = OpenZelvoSettings(QSettings::UserScope);
    if (!settings->isWritable())
        return false;
    settings->beginGroup(kServersTlsGroup);
    settings->setValue(serverAndPort, tls ? u"1"_s : u"0"_s);
    settings->endGroup();
    // Writing out first lets status() report a failed write.
    settings->sync();
    return settings->status() == QSettings::NoError;
}
