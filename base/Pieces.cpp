/*
 * Cuts delimited lines into numbered pieces and answers with empty text for a piece or line that
 * is not there. PiecesOf builds on PieceOf, so both stop at the first zero character.
 */
#include "base/Pieces.h"

namespace {

// Records from the server may carry a zero byte; everything after it is not part of the line.
QStringView UpToZero(const QString& text) {
    const qsizetype zero = text.indexOf(QChar(u'\0'));
    return zero < 0 ? QStringView(text) : QStringView(text).left(zero);
}

} // namespace

QString PieceOf(const QString& text, QChar delimiter, int n) {
    const QStringView line = UpToZero(text);
    qsizetype start = 0;
    // For piece 2 of a^b^c the loop runs once and leaves start at 2, just past the first
    // delimiter; the next delimiter at 3 then ends the piece b.
    for (int i = 1; i < n; ++i) {
        const qsizetype next = line.indexOf(delimiter, start);
        if (next < 0)
            return {};
        start = next + 1;
    }
    const qsizetype end = line.indexOf(delimiter, start);
    return (end < 0 ? line.mid(start) : line.mid(start, end - start)).toString();
}

QString PiecesOf(const QString& text, QChar delimiter, int first, int last) {
    QString result;
    for (int k = first; k <= last; ++k) {
        result += PieceOf(text, delimiter, k);
        result += delimiter;
    }
    // Drops the delimiter added after the last piece.
    if (!result.isEmpty())
        result.chop(1);
    return result;
}

QString LineAt(const QStringList& lines, int index) {
    return index >= 0 && index < lines.size() ? lines.at(index) : QString();
}

int CountOccurrences(const QString& text, const QString& sub) {
    // An empty text matches everywhere and would never move p forward, so the loop below would not
    // end.
    if (sub.isEmpty())
        return 0;
    int count = 0;
    qsizetype p = text.indexOf(sub);
    while (p >= 0) {
        ++count;
        p = text.indexOf(sub, p + sub.size());
    }
    return count;
}
