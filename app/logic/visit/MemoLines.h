#pragma once
// The lines of a memo's text as the record keeps them.
#include <QString>
#include <QStringList>

namespace visit {

// The lines of a memo's text (CR LF or LF breaks): a final line break does not start another
// line, so "Ann\nBob\n" is two persons, not three.
QStringList MemoLines(const QString& text);

} // namespace visit
