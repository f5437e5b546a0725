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
    for (QStringView& piece : pieces)
        piece = {};
    const QChar* const begin = text.constData();
    const QChar* const end = begin + text.size();
    const QChar* start = begin;
    qsizetype n = 0;
    // One walk over the characters: a zero character ends the text, as it does for PieceOf.
    for (const QChar* c = begin;; ++c) {
        const bool last = c == end || c->unicode() == 0;
        if (last || *c == delimiter) {
            pieces[n++] = QStringView(start, c - start);
            if (last || n == N)
                return;
            start = c + 1;
        }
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
