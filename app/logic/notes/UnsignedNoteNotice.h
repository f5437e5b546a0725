#pragma once
// What the user is told at start-up when notes of his for this patient were created and never
// signed (a run that ended before filing its note leaves one on the server).
#include <QString>

namespace app {

inline constexpr char16_t kUnsignedNoteCaption[] = u"Unsigned Progress Note";

// From the patient line's pieces 11 (how many) and 12 (the newest one's date): the plain-words
// notice, or empty when no note is waiting.
QString UnsignedNoteNotice(const QString& count, const QString& newestDate);

} // namespace app
