#pragma once
// Where the sign-on window opens, how large it is, and the colours and font of its
// introduction text: one set of values, the process-wide defaults and current sets, and their
// home in the user's "Signon" settings.
#include "broker/settings/SignonSettings.h"

#include <QColor>
#include <QFont>
#include <QString>

class QWidget;
class QTextEdit;

namespace signon {

// A colour as the settings keep it: red + green * 256 + blue * 65536.
quint32 ColorNumber(const QColor& color);
QColor ColorFromNumber(quint32 number);

// "B" bold, "I" italic, "U" underline, "S" strike-out, in that order.
QString StyleLetters(const QFont& font);
void ApplyStyleLetters(QFont& font, const QString& letters);
// name + "^" + point size
QString FontText(const QFont& font);

class TSignonValues {
public:
    int Height = 0;
    int Width = 0;
    int Top = 0;
    int Left = 0;
    quint32 TextColor = 0;
    quint32 BackColor = 0;
    QFont Font;

    const QString& Position() const { return FPosition; }
    const QString& Size() const { return FSize; }
    const QString& IntroFont() const { return FIntroFont; }
    const QString& IntroFontStyles() const { return FIntroFontStyles; }

    // A text other than "0" also sets Top and Left (Width and Height) from its pieces 2 and 3.
    void SetPosition(const QString& text);
    void SetSize(const QString& text);
    // name^size; also sets the font's family and size.
    void SetIntroFont(const QString& text);
    // Style letters; also set the font's style.
    void SetIntroFontStyles(const QString& letters);

    void SetEqual(const TSignonValues& other) { *this = other; }

private:
    QString FPosition = QStringLiteral("0");
    QString FSize = QStringLiteral("0");
    QString FIntroFont;
    QString FIntroFontStyles;
};

// The two sets of the program. The defaults are the designed values (size, place, colours
// and font) of the sign-on or notice window being created, taken before any stored setting.
bool HaveSignonDefaults();
TSignonValues& SignonDefaults();
TSignonValues& SignonCurrent();
// Takes the designed values of a window just built as the defaults; the current set starts
// from the first window's values.
void CaptureSignonDefaults(const QWidget* window, const QTextEdit* intro);
// Forgets both sets (tests start each case afresh).
void ResetSignonValues();

// The system's window colour and window text colour (the stand-ins for the desktop's).
quint32 SystemWindowColorNumber();
quint32 SystemWindowTextColorNumber();

// Current := defaults, then each of the six stored values that is not empty; missing values
// are created empty.
void ReadRegistrySettings();

// The stored settings applied to a window being created.
void ApplySignonValues(QWidget* window, QTextEdit* intro);
// The introduction's background, font and text colour from the current set.
void ApplyIntroAppearance(QTextEdit* intro);

// Centres the window on its screen's available area.
void CentreOnScreen(QWidget* window);

// On closing: a "Remember" choice stores the window's size and place.
void StoreClosingGeometry(const QWidget* window);

// Deletes the six stored values.
void DeleteAllSignonValues();

} // namespace signon
