/*
 * Settles whether a connection uses TLS, which name the certificate must carry and which CA file
 * applies, by merging command-line switches with stored settings in TlsRequestFor.
 */
#include "broker/TlsChoice.h"

#include "broker/settings/TlsSettings.h"

std::optional<bool> TlsSwitchFrom(const QStringList& arguments) {
    std::optional<bool> choice;
    // There is no early exit, so the last valid switch wins: TLS=1 then TLS=0 gives false, and a
    // later TLS=2 leaves that standing.
    for (const QString& argument : arguments) {
        const QString upper = argument.trimmed().toUpper();
        if (upper == u"TLS=1")
            choice = true;
        else if (upper == u"TLS=0")
            choice = false;
    }
    return choice;
}

QString CaFileFrom(const QStringList& arguments) {
    QString file;
    // The switch name with its equals sign is 7 characters; a later bare "CAFILE=" clears an
    // earlier file, and TlsRequestFor then uses the configured one.
    for (const QString& argument : arguments)
        if (argument.startsWith(u"CAFILE=", Qt::CaseInsensitive))
            file = argument.mid(7);
    return file;
}

bool TlsWanted(std::optional<bool> commandLine, std::optional<bool> serverEntry, bool machineDefault) {
    return commandLine.value_or(serverEntry.value_or(machineDefault));
}

TTlsRequest TlsRequestFor(const QString& server, int port, const QStringList& arguments) {
    const TTlsSettings settings = ReadTlsSettings();
    TTlsRequest request;
    request.Enabled =
        TlsWanted(TlsSwitchFrom(arguments), ReadServerTls(server + u',' + QString::number(port)),
                  settings.MachineDefault);
    request.PeerName = server.toStdString();
    const QString caFile = CaFileFrom(arguments);
    request.CaFile = (caFile.isEmpty() ? settings.CaFile : caFile).toStdString();
    return request;
}
