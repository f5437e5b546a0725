#pragma once
// Correcting a past flowsheet entry: after the user's Yes the correction goes to the server at
// once with its audit line added to the entry's comments, and only a correction the server took
// comes back for the Flowsheet page to show.
#include "app/flowsheet/EntryEditValues.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

struct TEntryEditInput {
    TEntryEditRequest Edit;
    QString PatientId;
    QString UserId;
    QString UserCommentName;
};

// "KDTV1 LOG": its list items and its second parameter ("0" when the complications go).
struct TEntryEditCalls {
    std::function<void(const QList<QPair<QString, QString>>& items, const QString& flag)> Log;
};

struct TEntryEditResult {
    enum class TOutcome { Declined, Saved, Failed };
    TOutcome Outcome = TOutcome::Declined;
    TEditBoxValues Saved; // Saved only: the entry as it is on file now, its audit line included
};

class TEntryEditController final {
public:
    explicit TEntryEditController(TEntryEditCalls calls);
    TEntryEditController(const TEntryEditController&) = delete;
    TEntryEditController& operator=(const TEntryEditController&) = delete;

    // Asks "Apply Changes" and sends the correction; a failure has been shown to the user and
    // changes nothing on file.
    TEntryEditResult Save(const TEntryEditInput& in, const QDateTime& now) const;

private:
    TEntryEditCalls FCalls;
};
