#pragma once
// The argument list of a remote procedure call as callers write it: an ordered list of typed
// values, each turned into one broker parameter by LoadCallArguments.
#include <QString>
#include <QStringList>
#include <QVariant>

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class QObject;
class TParams;

// A call refused before anything was sent: an empty procedure name, a pointer argument, an
// argument of a kind the broker cannot carry.
class ERemoteCallError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The kinds of argument. The number of a kind is what a refusal reports; a QVariant holding
// a type outside the table is refused with its QMetaType id instead.
enum class TArgKind : int {
    Integer = 0,     // 32-bit integer: decimal text
    Boolean = 1,     // "1" / "0"
    Char = 2,        // one character; code 0 gives empty text
    Float = 3,       // "0" below 1e-13, else up to 15 significant digits
    Text = 4,        // the text; a leading code 1 makes it a reference
    Pointer = 5,     // refused unless null
    Object = 7,      // any other object: an empty literal
    WideChar = 9,    // as Char
    Int64 = 16,      // 64-bit integer: decimal text
    StringList = 20, // a list parameter with subscripts "1", "2", ...
    Null = 21,       // null pointer: empties the list at position 0, else an `empty` parameter
    Unsupported = 99 // a QVariant of a type outside the table
};

class TCallArg {
public:
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char> && !std::same_as<T, wchar_t> &&
             !std::same_as<T, char16_t> && !std::same_as<T, char32_t>) TCallArg(T value) {
        FKind =
            sizeof(T) <= 4 && (std::is_signed_v<T> || sizeof(T) < 4) ? TArgKind::Integer : TArgKind::Int64;
        FText = QString::number(value);
    }
    TCallArg(bool value)
        : FKind(TArgKind::Boolean), FText(value ? QStringLiteral("1") : QStringLiteral("0")) {}
    TCallArg(char value) : FKind(TArgKind::Char), FText(CharText(QChar::fromLatin1(value))) {}
    TCallArg(QChar value) : FKind(TArgKind::WideChar), FText(CharText(value)) {}
    TCallArg(char16_t value) : TCallArg(QChar(value)) {}
    TCallArg(wchar_t value)
        : FKind(TArgKind::WideChar), FText(value == 0 ? QString() : QString::fromWCharArray(&value, 1)) {}
    TCallArg(double value) : FKind(TArgKind::Float), FText(FloatText(value)) {}
    TCallArg(float value) : TCallArg(static_cast<double>(value)) {}
    TCallArg(const QString& text) : FKind(TArgKind::Text), FText(text) {}
    TCallArg(const char* text)
        : FKind(text ? TArgKind::Text : TArgKind::Null), FText(QString::fromUtf8(text)) {}
    TCallArg(const std::string& text) : FKind(TArgKind::Text), FText(QString::fromStdString(text)) {}
    TCallArg(std::string_view text)
        : FKind(TArgKind::Text), FText(QString::fromUtf8(text.data(), qsizetype(text.size()))) {}
    TCallArg(const QStringList& lines) : FKind(TArgKind::StringList), FLines(lines) {}
    TCallArg(std::nullptr_t) : FKind(TArgKind::Null) {}
    TCallArg(const void* pointer) : FKind(pointer ? TArgKind::Pointer : TArgKind::Null) {}
    TCallArg(const QObject* object) : FKind(object ? TArgKind::Object : TArgKind::Null) {}
    // A variant holding one of the table's types is passed as that type; anything else is
    // refused when the call is made.
    TCallArg(const QVariant& value);

    TArgKind Kind() const { return FKind; }
    // The number a refusal reports.
    int KindNumber() const { return FKind == TArgKind::Unsupported ? FVariantType : static_cast<int>(FKind); }
    const QString& Text() const { return FText; }
    const QStringList& Lines() const { return FLines; }

    // The decimal text of a floating-point argument.
    static QString FloatText(double value);

private:
    static QString CharText(QChar c) { return c.unicode() == 0 ? QString() : QString(c); }

    TArgKind FKind = TArgKind::Object;
    QString FText;
    QStringList FLines;
    int FVariantType = 0;
};

using TCallArgs = std::vector<TCallArg>;

// Loads the arguments into the broker's parameters, position by position: each parameter is
// first made a `literal`, then converted. A refusal stops the loop with ERemoteCallError;
// the parameters set so far stay.
void LoadCallArguments(TParams& params, const QString& procedure, const TCallArgs& args);

// The character that marks a text argument as a reference.
inline constexpr char16_t kReferenceMark = u'\x01';
