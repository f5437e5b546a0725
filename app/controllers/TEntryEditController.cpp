/*
 * Correcting an entry is one pass: the user's Yes, the audit lines, then the Log callback with the
 * corrected values. The outcome starts as Declined and becomes Failed or Saved only once the
 * callback has been tried. No state is kept between saves, so after a failure the caller can send
 * the same input again.
 */
#include "app/controllers/TEntryEditController.h"

#include "app/logic/visit/EntryEditing.h"
#include "base/DateTexts.h"
#include "base/MessageBox.h"
#include "foundation/remote/CallFailure.h"

#include <QLocale>

#include <exception>
#include <utility>

TEntryEditController::TEntryEditController(TEntryEditCalls calls) : FCalls(std::move(calls)) {}

TEntryEditResult TEntryEditController::Save(const TEntryEditInput& in, const QDateTime& now) const {
    TEntryEditResult result;
    if (ShowMessageBox(QStringLiteral("This will change the file NOW.  OK?"), QStringLiteral("Apply Changes"),
                       kMbQuestionYesNo) != mbYes)
        return result;
    const TEditBoxValues& box = in.Edit.Box;
    visit::TEntryEditSave save;
    save.RemoveComplications = box.RemoveComplications;
    save.DeleteEntry = box.DeleteEntry;
    save.UserCommentName = in.UserCommentName;
    // The audit lines are read by people: the workstation's date form, a four-digit year.
    save.TodayShortDate = DisplayDateText(now.date());
    // Date and time come from the one moment passed in, so they cannot disagree when midnight
    // passes during the save.
    save.NowText =
        DisplayDateText(now.date()) + QLatin1Char(' ') + QLocale().toString(now.time(), QLocale::ShortFormat);
    save.NextDrawLine = in.Edit.NextDrawLine;
    // The audit lines go onto a copy; in.Edit.Box keeps the comments as typed, and a second try
    // after a failure does not carry the lines twice.
    TEditBoxValues values = box;
    values.Comments += visit::EntryEditAuditLines(save);
    const visit::TEntryEditValues sent{in.PatientId, in.Edit.EntryId,     ServerDateText(values.Date),
                                       values.Inr,   values.Notification, values.WeeklyDose,
                                       in.UserId,    values.Comments};
    try {
        FCalls.Log(visit::EntryLogItems(sent), visit::EntryLogComplicationFlag(save.RemoveComplications));
    } catch (const std::exception& error) {
        ShowCallFailure(error, QStringLiteral("Entry Not Saved"));
        result.Outcome = TEntryEditResult::TOutcome::Failed;
        return result;
    }
    result.Outcome = TEntryEditResult::TOutcome::Saved;
    result.Saved = std::move(values);
    return result;
}
