#include "SignonValues.h"
#include "base/Pieces.h"

#include "SignOnRules.h"

#include <QApplication>
#include <QPalette>
#include <QScreen>
#include <QTextEdit>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace signon {

namespace {

struct TSignonSets {
    bool HaveDefaults = false;
    TSignonValues Defaults;
    TSignonValues Current;
};

// The sets are created on the first call rather than at program load, as they contain QFont
// objects.
TSignonSets& Sets() {
    static TSignonSets sets;
    return sets;
}

} // namespace

void CentreOnScreen(QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    // Without any screen the window stays where it is.
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // Integer arithmetic: on an available area of 1920 by 1040 at the origin the centre is (959,
    // 519), so a window of 720 by 480 moves to (599, 279).
    window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
}

// Red sits in the lowest byte and alpha is dropped. Red 255, green 128, blue 0 gives 255 + 128 *
// 256 = 33023.
quint32 ColorNumber(const QColor& color) {
    return static_cast<quint32>(color.red()) | (static_cast<quint32>(color.green()) << 8) |
           (static_cast<quint32>(color.blue()) << 16);
}

// Reverses ColorNumber: 33023 gives red 255, green 128, blue 0. Bits above the lowest 24 are
// ignored and the colour is opaque.
QColor ColorFromNumber(quint32 number) {
    return QColor(static_cast<int>(number & 0xFF), static_cast<int>((number >> 8) & 0xFF),
                  static_cast<int>((number >> 16) & 0xFF));
}

QString StyleLetters(const QFont& font) {
    QString letters;
    if (font.bold())
        letters += u'B';
    if (font.italic())
        letters += u'I';
    if (font.underline())
        letters += u'U';
    if (font.strikeOut())
        letters += u'S';
    return letters;
}

// Each style is switched off when its letter is absent, so an empty text clears all four. The
// order of the letters does not matter, but their case does.
void ApplyStyleLetters(QFont& font, const QString& letters) {
    font.setBold(letters.contains(u'B'));
    font.setItalic(letters.contains(u'I'));
    font.setUnderline(letters.contains(u'U'));
    font.setStrikeOut(letters.contains(u'S'));
}

QString FontText(const QFont& font) {
    // pointSize() is -1 for a font sized in pixels; SetIntroFont then ignores that piece and keeps
    // the size it has.
    return font.family() + u"^"_s + QString::number(font.pointSize());
}

void TSignonValues::SetPosition(const QString& text) {
    FPosition = text;
    // "2^50^100" gives Top 50 and Left 100. The text "0" leaves both numbers as they were, and a
    // piece that is not a number becomes 0.
    if (text != u"0"_s) {
        Top = PieceOf(text, u'^', 2).toInt();
        Left = PieceOf(text, u'^', 3).toInt();
    }
}

void TSignonValues::SetSize(const QString& text) {
    FSize = text;
    // Width comes before height here: "2^720^480" gives Width 720 and Height 480.
    if (text != u"0"_s) {
        Width = PieceOf(text, u'^', 2).toInt();
        Height = PieceOf(text, u'^', 3).toInt();
    }
}

void TSignonValues::SetIntroFont(const QString& text) {
    FIntroFont = text;
    const QString family = PieceOf(text, u'^', 1);
    // Family and size are taken independently: a missing family or a size that is not a positive
    // number leaves that part of Font unchanged.
    if (!family.isEmpty())
        Font.setFamily(family);
    bool ok = false;
    const int size = PieceOf(text, u'^', 2).toInt(&ok);
    if (ok && size > 0)
        Font.setPointSize(size);
}

void TSignonValues::SetIntroFontStyles(const QString& letters) {
    FIntroFontStyles = letters;
    ApplyStyleLetters(Font, letters);
}

bool HaveSignonDefaults() {
    return Sets().HaveDefaults;
}

TSignonValues& SignonDefaults() {
    return Sets().Defaults;
}

TSignonValues& SignonCurrent() {
    return Sets().Current;
}

void CaptureSignonDefaults(const QWidget* window, const QTextEdit* intro) {
    TSignonValues values;
    values.Width = window->width();
    values.Height = window->height();
    values.Top = window->y();
    values.Left = window->x();
    values.BackColor = ColorNumber(intro->palette().color(QPalette::Base));
    values.TextColor = ColorNumber(intro->palette().color(QPalette::Text));
    values.Font = intro->font();
    // Going through the setters fills the text forms too, so they agree with Font. Position and
    // size texts keep their initial "0".
    values.SetIntroFont(FontText(values.Font));
    values.SetIntroFontStyles(StyleLetters(values.Font));
    Sets().Defaults = values;
    // A later window replaces only the defaults; the current set keeps what an earlier window or
    // the settings put there.
    if (!Sets().HaveDefaults)
        Sets().Current = values;
    Sets().HaveDefaults = true;
}

