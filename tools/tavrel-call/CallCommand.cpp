#include "CallCommand.h"

using namespace Qt::StringLiterals;

namespace {

// Splits at `separator`, honouring backslash escapes; the escapes stay in the parts.
QStringList SplitEscaped(const QString& text, QChar separator) {
    QStringList parts{QString()};
    for (qsizetype i = 0; i < text.size(); ++i) {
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
        if (text[i] == u'\\' && i + 1 < text.size())
            ++i;
        result += text[i];
    }
    return result;
}

} // namespace

QString CallUsage() {
    return u"usage: tavrel-call S=host P=port [CONTEXT=name] RPC [argument]...\n"
           u"  argument: --lit TEXT          a literal\n"
           u"            --ref TEXT          a reference\n"
           u"            --list SUB=VALUE,...  a list (\\, and \\= stand for , and =)\n"
           u"The access and verify codes come from TAVREL_CODES (\"access;verify\") or are asked\n"
           u"for on the terminal. Reply lines go to stdout; exit 1 when the call fails, 2 for bad usage.\n"_s;
}

std::optional<QList<std::pair<QString, QString>>> ParseListEntries(const QString& text, QString& error) {
    QList<std::pair<QString, QString>> entries;
    if (text.isEmpty())
        return entries;
    for (const QString& part : SplitEscaped(text, u',')) {
        const QStringList halves = SplitEscaped(part, u'=');
        if (halves.size() < 2 || halves.front().isEmpty()) {
            error = u"list entry \""_s + part + u"\" is not SUB=VALUE"_s;
            return std::nullopt;
        }
        // Only the first unescaped "=" separates; later ones belong to the value.
        const QString value = QStringList(halves.mid(1)).join(u'=');
        entries.append({Unescape(halves.front()), Unescape(value)});
    }
    return entries;
}

std::optional<CallCommand> ParseCallCommand(const QStringList& arguments, QString& error) {
    CallCommand command;
    qsizetype i = 0;
    for (; i < arguments.size() && command.Procedure.isEmpty(); ++i) {
        const QString& argument = arguments[i];
        if (argument == u"-h"_s || argument == u"--help"_s) {
            command.Help = true;
            return command;
        }
        const qsizetype equals = argument.indexOf(u'=');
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
        } else if (name == u"CONTEXT"_s) {
            command.Context = value;
        } else if (argument.startsWith(u"-"_s)) {
            error = u"unknown option "_s + argument;
            return std::nullopt;
        } else {
            command.Procedure = argument;
        }
    }
    if (command.Server.isEmpty() || command.Port == 0 || command.Procedure.isEmpty()) {
        error = u"S=host, P=port and the procedure name are needed"_s;
        return std::nullopt;
    }
    for (; i < arguments.size(); ++i) {
        const QString& option = arguments[i];
        if (i + 1 >= arguments.size()) {
            error = option + u" needs a value"_s;
            return std::nullopt;
        }
        const QString& value = arguments[++i];
        CallArgument argument;
        if (option == u"--lit"_s) {
            argument.Value = value;
        } else if (option == u"--ref"_s) {
            argument.Type = TParamType::reference;
            argument.Value = value;
        } else if (option == u"--list"_s) {
            argument.Type = TParamType::list;
            const auto entries = ParseListEntries(value, error);
            if (!entries)
                return std::nullopt;
            argument.Entries = *entries;
        } else {
            error = u"unknown argument kind "_s + option;
            return std::nullopt;
        }
        command.Arguments.append(argument);
    }
    return command;
}
