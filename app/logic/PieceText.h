#pragma once
// Short forms for taking server lines apart inside the client's own logic.
#include "base/Pieces.h"

#include <QString>
#include <QStringList>

namespace app {

// PieceOf with the server's delimiter as the default.
inline QString Pc(const QString& text, int number, QChar delimiter = u'^') {
    return PieceOf(text, delimiter, number);
}

// A whole number read the way the client reads counts and flags: `fallback` when the
// text is not one.
inline int WholeNumber(const QString& text, int fallback) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

} // namespace app
