/*
 * Strips the two piece delimiters from a line edit or memo as soon as its text changes. Each
 * overload adds the hint to the field's tool tip and connects to its change signal; the handler
 * cleans the text, puts the caret back and shows the hint below the field. Cleaning fires the
 * signal again, and that nested call returns at once because the text is already clean.
 */
#include "app/visit/PieceSafeInput.h"

#include "app/logic/visit/PieceSafeText.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QToolTip>

namespace {

void AddHint(QWidget* field) {
    // An existing tool tip stays and the hint goes on a line below it, unless it is already there.
    const QString hint = field->toolTip();
    if (!hint.contains(visit::kPieceDelimiterHint))
        field->setToolTip(hint.isEmpty() ? visit::kPieceDelimiterHint
                                         : hint + QLatin1Char('\n') + visit::kPieceDelimiterHint);
}

void ShowWhy(QWidget* field) {
    QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), visit::kPieceDelimiterHint, field);
}

} // namespace

void RefusePieceDelimiters(QLineEdit* field) {
    AddHint(field);
    QObject::connect(field, &QLineEdit::textChanged, field, [field](const QString& text) {
        if (text == visit::WithoutPieceDelimiters(text))
            return;
        const int caret = field->cursorPosition();
        // Each delimiter left of the caret pulls it back by one: in a^b|c with the caret at 4
        // there are two, so it lands at 2 in abc.
        const int removedBefore = int(text.left(caret).count(u'^') + text.left(caret).count(u'|'));
        field->setText(visit::WithoutPieceDelimiters(text));
        field->setCursorPosition(caret - removedBefore);
        ShowWhy(field);
    });
}

void RefusePieceDelimiters(QPlainTextEdit* memo) {
    AddHint(memo);
    QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo] {
        const QString text = memo->toPlainText();
        if (text == visit::WithoutPieceDelimiters(text))
            return;
        QTextCursor cursor = memo->textCursor();
        const int caret = cursor.position();
        const QString before = text.left(caret);
        const int removedBefore = int(before.count(u'^') + before.count(u'|'));
        // Removing through the cursor keeps the memo's undo history and its own change signal.
        QTextCursor edit(memo->document());
        edit.beginEditBlock();
        // Going from the end keeps the lower positions valid while characters disappear.
        for (int at = int(text.size()) - 1; at >= 0; --at) {
            if (!visit::IsPieceDelimiter(text.at(at)))
                continue;
            edit.setPosition(at);
            edit.setPosition(at + 1, QTextCursor::KeepAnchor);
            edit.removeSelectedText();
        }
        edit.endEditBlock();
        cursor.setPosition(caret - removedBefore);
        memo->setTextCursor(cursor);
        ShowWhy(memo);
    });
}
