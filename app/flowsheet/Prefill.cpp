/*
 * Turns the newest flowsheet entry into the values an entry form starts with, and rebuilds an
 * entry left under a temporary save. NewestEntryPrefill settles the pill strength before the
 * dosing, since both branches need it: a stored schedule is read as milligrams and the tablets are
 * worked out from it, while without a schedule the tablets come first and the milligrams follow.
 * EntryInProgress is independent of that and draws on two entries of the record, Newest and
 * Latest.
 */
#include "app/flowsheet/Prefill.h"

#include "app/flowsheet/RecordDelimiters.h"
#include "base/Pieces.h"

#include <cmath>

namespace {

using app::flowsheet::kBar;

// A pill strength text read as milligrams; nothing unless it is a positive number, so a
// missing or zero strength never divides a dose by zero.
std::optional<float> PositiveStrength(const QString& text) {
    if (text.trimmed().isEmpty())
        return std::nullopt;
    const double value = ReadNumberText(text, -1);
    // The fallback -1 fails this test just as 0 does, so unreadable and zero strengths end alike.
    if (!(value > 0) || !std::isfinite(value))
        return std::nullopt;
    return static_cast<float>(value);
}

// One day of a stored schedule. Text that sorts before "0" (empty text, a minus sign,
// a blank) becomes "0", except a plain amount such as ".5", which is a dose and is kept.
QString ScheduleDay(const QString& text) {
    // Compares by character code, not by number: "5" and "10" pass here at once. ".5" sorts before
    // "0" and is kept by the number check below, while "-2" fails both and becomes "0".
    if (QString::compare(text, QStringLiteral("0")) >= 0)
        return text;
    if (!text.isEmpty() && ReadNumberText(text, -1) >= 0)
        return text;
    return QStringLiteral("0");
}

TDayTexts Normalised(const TDayTexts& days) {
    TDayTexts shown;
    for (int day = 0; day < DaysInWeek; ++day)
        shown[day] = NormaliseDayFieldText(days[day]);
    return shown;
}

} // namespace

std::optional<TNewestEntryPrefill> NewestEntryPrefill(const TFlowsheetRecord& record,
                                                      float defaultPillStrength) {
    const TFlowsheetEntry* newest = record.Newest();
    if (!newest)
        return std::nullopt;
    TNewestEntryPrefill prefill;

    const QString location = newest->Location();
    if (!location.isEmpty()) {
        const QString phone = PieceOf(location, kBar, 2);
        const QString fax = PieceOf(location, kBar, 3);
        if (!phone.isEmpty())
            prefill.LabPhone = phone;
        if (!fax.isEmpty())
            prefill.LabFax = fax;
        const QString name = PieceOf(location, kBar, 1);
        if (!IsClinicLabLocation(name)) {
            prefill.OutsideLabLocation = name;
            // A location such as "|5" has a phone but no name; the phone is still filled in, yet
            // the page is not selected.
            prefill.SelectOutsideLabPage = !name.isEmpty();
        }
    }

    const QString schedule = newest->Schedule();
    // Kept apart from the default, because RememberedPillStrength below may take only a strength
    // the entry itself names.
    const std::optional<float> entryStrength = PositiveStrength(newest->PillStrength());
    prefill.PillStrength = entryStrength.value_or(defaultPillStrength);
    prefill.PillStrengthText = FormatGeneral(prefill.PillStrength);
    if (!schedule.isEmpty()) {
        prefill.HasSchedule = true;
        prefill.LastDailySchedule = schedule;
        TDayTexts milligrams;
        float total = 0;
        for (int day = 0; day < DaysInWeek; ++day) {
            milligrams[day] = ScheduleDay(PieceOf(schedule, kBar, day + 1));
            // Adds the cleaned text, so a day that ScheduleDay turned into "0" adds nothing to the
            // total.
            total += ReadDoseNumber(milligrams[day]);
        }
        prefill.Milligrams = Normalised(milligrams);
        prefill.TotalMilligrams = FormatShortest(total);
        const TDoseColumn tablets = TabletsFromMilligrams(prefill.Milligrams, prefill.PillStrength);
        // When nothing could be computed, the tablet days and their total stay empty and the
        // milligrams are still shown.
        if (tablets.Computed) {
            prefill.Tablets = Normalised(tablets.Days);
            prefill.TotalTablets = tablets.Total;
        }
        prefill.DosingCaption = QString::fromUtf16(kCurrentDosingCaption);
    } else {
        // No schedule on file: one tablet every day is suggested.
        prefill.Tablets.fill(QStringLiteral("1"));
        prefill.TotalTablets = SumDays(prefill.Tablets);
        if (entryStrength)
            prefill.RememberedPillStrength = *entryStrength;
        const TDoseColumn milligrams = MilligramsFromTablets(prefill.Tablets, prefill.PillStrength);
        if (milligrams.Computed) {
            prefill.Milligrams = Normalised(milligrams.Days);
            prefill.TotalMilligrams = milligrams.Total;
        }
        prefill.DosingCaption = QString::fromUtf16(kSuggestedDosingCaption);
    }

    if (!newest->TimingCode().isEmpty())
        prefill.EntryTimingCode = newest->TimingCode();
    return prefill;
}

std::optional<TEntryInProgress> EntryInProgress(const TFlowsheetRecord& record, const QString& recordStatus) {
    const TFlowsheetEntry* newest = record.Newest();
    const TFlowsheetEntry* latest = record.Latest();
    // Both entries are checked because both are dereferenced below.
    if (recordStatus != QStringLiteral("TEMPSAVE") || !newest || !latest)
        return std::nullopt;
    TEntryInProgress progress;

    const QString timing = newest->TimingCode();
    if (!timing.isEmpty()) {
        bool ok = false;
        const int code = timing.trimmed().toInt(&ok);
        // A timing code that is not a whole number is ignored, and the rest of the entry is still
        // restored.
        if (ok)
            progress.VisitTimingCode = code;
    }
    // The last comment line is the next-draw line the completion writes again: blanked.
    progress.CommentLines = latest->Comments.value_or(QStringList());
    // last() needs a line to exist, so an entry without comments keeps its empty list.
    if (!progress.CommentLines.isEmpty())
        progress.CommentLines.last().clear();

    const QString location = newest->Location();
    const QString name = PieceOf(location, kBar, 1);
    // The name alone decides: phone and fax are not restored for "KWMC" or for a location without
    // a name.
    if (!name.isEmpty() && name != QStringLiteral("KWMC")) {
        progress.RestoreOutsideLab = true;
        progress.LabLocation = name;
        progress.LabPhone = PieceOf(location, kBar, 2);
        progress.LabFax = PieceOf(location, kBar, 3);
        if (!newest->Inr().isEmpty()) {
            progress.RestoreOutsideInr = true;
            progress.OutsideInr = latest->Inr();
            progress.OutsideInrDate = ParseDisplayDate(latest->DateText());
        }
    }
    progress.PatientNotice = latest->PatientNotice();
    return progress;
}
