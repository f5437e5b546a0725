#pragma once
// Piece strings: one line of fields separated by a one-character delimiter, numbered from 1.
#include <QString>
#include <QStringList>
#include <QStringView>

// The piece with number `n`; numbers of 0 or below give piece 1, a number beyond the last piece
// gives empty text. The text is taken to end at its first character with code 0.
QString PieceOf(const QString& text, QChar delimiter, int n);

// Pieces 1 to N in one pass, as PieceOf gives them (a piece beyond the last is empty): for
// lines read many times over, such as the thousands of a long flowsheet.
template <qsizetype N> void FirstPieces(const QString& text, QChar delimiter, QStringView (&pieces)[N]) {
    QStringView line(text);
    if (const qsizetype zero = line.indexOf(QChar(0)); zero >= 0)
        line.truncate(zero);
    for (QStringView& piece : pieces)
        piece = {};
    qsizetype start = 0;
    for (QStringView& piece : pieces) {
        const qsizetype end = line.indexOf(delimiter, start);
        piece = line.mid(start, end < 0 ? -1 : end - start);
        if (end < 0)
            break;
        start = end + 1;
    }
}

// Pieces `first` to `last` joined by the delimiter; empty trailing pieces stay, so pieces 2 to 5
// of a^b^c give b^c^^. `last` below `first` gives empty text.
QString PiecesOf(const QString& text, QChar delimiter, int first, int last);

// How many times `sub` occurs in `text`, counting without overlaps. An empty `sub` counts 0.
int CountOccurrences(const QString& text, const QString& sub);

// Line `index` (from 0) of a reply; empty text beyond the last line or below 0.
QString LineAt(const QStringList& lines, int index);

// The server's own delimiter.
inline constexpr char16_t kPieceDelimiter = u'^';
