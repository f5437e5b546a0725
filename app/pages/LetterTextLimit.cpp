/*
 * Cuts a memo's text back to a character and a line limit on each change, keeping the cursor where
 * it was or at the end of the shortened text.
 */
#include "app/pages/LetterTextLimit.h"

#include <QPlainTextEdit>
#include <QTextCursor>

namespace app {

void LimitLetterText(QPlainTextEdit* memo, int maxChars, int maxLines) {
    QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo, maxChars, maxLines] {
        const QString text = memo->toPlainText();
        QString kept = text.left(maxChars);
        if (kept.count(u'\n') >= maxLines)
            kept = kept.section(u'\n', 0, maxLines - 1);
        // setPlainText below raises textChanged again; that second run stops here.
        if (kept == text)
            return;
        const int position = memo->textCursor().position();
        memo->setPlainText(kept);
        QTextCursor cursor = memo->textCursor();
        cursor.setPosition(qMin(position, int(kept.size())));
        memo->setTextCursor(cursor);
    });
}

} // namespace app
