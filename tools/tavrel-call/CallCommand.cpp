/*
 * Turns command line words into a CallCommand and prepares reply text for output. ParseCallCommand
 * walks the words with a single index: settings up to the procedure name, then pairs of argument
 * kind and value. List values go on to ParseListEntries, which splits at commas, then at equals
 * signs, and removes the backslashes last. A parse that fails returns nothing and leaves its
 * reason in the caller's error string. The output helpers stand apart from the parsing and keep no
 * state.
 */
#include "CallCommand.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// Splits at `separator`, honouring backslash escapes; the escapes stay in the parts.
QStringList SplitEscaped(const QString& text, QChar separator) {
    // Starting with one empty part means that empty text gives one part, and "a," gives "a" and an
    // empty one.
    QStringList parts{QString()};
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Both characters are copied together, so an escaped separator is never compared: "a\,b,c"
        // gives "a\,b" and "c". The backslash stays because ParseListEntries splits each part a
        // second time. A lone backslash at the end counts as an ordinary character.
        if (text[i] == u'\\' && i + 1 < text.size()) {
            parts.back() += text[i];
            parts.back() += text[++i];
        } else if (text[i] == separator) {
            parts.append(QString());
        } else {
            parts.back() += text[i];
        }
    }
    return parts;
}

QString Unescape(const QString& text) {
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Skips the backslash and takes the next character whatever it is, so a doubled backslash
        // gives one; a single one at the very end is kept.
        if (text[i] == u'\\' && i + 1 < text.size())
            ++i;
        result += text[i];
    }
    return result;
}

} // namespace

QString PrintableText(const QString& text, bool keepLineBreaks) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // Only a carriage return right before a line feed is dropped. A lone one would move the
        // cursor back over the line, so it falls through and is shown as \x0D.
        if (keepLineBreaks && c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            continue;
        if (keepLineBreaks && c == u'\n') {
            out += u'\n';
            continue;
        }
        // A bell, for instance, becomes \x07, padded to two digits. Backslashes in the text are
        // not doubled, so the output cannot be turned back into the original without doubt.
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0))
            out += u"\\x"_s + QString::number(c, 16).toUpper().rightJustified(2, u'0');
        else
            out += text[i];
    }
    return out;
}

void ForEachReplyLine(QStringView text, const std::function<void(QStringView)>& write) {
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        // The view points into the caller's text, so `write` must copy whatever it wants to keep
        // beyond that text's life.
        write(text.sliced(start, i - start));
        // Steps over the line feed of a pair so that it does not count as a second break:
        // "a\r\n\r\nb" gives "a", an empty line and "b".
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // Only text after the last break makes a further line, so "a\n" is one line and empty text
    // gives none.
    if (start < n)
        write(text.sliced(start));
}

QString CallUsage() {
    return u"usage: tavrel-call S=host P=port [TLS=1 [CAFILE=pem]] [CONTEXT=name] [MAXREPLY=MiB] RPC\n"
           u"                  [argument]...\n"
           u"       tavrel-call --help | --version\n"
           u"  argument: --lit TEXT          a literal\n"
           u"            --ref TEXT          a reference\n"
           u"            --list SUB=VALUE,...  a list (\\, and \\= stand for , and =)\n"
           u"The access and verify codes come from TAVREL_CODES (\"access;verify\") or are asked\n"
           u"for on the terminal. Reply lines go to stdout; exit 1 when the call fails, 2 for bad usage.\n"
           u"A reply larger than MAXREPLY (256 MiB) fails the call, as does one not complete within\n"
           u"the time limit; control characters of the server's texts are shown as \\xNN, and so are\n"
           u"those of reply lines on a terminal (through a pipe or into a file they pass unchanged).\n"
           u"TLS=1 connects inside TLS and checks the server's certificate against the system's\n"
           u"authorities (or those of the PEM file CAFILE=) and the name given in S=; a failed check\n"
           u"is told in words and nothing is sent. TLS=0 connects in clear.\n"_s;
}

std::optional<QList<std::pair<QString, QString>>> ParseListEntries(const QString& text, QString& error) {
    QList<std::pair<QString, QString>> entries;
    // Needed because splitting empty text would give one empty part, which the check below
    // refuses; an empty list is allowed.
    if (text.isEmpty())
        return entries;
    for (const QString& part : SplitEscaped(text, u',')) {
        const QStringList halves = SplitEscaped(part, u'=');
        // A missing equals sign or an empty subscript is refused, while "A=" passes with an empty
        // value. Repeated subscripts are not checked and stay in the order given.
        if (halves.size() < 2 || halves.front().isEmpty()) {
            error = u"list entry \""_s + part + u"\" is not SUB=VALUE"_s;
            return std::nullopt;
        }
        // Only the first unescaped "=" separates; later ones belong to the value.
        const QString value = QStringList(halves.mid(1)).join(u'=');
        // Escapes are removed only after both splits: "A\=B=C=D" gives the subscript "A=B" and the
        // value "C=D".
        entries.append({Unescape(halves.front()), Unescape(value)});
    }
    return entries;
}

