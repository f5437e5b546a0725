/*
 * Converts between stored server entries and the text lines shown in the choice, and merges the
 * two lists of lines.
 */
#include "ServerList.h"

using namespace Qt::StringLiterals;

namespace signon {

ServerChoice ParseServerLine(const QString& line) {
    ServerChoice choice;
    const int equals = line.indexOf(u'=');
    // Cutting at "=" keeps the SSH user out of the port: "host,9200=zoe" gives "host", "9200" and
    // "zoe".
    const QString head = equals < 0 ? line : line.left(equals);
    choice.Server = line.section(u',', 0, 0);
    choice.Port = head.section(u',', 1, 1);
    choice.SshUser = equals < 0 ? QString() : line.mid(equals + 1);
    return choice;
}

QStringList MergeServerLines(const QStringList& machineLines, const QStringList& userLines) {
    QStringList lines = machineLines;
    for (const QString& line : userLines) {
        // Whole lines are compared, so "a,9200=" is dropped beside "A,9200=", but "A,9200=zoe"
        // stays as a line of its own.
        if (!lines.contains(line, Qt::CaseInsensitive))
            lines.append(line);
    }
    return lines;
}

QStringList ServerLines(const QList<TStoredServer>& entries) {
    QStringList lines;
    for (const TStoredServer& entry : entries)
        lines.append(entry.ServerAndPort + u"="_s + entry.SshUser);
    return lines;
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
