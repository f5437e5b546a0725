#pragma once
// The settings store of the program: organisation "Zelvo", its machine part in the system scope
// and its user part in the user scope. Only the units beside this one open it; the rest of the
// program asks them for typed values.
#include <QSettings>

#include <memory>

inline constexpr char kSettingsOrganisation[] = "Zelvo";

// One part alone: the user part does not fall back to the machine part, so machine values never
// show through as the user's own (the server list, the sign-on window's values).
std::unique_ptr<QSettings> OpenZelvoSettings(QSettings::Scope scope);

// One part in the native format; the user part falls back to the machine part.
QSettings NativeZelvoSettings(QSettings::Scope scope);
