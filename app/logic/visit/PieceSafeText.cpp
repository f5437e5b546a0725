/*
 * Removes both delimiters from a copy of the text, so "a^b|c" becomes "abc".
 */
#include "app/logic/visit/PieceSafeText.h"

namespace visit {

bool IsPieceDelimiter(QChar c) {
    return c == QLatin1Char('^') || c == QLatin1Char('|');
}

QString WithoutPieceDelimiters(const QString& text) {
    QString clean = text;
    clean.removeIf(IsPieceDelimiter);
    return clean;
}

} // namespace visit
