#pragma once
// Whether a connect runs inside TLS: the "TLS=1" (or "TLS=0") switch of the command line first,
// then the server entry's own choice, then the machine's default.
#include "broker/TlsChannel.h"

#include <QString>
#include <QStringList>

#include <optional>

// The last "TLS=" switch (any letter case): "1" on, "0" off; nullopt without one. Another value
// is no switch at all.
std::optional<bool> TlsSwitchFrom(const QStringList& arguments);

// The file of the last "CAFILE=" switch (the name in any letter case): the PEM authorities to
// trust for this run instead of the configured ones; empty without one.
QString CaFileFrom(const QStringList& arguments);

bool TlsWanted(std::optional<bool> commandLine, std::optional<bool> serverEntry, bool machineDefault);

// The TLS wishes for `server` at `port` from the command line and the settings; the certificate
// must carry `server`'s name.
TTlsRequest TlsRequestFor(const QString& server, int port, const QStringList& arguments);
