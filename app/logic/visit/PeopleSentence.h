#pragma once
// The persons a message may be left with, as one sentence for the header line
// "OK to leave anticoag message with " + sentence.
#include <QString>
#include <QStringList>

#include <optional>

namespace visit {

// The lines of a memo's text: a final line break does not start another line.
QStringList MemoLines(const QString& text);

// Every line but the last gets "," (unless it ends with one) and a blank; the last, when
// there is more than one, is preceded by " & " (unless it begins with "&") and ends with "."
// (added unless present). Nothing when there are no lines or the first line is empty: the
// window then asks for the persons.
std::optional<QString> PeopleSentence(const QStringList& lines);

inline const QString kPeopleLinePrefix = QStringLiteral("OK to leave anticoag message with ");
inline const QString kIdentifyPersonsCaption = QStringLiteral("Identify Person(s)");
inline const QString kIdentifyPersonsText = QStringLiteral("Please enter person(s) allowed to take message");

} // namespace visit
