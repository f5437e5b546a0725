#pragma once
// The command line of tavrel-call:
//   tavrel-call S=host P=port [TLS=1 [CAFILE=pem]] [CONTEXT=name] [MAXREPLY=MiB] RPC [--lit TEXT | --ref TEXT
//   | --list SUB=VALUE,...]...
#include "broker/wire/Arguments.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

struct CallArgument {
    TParamType Type = TParamType::literal;
    QString Value;                              // literal and reference
    QList<std::pair<QString, QString>> Entries; // list, in the order given
};

struct CallCommand {
    QString Server;
    int Port = 0;
    QString Context;
    qint64 MaxReplyBytes = 0; // MAXREPLY= in MiB; 0 keeps the transport's own limit
    // TLS=1: the connection runs inside TLS, the server's certificate checked against the system
    // trust store (or the PEM authorities of CAFILE=) and the name in S=; TLS=0: in clear.
    // Unset: the broker's settings decide. The broker reads both from the program's arguments.
    std::optional<bool> Tls;
    QString CaFile;
    QString Procedure;
    QList<CallArgument> Arguments;
    bool Help = false;
    bool Version = false; // --version: print the build's version and stop
};

// The command, or nothing with the reason in `error`.
std::optional<CallCommand> ParseCallCommand(const QStringList& arguments, QString& error);

// "SUB=VALUE,SUB=VALUE": a backslash keeps the next character as it is, so "\," and "\="
// stand for a comma and an equals sign inside a subscript or value.
std::optional<QList<std::pair<QString, QString>>> ParseListEntries(const QString& text, QString& error);

QString CallUsage();

// The text with every control character (C0, DEL, C1) written as \xNN, so a server's text cannot
// drive the terminal; with `keepLineBreaks` a line feed (or CR LF) stays a line break.
QString PrintableText(const QString& text, bool keepLineBreaks = false);

// Hands each line of a reply text to `write`, broken at CR LF, a lone CR or a lone LF as the
// broker breaks them, without making a list of them: a reply of millions of empty lines costs no
// more memory than its text.
void ForEachReplyLine(QStringView text, const std::function<void(QStringView)>& write);
