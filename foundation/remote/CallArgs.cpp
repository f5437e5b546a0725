/*
 * Turns the typed arguments of a remote call into broker parameters. A TCallArg settles its kind
 * and text when it is constructed, a QVariant by being unpacked into the matching typed
 * constructor. LoadCallArguments then only switches on the kind. Kinds that cannot be sent are
 * constructed without complaint and are refused by an exception during loading.
 */
#include "CallArgs.h"

#include "broker/Params.h"

#include <charconv>
#include <cmath>

using namespace Qt::StringLiterals;

// Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 gives "0.3". Large values take
// an exponent, as in "1e+20".
QString TCallArg::FloatText(double value) {
    if (std::fabs(value) < 1e-13)
        return u"0"_s;
    // Locale-independent: "." is the point whatever the workstation's number format.
    char buffer[64];
    // The result of 15 digits plus sign, point and exponent fits well within 64 characters.
    // to_chars writes no terminating zero, so the length must come from result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

TCallArg::TCallArg(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
        *this = TCallArg(value.toInt());
        return;
    // Unsigned 32-bit values go through the 64-bit route because they can exceed the range of int;
    // the kind becomes Int64, as it does for a plain unsigned int.
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        *this = TCallArg(value.toLongLong());
        return;
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        *this = TCallArg(value.toULongLong());
        return;
    case QMetaType::Bool:
        *this = TCallArg(value.toBool());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        *this = TCallArg(value.toDouble());
        return;
    case QMetaType::QChar:
        *this = TCallArg(value.toChar());
        return;
    case QMetaType::QString:
        *this = TCallArg(value.toString());
        return;
    case QMetaType::QStringList:
        *this = TCallArg(value.toStringList());
        return;
    case QMetaType::Nullptr:
        *this = TCallArg(nullptr);
        return;
    // An invalid QVariant ends here too, with type number 0.
    default:
        FKind = TArgKind::Unsupported;
        FVariantType = value.typeId();
        return;
    }
}

void LoadCallArguments(TParams& params, const QString& procedure, const TCallArgs& args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const TCallArg& arg = args[i];
        const int index = static_cast<int>(i);
        params[index].PType = TParamType::literal;
        switch (arg.Kind()) {
        case TArgKind::Integer:
        case TArgKind::Int64:
        case TArgKind::Boolean:
        case TArgKind::Char:
        case TArgKind::WideChar:
        case TArgKind::Float:
            params[index].Value = arg.Text();
            break;
        case TArgKind::Text:
            // The mark itself is not sent: code 1 followed by "X" becomes a reference with the
            // value "X".
            if (arg.Text().startsWith(QChar(kReferenceMark))) {
                params[index].Value = arg.Text().mid(1);
                params[index].PType = TParamType::reference;
            } else {
                params[index].Value = arg.Text();
            }
            break;
        case TArgKind::StringList: {
            TParamRecord& param = params[index];
            param.PType = TParamType::list;
            // Entries already in the parameter would otherwise remain beside the new lines.
            param.Mult.Clear();
            for (qsizetype line = 0; line < arg.Lines().size(); ++line)
                param.Mult.Set(QString::number(line + 1), arg.Lines()[line]);
            break;
        }
        case TArgKind::Object:
            params[index].Value.clear();
            break;
        case TArgKind::Null:
            // Only position 0 may clear the list, since later on this would discard arguments
            // already loaded. The loop still goes on to any arguments that follow.
            if (index == 0)
                params.Clear();
            else
                params[index].PType = TParamType::empty;
            break;
        case TArgKind::Pointer:
            throw ERemoteCallError("Pointer type must be nil.");
        case TArgKind::Unsupported:
            throw ERemoteCallError(QString(u"RPC: "_s + procedure + u" Unable to pass parameter type "_s +
                                           QString::number(arg.KindNumber()) + u" to Broker."_s)
                                       .toStdString());
        }
    }
}