std::optional<CallCommand> ParseCallCommand(const QStringList& arguments, QString& error) {
    CallCommand command;
    qsizetype i = 0;
    // The index moves on once more after the procedure is found, so the second loop starts at the
    // first word behind it.
    for (; i < arguments.size() && command.Procedure.isEmpty(); ++i) {
        const QString& argument = arguments[i];
        // Returns before the required settings are checked, so help works alone. Behind the
        // procedure name the word is no longer recognised as a request for help.
        if (argument == u"-h"_s || argument == u"--help"_s) {
            command.Help = true;
            return command;
        }
        if (argument == u"--version"_s) {
            command.Version = true;
            return command;
        }
        const qsizetype equals = argument.indexOf(u'=');
        // Names are matched in any letter case. Without an equals sign the name stays empty, and
        // the word can only be an option or the procedure.
        const QString name = equals < 0 ? QString() : argument.left(equals).toUpper();
        const QString value = argument.mid(equals + 1);
        if (name == u"S"_s || name == u"SERVER"_s) {
            command.Server = value;
        } else if (name == u"P"_s || name == u"PORT"_s) {
            bool ok = false;
            command.Port = value.toInt(&ok);
            if (!ok || command.Port < 1 || command.Port > 65535) {
                error = u"port \""_s + value + u"\" is not a port number"_s;
                return std::nullopt;
            }
        } else if (name == u"TLS"_s) {
            if (value != u"0"_s && value != u"1"_s) {
                error = u"TLS= takes 1 (inside TLS) or 0 (in clear), not \""_s + value + u'"';
                return std::nullopt;
            }
            command.Tls = value == u"1"_s;
        } else if (name == u"CAFILE"_s) {
            if (!QFileInfo(value).isReadable() || !QFileInfo(value).isFile()) {
                error = u"the CA file \""_s + value + u"\" cannot be read"_s;
                return std::nullopt;
            }
            command.CaFile = value;
        } else if (name == u"CONTEXT"_s) {
            command.Context = value;
        } else if (name == u"MAXREPLY"_s) {
            bool ok = false;
            const qint64 mebibytes = value.toLongLong(&ok);
            // The range is checked before the multiplication below: 65536 MiB is 68,719,476,736
            // bytes, which fits in 64 bits.
            if (!ok || mebibytes < 1 || mebibytes > 64 * 1024) {
                error = u"MAXREPLY \""_s + value + u"\" is not a number of MiB from 1 to 65536"_s;
                return std::nullopt;
            }
            command.MaxReplyBytes = mebibytes * 1024 * 1024;
        } else if (argument.startsWith(u"-"_s)) {
            error = u"unknown option "_s + argument;
            return std::nullopt;
        } else {
            command.Procedure = argument;
        }
    }
    // Zero can only mean that no port was given, since the check above accepts nothing below 1.
    if (command.Server.isEmpty() || command.Port == 0 || command.Procedure.isEmpty()) {
        error = u"S=host, P=port and the procedure name are needed"_s;
        return std::nullopt;
    }
    // Holds for TLS=0 and for an unset TLS alike. It waits until the settings are read, so CAFILE=
    // may come before TLS=1.
    if (!command.CaFile.isEmpty() && command.Tls != true) {
        error = u"CAFILE= goes with TLS=1"_s;
        return std::nullopt;
    }
    for (; i < arguments.size(); ++i) {
        const QString& option = arguments[i];
        if (i + 1 >= arguments.size()) {
            error = option + u" needs a value"_s;
            return std::nullopt;
        }
        // The value is taken as it stands, even when it begins with dashes: "--lit --ref" passes
        // the text "--ref".
        const QString& value = arguments[++i];
        CallArgument argument;
        if (option == u"--lit"_s) {
            argument.Value = value;
        } else if (option == u"--ref"_s) {
            argument.Type = TParamType::reference;
            argument.Value = value;
        } else if (option == u"--list"_s) {
            argument.Type = TParamType::list;
            // On failure ParseListEntries has already put the reason in `error`, so it is only
            // handed on.
            const auto entries = ParseListEntries(value, error);
            if (!entries)
                return std::nullopt;
            argument.Entries = *entries;
        } else {
            error = u"unknown argument kind "_s + option;
            return std::nullopt;
        }
        // The order is kept, since an argument's place here becomes its parameter index in the
        // call.
        command.Arguments.append(argument);
    }
    return command;
}