void ResetSignonValues() {
    Sets() = TSignonSets{};
}

quint32 SystemWindowColorNumber() {
    return ColorNumber(QApplication::palette().color(QPalette::Base));
}

quint32 SystemWindowTextColorNumber() {
    return ColorNumber(QApplication::palette().color(QPalette::Text));
}

void DeleteAllSignonValues() {
    for (const QString& name :
         {kSignonPos, kSignonSiz, kIntroBackClr, kIntroTextFont, kIntroTextClr, kIntroTextStyle})
        StoreSignonValue(name, QString());
}

void ReadRegistrySettings() {
    TSignonValues& current = Sets().Current;
    current = Sets().Defaults;
    current.SetPosition(u"0"_s);
    current.SetSize(u"0"_s);
    current.BackColor = SystemWindowColorNumber();
    current.TextColor = SystemWindowTextColorNumber();

    const TStoredSignonValues stored = ReadStoredSignonValues();
    if (!stored.Position.isEmpty())
        current.SetPosition(stored.Position);
    if (!stored.Size.isEmpty())
        current.SetSize(stored.Size);
    if (!stored.BackColor.isEmpty())
        current.BackColor = stored.BackColor.toUInt();
    if (!stored.TextFont.isEmpty())
        current.SetIntroFont(stored.TextFont);
    if (!stored.TextColor.isEmpty())
        current.TextColor = stored.TextColor.toUInt();
    if (!stored.TextStyle.isEmpty())
        current.SetIntroFontStyles(stored.TextStyle);
}

void ApplyIntroAppearance(QTextEdit* intro) {
    const TSignonValues& current = Sets().Current;
    QPalette palette = intro->palette();
    // Zero stands for "not set" in the background only; the text colour is used as it is.
    const quint32 back = current.BackColor == 0 ? SystemWindowColorNumber() : current.BackColor;
    palette.setColor(QPalette::Base, ColorFromNumber(back));
    palette.setColor(QPalette::Text, ColorFromNumber(current.TextColor));
    intro->setPalette(palette);
    intro->setFont(current.Font);
}

void ApplySignonValues(QWidget* window, QTextEdit* intro) {
    const TSignonValues& current = Sets().Current;
    const TSignonValues& defaults = Sets().Defaults;
    if (current.Size() != u"0"_s) {
        bool okWidth = false;
        bool okHeight = false;
        int width = PieceOf(current.Size(), u'^', 2).toInt(&okWidth);
        int height = PieceOf(current.Size(), u'^', 3).toInt(&okHeight);
        // If either piece is unusable, both dimensions come from the defaults, so a stored width
        // is not paired with a designed height.
        if (!okWidth || !okHeight || width <= 0 || height <= 0) {
            width = defaults.Width;
            height = defaults.Height;
        }
        window->resize(width, height);
    }
    bool centre = true;
    if (current.Position() != u"0"_s) {
        bool okTop = false;
        bool okLeft = false;
        // The text holds top before left, while move() takes left first.
        const int top = PieceOf(current.Position(), u'^', 2).toInt(&okTop);
        const int left = PieceOf(current.Position(), u'^', 3).toInt(&okLeft);
        if (okTop && okLeft) {
            window->move(left, top);
            centre = false;
        }
    }
    // Centring uses the window's width and height, so it has to follow the resize above.
    if (centre)
        CentreOnScreen(window);
    ApplyIntroAppearance(intro);
}

void StoreClosingGeometry(const QWidget* window) {
    TSignonValues& current = Sets().Current;
    // A first piece of "2" marks a value to be remembered; with any other the stored geometry is
    // left alone. A window of 720 by 480 is saved as "2^720^480".
    if (PieceOf(current.Size(), u'^', 1) == u"2"_s) {
        current.SetSize(u"2^"_s + QString::number(window->width()) + u"^"_s +
                        QString::number(window->height()));
        StoreSignonValue(kSignonSiz, current.Size());
    }
    if (PieceOf(current.Position(), u'^', 1) == u"2"_s) {
        // Top goes first, matching SetPosition: x 100 and y 50 become "2^50^100".
        current.SetPosition(u"2^"_s + QString::number(window->y()) + u"^"_s + QString::number(window->x()));
        StoreSignonValue(kSignonPos, current.Position());
    }
}

} // namespace signon
