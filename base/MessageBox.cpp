/*
 * Turns a text and numeric flags into a message box and returns the code of the button chosen.
 * ShowMessageBox has DescribeMessageBox decode the flags into a request, then passes it to the
 * installed handler or, when there is none, to ShowStandardMessageBox, which builds a QMessageBox
 * and runs it modally. The handler is one program-wide value that SetMessageBoxHandler swaps.
 */
#include "base/MessageBox.h"

#include "base/MainFont.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>

using namespace Qt::StringLiterals;

namespace {

TMessageBoxHandler& Handler() {
    static TMessageBoxHandler handler;
    return handler;
}

struct TButtonRow {
    QList<TMessageButton> Buttons;
    // Default for none of 256/512, for 256, for 512.
    TMessageButton Defaults[3];
};

// Button code 4 together with 256 gives Yes and No with No as the default. In a row of two
// buttons, asking for the third falls back to the first.
TButtonRow ButtonRow(int flags) {
    switch (flags & 7) {
    case 0:
        return {{mbOK}, {mbOK, mbOK, mbOK}};
    case 1:
        return {{mbOK, mbCancel}, {mbOK, mbCancel, mbOK}};
    case 2:
        return {{mbAbort, mbRetry, mbIgnore}, {mbAbort, mbRetry, mbIgnore}};
    case 3:
        return {{mbYes, mbNo, mbCancel}, {mbYes, mbNo, mbCancel}};
    case 4:
        return {{mbYes, mbNo}, {mbYes, mbNo, mbYes}};
    case 5:
        return {{mbRetry, mbCancel}, {mbRetry, mbCancel, mbRetry}};
    // A box without any button could never be closed by the user; it shows OK instead and
    // has no default.
    default:
        return {{mbOK}, {mbNone, mbNone, mbNone}};
    }
}

QMessageBox::StandardButton StandardButton(TMessageButton button) {
    switch (button) {
    case mbOK:
        return QMessageBox::Ok;
    case mbCancel:
        return QMessageBox::Cancel;
    case mbAbort:
        return QMessageBox::Abort;
    case mbRetry:
        return QMessageBox::Retry;
    case mbIgnore:
        return QMessageBox::Ignore;
    case mbYes:
        return QMessageBox::Yes;
    case mbNo:
        return QMessageBox::No;
    case mbNone:
        break;
    }
    return QMessageBox::NoButton;
}

QMessageBox::Icon Icon(TMessageKind kind) {
    switch (kind) {
    case TMessageKind::Error:
        return QMessageBox::Critical;
    case TMessageKind::Question:
        return QMessageBox::Question;
    case TMessageKind::Warning:
        return QMessageBox::Warning;
    case TMessageKind::Information:
        return QMessageBox::Information;
    case TMessageKind::Plain:
        break;
    }
    return QMessageBox::NoIcon;
}

// What closing the box without a button (Escape, the window's close) answers: Cancel or No
// where offered, else the only button.
TMessageButton EscapeAnswer(const TMessageBoxRequest& request) {
    // The order matters: Cancel wins over No in a Yes/No/Cancel box, and Abort/Retry/Ignore
    // answers Ignore. With several buttons and none of these three the result is mbNone, and the
    // caller has to choose.
    if (request.Buttons.contains(mbCancel))
        return mbCancel;
    if (request.Buttons.contains(mbNo))
        return mbNo;
    if (request.Buttons.contains(mbIgnore))
        return mbIgnore;
    return request.Buttons.size() == 1 ? request.Buttons.front() : mbNone;
}

// Makes a narrow box a quarter of the screen wide with its buttons centred under the text.
void WidenToQuarterScreen(QMessageBox& box) {
    QScreen* screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const int quarter = screen->geometry().width() / 4;
    // The width is measured here, so the box must already have its text, font and buttons.
    box.adjustSize();
    if (box.width() >= quarter)
        return;
    // The message box fixes its own size from its layout, so the extra width goes in as a
    // spacer across the whole grid.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        // On a screen 1920 wide the target is 480; with margins of 11 on either side the spacer
        // gets 458. It goes in a new row below the others and belongs to the grid from then on.
        const int margins = grid->contentsMargins().left() + grid->contentsMargins().right();
        grid->addItem(new QSpacerItem(quarter - margins, 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    if (auto* row = box.findChild<QDialogButtonBox*>())
        row->setCenterButtons(true);
}

} // namespace

TMessageBoxRequest DescribeMessageBox(const QString& text, const QString& caption, int flags) {
    TMessageBoxRequest request;
    request.Text = text;
    request.Caption = caption;
    request.Flags = flags;
    // The kind sits in bits 4 to 7, apart from the buttons in bits 0 to 2. For example 292 is 256
    // + 32 + 4: a question with Yes and No where No is the default.
    switch (flags & 240) {
    case 16:
        request.Kind = TMessageKind::Error;
        break;
    case 32:
        request.Kind = TMessageKind::Question;
        break;
    case 48:
        request.Kind = TMessageKind::Warning;
        break;
    case 64:
        request.Kind = TMessageKind::Information;
        break;
    default:
        request.Kind = TMessageKind::Plain;
        break;
    }
    const TButtonRow row = ButtonRow(flags);
    request.Buttons = row.Buttons;
    // 512 is tested first, so it wins when both bits are set.
    const int which = (flags & kMbDefaultThird) ? 2 : (flags & kMbDefaultSecond) ? 1 : 0;
    request.DefaultButton = row.Defaults[which];
    return request;
}

int ShowMessageBox(const QString& text, const QString& caption, int flags) {
    const TMessageBoxRequest request = DescribeMessageBox(text, caption, flags);
    const TMessageBoxHandler& handler = Handler();
    return handler ? handler(request) : ShowStandardMessageBox(request);
}

QString ProgramCaption() {
    return QGuiApplication::applicationDisplayName();
}

QString DisplayLineBreaks(const QString& text) {
    QString out = text;
    // The pairs go first; otherwise each CR LF would become two line breaks.
    out.replace(u"\r\n"_s, u"\n"_s);
    out.replace(u'\r', u'\n');
    return out;
}

TMessageBoxHandler SetMessageBoxHandler(TMessageBoxHandler handler) {
    // The previous handler may be empty, which stands for the standard dialog; putting it back
    // later restores that state too.
    TMessageBoxHandler previous = std::move(Handler());
    Handler() = std::move(handler);
    return previous;
}

QString MessageButtonName(TMessageButton button) {
    switch (button) {
    case mbOK:
        return u"btnOK"_s;
    case mbCancel:
        return u"btnCancel"_s;
    case mbAbort:
        return u"btnAbort"_s;
    case mbRetry:
        return u"btnRetry"_s;
    case mbIgnore:
        return u"btnIgnore"_s;
    case mbYes:
        return u"btnYes"_s;
    case mbNo:
        return u"btnNo"_s;
    case mbNone:
        break;
    }
    return {};
}

int ShowStandardMessageBox(const TMessageBoxRequest& request) {
    // The box belongs to the modal window it is asked from (a closing dialog has already given
    // up being the active window), so the window manager keeps it above a window on top.
    QWidget* owner =
        QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
    QMessageBox box(Icon(request.Kind), request.Caption, DisplayLineBreaks(request.Text),
                    QMessageBox::NoButton, owner);
    box.setObjectName(QString::fromLatin1(kMessageBoxObjectName));
    // Above a sign-on window, which stays on top itself.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    // Without this Qt guesses the format, and a text that looks like markup would be rendered
    // rather than shown as written.
    box.setTextFormat(Qt::PlainText);
    // While no main window is registered the box keeps its own font instead of taking the size of
    // DefaultFont().
    if (MainWindow()) {
        QFont font = box.font();
        font.setPointSizeF(MainFont().pointSizeF());
        box.setFont(font);
    }
    for (const TMessageButton b : request.Buttons) {
        QPushButton* button = box.addButton(StandardButton(b));
        button->setObjectName(MessageButtonName(b));
        if (b == request.DefaultButton)
            box.setDefaultButton(button);
    }
    // Push buttons in a dialog are auto-default, so Enter could still press one unless that is
    // switched off.
    if (request.DefaultButton == mbNone) {
        for (QAbstractButton* button : box.buttons())
            if (auto* push = qobject_cast<QPushButton*>(button))
                push->setAutoDefault(false);
    }
    // The escape button has to be one the box already holds, so this comes after the loop that
    // adds them.
    if (const TMessageButton escape = EscapeAnswer(request); escape != mbNone)
        box.setEscapeButton(box.button(StandardButton(escape)));
    WidenToQuarterScreen(box);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    // Compares the button objects, because the TMessageButton codes differ from the StandardButton
    // values that exec() returns.
    for (const TMessageButton b : request.Buttons)
        if (clicked && clicked == box.button(StandardButton(b)))
            return b;
    // Reached when the box closed without a click on one of its buttons. Falling back to mbCancel
    // means the caller never gets 0 from here.
    const TMessageButton escape = EscapeAnswer(request);
    return escape != mbNone ? escape : mbCancel;
}
