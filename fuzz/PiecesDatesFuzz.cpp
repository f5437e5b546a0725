// Piece strings and server dates: any text, any piece numbers. Pieces joined again give the text
// back, and a date value is either -1 or a number whose text passed the shape test.
#include "base/Pieces.h"
#include "base/ServerDate.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3)
        return 0;
    const int first = static_cast<std::int8_t>(data[0]);
    const int last = static_cast<std::int8_t>(data[1]);
    const QChar delimiter = data[2] % 2 ? QChar(u'^') : QChar(QLatin1Char(static_cast<char>(data[2])));
    const QString text =
        QString::fromLatin1(reinterpret_cast<const char*>(data) + 3, static_cast<qsizetype>(size - 3));
    (void)PieceOf(text, delimiter, first);
    (void)PiecesOf(text, delimiter, first, last);
    (void)CountOccurrences(text, text.left(data[0] % 4));
    // Without a zero character, pieces 1 to the count of delimiters + 1 are the whole text.
    if (!text.contains(QChar(0))) {
        const int pieces = static_cast<int>(text.count(delimiter)) + 1;
        if (PiecesOf(text, delimiter, 1, pieces) != text)
            std::abort();
    }
    const double value = ServerDateValue(text);
    if (value != -1 && !IsServerDateText(text))
        std::abort();
    (void)LineAt(text.split(QChar(u'\n')), first);
    return 0;
}
