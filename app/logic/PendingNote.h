#pragma once
// What the user is told when the progress note pending at closing could not be filed.
#include <QString>

namespace app {

inline constexpr char16_t kPendingNoteNotFiledCaption[] = u"Progress Note Not Filed";

// The reason (the failure's own text) is shown when there is one; the note stays unsigned on
// the server, so the user is sent to sign it there.
QString PendingNoteNotFiledText(const QString& reason);

} // namespace app
