#pragma once
// The sign-on window's six remembered values: the user part of the settings store under
// "Signon".
#include <QString>

namespace signon {

inline const QString kSignonPos = QStringLiteral("SignonPos");
inline const QString kSignonSiz = QStringLiteral("SignonSiz");
inline const QString kIntroBackClr = QStringLiteral("IntroBackClr");
inline const QString kIntroTextFont = QStringLiteral("IntroTextFont");
inline const QString kIntroTextClr = QStringLiteral("IntroTextClr");
inline const QString kIntroTextStyle = QStringLiteral("IntroTextStyle");

// The six values as stored; empty where a value is missing or empty.
struct TStoredSignonValues {
    QString Position;
    QString Size;
    QString BackColor;
    QString TextFont;
    QString TextColor;
    QString TextStyle;
};

// Reads the six values; each missing one is created empty, where the user part is writable.
TStoredSignonValues ReadStoredSignonValues();

// Writes one of the six values, or deletes it when `value` is null; failures to write are
// ignored (the values in memory still hold).
void StoreSignonValue(const QString& name, const QString& value);
QString StoredSignonValue(const QString& name);
bool HasStoredSignonValue(const QString& name);

} // namespace signon
