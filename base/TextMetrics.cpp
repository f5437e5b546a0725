/*
 * Measures text in a font and wraps it greedily to a pixel width. Wrapping takes two passes: the
 * text is cut into words, then words are joined to the last line while a measuring callback says
 * the result still fits. The font-metrics overload only supplies that callback, so both overloads
 * break lines by the same rules.
 */
#include "base/TextMetrics.h"

#include <QFontMetrics>

#include <algorithm>

using namespace Qt::StringLiterals;

int TextPixelWidth(const QFont& font, const QString& text) {
    return QFontMetrics(font).horizontalAdvance(text);
}

int TextPixelHeight(const QFont& font, [[maybe_unused]] const QString& text) {
    // The text is measured as one line, so its height is the font's line height.
    return std::min(255, QFontMetrics(font).height());
}

namespace {

QStringList SplitWords(const QString& text, const QString& opening, const QString& closing) {
    QStringList words;
    QString word;
    auto endWord = [&] {
        // Runs of blanks end an already empty word, which must not reach the list.
        if (!word.isEmpty())
            words.append(word);
        word.clear();
    };
    for (const QChar c : text) {
        if (c == u'\t' || c == u'\r' || c == u' ') {
            // Closing is tested before opening, so a quote in both sets closes a started word and
            // opens one otherwise: a"b gives a" and b.
            endWord();
        } else if (closing.contains(c) && !word.isEmpty()) {
            word.append(c);
            endWord();
            // A character of both sets closes the word and opens an empty one.
        } else if (opening.contains(c)) {
            endWord();
            word.append(c);
        } else {
            word.append(c);
        }
    }
    endWord();
    return words;
}

} // namespace

QStringList WrapTextToWidth(const QString& text, int width, const TTextMeasure& measure,
                            const QString& opening, const QString& closing) {
    QStringList lines;
    for (const QString& word : SplitWords(text, opening, closing)) {
        if (lines.isEmpty()) {
            lines.append(word);
            continue;
        }
        // One blank joins the words whatever parted them, so "a,b" cut after a closing comma comes
        // back as "a, b".
        const QString joined = lines.back() + u' ' + word;
        if (measure(joined) > width)
            lines.append(word);
        else
            lines.back() = joined;
    }
    return lines;
}

QStringList WrapTextToWidth(const QString& text, int width, const QFontMetrics& surface,
                            const QString& opening, const QString& closing) {
    return WrapTextToWidth(
        text, width, [&surface](const QString& line) { return surface.horizontalAdvance(line); }, opening,
        closing);
}

QString WrapOpeningSet() {
    return u"\"'([{"_s;
}

QString WrapClosingSet() {
    return u"\"'),-./:;=?]}"_s;
}
