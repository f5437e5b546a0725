/*
 * Reads, merges and writes the known-server entries and takes a server line apart. A settings key
 * holds "server,port" and its value the SSH user; ReadServerLines joins the two with "=", the form
 * that ParseServerLine splits again. Reading and writing each open their own settings object, so
 * no state is kept between calls.
 */
#include "ServerList.h"

using namespace Qt::StringLiterals;

namespace signon {

namespace {
const QString kServersGroup = u"Broker/Servers"_s;
}

std::unique_ptr<QSettings> OpenZelvoSettings(QSettings::Scope scope) {
    auto settings = std::make_unique<QSettings>(scope, u"Zelvo"_s);
    // The user part alone: machine values must not show through as the user's own.
    settings->setFallbacksEnabled(false);
    return settings;
}

ServerChoice ParseServerLine(const QString& line) {
    ServerChoice choice;
    const int equals = line.indexOf(u'=');
    const QString head = equals < 0 ? line : line.left(equals);
    choice.Server = line.section(u',', 0, 0);
    choice.Port = head.section(u',', 1, 1);
    // Everything after the first "=" belongs to the user, commas included: "alpha,9000=ann,x"
    // gives "alpha", "9000" and "ann,x".
    choice.SshUser = equals < 0 ? QString() : line.mid(equals + 1);
    return choice;
}

QStringList MergeServerLines(const QStringList& machineLines, const QStringList& userLines) {
    QStringList lines = machineLines;
    for (const QString& line : userLines) {
        // The whole line is compared, so the same server and port with another SSH user stays as a
        // separate line.
        if (!lines.contains(line, Qt::CaseInsensitive))
            lines.append(line);
    }
    return lines;
}

QStringList ReadServerLines(QSettings::Scope scope) {
    const auto settings = OpenZelvoSettings(scope);
    settings->beginGroup(kServersGroup);
    QStringList lines;
    for (const QString& key : settings->childKeys()) {
        // An SSH user name holding a comma would come back from the settings file as a list.
        const QVariant data = settings->value(key);
        const QString user =
            data.typeId() == QMetaType::QStringList ? data.toStringList().join(u',') : data.toString();
        lines.append(key + u"="_s + user);
    }
    settings->endGroup();
    return lines;
}

bool WriteUserServerEntry(const QString& serverAndPort, const QString& sshUser) {
    const auto settings = OpenZelvoSettings(QSettings::UserScope);
    if (!settings->isWritable())
        return false;
    settings->beginGroup(kServersGroup);
    settings->setValue(serverAndPort, sshUser);
    settings->endGroup();
    // Writes the change out now, so that the status below can report a failed write; setValue
    // alone may leave it pending.
    settings->sync();
    return settings->status() == QSettings::NoError;
}

bool IsLiteralAddress(const QString& name) {
    for (const QChar c : name) {
        const bool allowed = c == u'.' || c == u':' || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F');
        if (!allowed)
            return false;
    }
    return true;
}

} // namespace signon
