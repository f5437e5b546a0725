#pragma once
// Every question, warning and error of the program is shown through ShowMessageBox, with the
// flag values the server-side texts and the rest of the program are written against:
// flags & 7 choose the buttons, flags & 240 the kind, 256 / 512 make the second / third
// button the default. The answer is the code of the button pressed.
#include <QList>
#include <QString>

#include <functional>

enum TMessageButton {
    mbNone = 0,
    mbOK = 1,
    mbCancel = 2,
    mbAbort = 3,
    mbRetry = 4,
    mbIgnore = 5,
    mbYes = 6,
    mbNo = 7,
};

enum class TMessageKind { Plain, Error, Question, Warning, Information };

// Frequently used flag values.
inline constexpr int kMbError = 16;         // error, OK
inline constexpr int kMbErrorOkCancel = 17; // error, OK and Cancel
inline constexpr int kMbQuestionYesNo = 36; // question, Yes and No
inline constexpr int kMbWarning = 48;       // warning, OK
inline constexpr int kMbInformation = 64;   // information, OK
inline constexpr int kMbInfoOkCancel = 65;  // information, OK and Cancel
inline constexpr int kMbDefaultSecond = 256;
inline constexpr int kMbDefaultThird = 512;

// One box as it is to be shown: what the flags mean, worked out once for the dialog and for
// the test scripts alike.
struct TMessageBoxRequest {
    QString Text;
    QString Caption;
    int Flags = 0;
    TMessageKind Kind = TMessageKind::Plain;
    QList<TMessageButton> Buttons;         // in their row order
    TMessageButton DefaultButton = mbNone; // mbNone when the box has no default
};

// What the flags mean for the buttons, default button and kind.
TMessageBoxRequest DescribeMessageBox(const QString& text, const QString& caption, int flags);

// Shows the box modally through the installed handler and returns the button code.
int ShowMessageBox(const QString& text, const QString& caption, int flags);

// The caption of a box that has no title of its own: the program's display name.
QString ProgramCaption();

// Message texts keep their carriage returns; the dialog shows each (and each CR LF) as a line
// break.
QString DisplayLineBreaks(const QString& text);

// The one place the box is shown. Tests install a script here; the previous handler is
// returned so it can be put back. An empty handler puts the standard dialog back.
using TMessageBoxHandler = std::function<int(const TMessageBoxRequest&)>;
TMessageBoxHandler SetMessageBoxHandler(TMessageBoxHandler handler);

// The standard dialog: QMessageBox built from the request, widened to a quarter of the screen
// when it is narrower, with the main window's font size.
int ShowStandardMessageBox(const TMessageBoxRequest& request);

// The Object names of the standard dialog and its buttons, for tests that drive it.
inline constexpr const char* kMessageBoxObjectName = "TMessageBox";
QString MessageButtonName(TMessageButton button);
