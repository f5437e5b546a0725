#pragma once
// Whether the INR the header shows is one the flowsheet has filed already: same day, same value.
// A discharge in a run where no INR was entered sends no INR then, so that its entry does not
// repeat the result as if the clinic's laboratory had drawn it again.
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

namespace completion {

// `filed`: each flowsheet entry's INR date and value.
bool InrFiledAlready(const QString& inr, const QDate& inrDate, const QList<QPair<QDate, QString>>& filed);

} // namespace completion
