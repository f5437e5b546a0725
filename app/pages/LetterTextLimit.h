#pragma once
// The letter memos hold what one printed page has room for: longer text is cut back as it is
// typed or pasted, so a letter never runs onto a second page.
class QPlainTextEdit;

namespace app {

// Keeps `memo` to at most `maxChars` characters and `maxLines` lines.
void LimitLetterText(QPlainTextEdit* memo, int maxChars, int maxLines);

} // namespace app
