#pragma once
// How a day's tablet count prints on the letter: halves and quarters as their glyphs.
#include <QString>

namespace letters {

// "1.5" → "1½", "0.5" → "½", "2.25" → "2¼", "0.75" → "¾"; any other text is printed as it
// stands (so "1.50" stays "1.50").
QString TabletGlyphText(const QString& tablets);

} // namespace letters
