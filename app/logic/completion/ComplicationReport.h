#pragma once
// The report text "File complication and &EXIT" files: the complications, then who entered
// them and when.
#include <QString>

namespace completion {

// "<complications>^         entered: <today> -<user comment name>".
QString ComplicationReport(const QString& complicationsText, const QString& today,
                           const QString& userCommentName);

} // namespace completion
