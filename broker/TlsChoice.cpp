#include "broker/TlsChoice.h"

#include "broker/settings/TlsSettings.h"

std::optional<bool> TlsSwitchFrom(const QStringList& arguments) {
    std::optional<bool> choice;
    for (const QString& argument : arguments) {
        const QString upper = argument.trimmed().toUpper();
        if (upper == u"TLS=1")
            choice = true;
        else if (upper == u"TLS=0")
            choice = false;
    }
    return choice;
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
    request.CaFile = settings.CaFile.toStdString();
    return request;
}
