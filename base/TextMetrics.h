#pragma once
// Pixel measures of text on the screen, and greedy word wrapping to a pixel width.
#include <QFont>
#include <QString>
#include <QStringList>

#include <functional>

class QFontMetrics;

// Width in pixels of the text drawn in the font on the screen.
int TextPixelWidth(const QFont& font, const QString& text);
// Height in pixels of the text in the font on the screen, at most 255.
int TextPixelHeight(const QFont& font, const QString& text);

// Measures one line of text in pixels.
using TTextMeasure = std::function<int(const QString&)>;

// Greedy word wrap. Tab, carriage return and blank end the current word and are dropped
// (a line feed is an ordinary character). A character of `closing`, after a non-empty word,
// is added to it and ends it; otherwise a character of `opening` ends the word and starts a
// new one with itself. Words are never split, so a word wider than `width` stands alone.
QStringList WrapTextToWidth(const QString& text, int width, const TTextMeasure& measure,
                            const QString& opening, const QString& closing);
QStringList WrapTextToWidth(const QString& text, int width, const QFontMetrics& surface,
                            const QString& opening, const QString& closing);

// The sets the lexicon's tree grid wraps with.
QString WrapOpeningSet();
QString WrapClosingSet();
