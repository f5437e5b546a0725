/*
 * Splits the count at its point and swaps the fraction for a glyph on an exact text match, not by
 * numeric value.
 */
#include "app/logic/letters/TabletGlyphs.h"

#include <QStringList>

namespace letters {

QString TabletGlyphText(const QString& tablets) {
    const QStringList parts = tablets.split(QLatin1Char('.'));
    if (parts.size() != 2)
        return tablets;
    QString glyph;
    if (parts[1] == QLatin1String("5"))
        glyph = QStringLiteral("\u00BD");
    else if (parts[1] == QLatin1String("25"))
        glyph = QStringLiteral("\u00BC");
    else if (parts[1] == QLatin1String("75"))
        glyph = QStringLiteral("\u00BE");
    else
        return tablets;
    // A whole part of "0" is dropped, and ".5" has an empty one, so both "0.5" and ".5" give the
    // glyph alone.
    return (parts[0] == QLatin1String("0") ? QString() : parts[0]) + glyph;
}

} // namespace letters
