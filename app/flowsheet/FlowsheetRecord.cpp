#include "app/flowsheet/FlowsheetRecord.h"

#include "app/flowsheet/RecordDelimiters.h"
#include "base/DateTexts.h"
#include "base/Pieces.h"

#include <QLocale>

#include <cmath>

namespace {

using app::flowsheet::kBar;
using app::flowsheet::kCaret;
constexpr double kDaysPerMonth = 30.4375;

QString HeaderPiece(const QString& header, int number) {
    return PieceOf(header, kCaret, number);
}

} // namespace

bool IsClinicLabLocation(const QString& locationName) {
    return locationName == QStringLiteral("KWMC") || locationName == QStringLiteral("PKWMC");
}

QDate ParseDisplayDate(const QString& text) {
    // The server writes month/day/year (a time may follow after "@" or a blank); an ISO date and
    // the workstation's own short form are tried after it.
    const QDate date = ReadServerDate(text);
    if (date.isValid())
        return date;
    const QString trimmed = text.trimmed().section(QLatin1Char(' '), 0, 0).section(QLatin1Char('@'), 0, 0);
    if (trimmed.isEmpty())
        return {};
    const QDate iso = QDate::fromString(trimmed, QStringLiteral("yyyy-MM-dd"));
    return iso.isValid() ? iso : ReadDisplayDate(trimmed);
}

QString TFlowsheetEntry::DateText() const {
    return PieceOf(HeaderPiece(Header, 1), kBar, 2);
}
QString TFlowsheetEntry::EntryId() const {
    return HeaderPiece(Header, 2);
}
QString TFlowsheetEntry::Inr() const {
    return HeaderPiece(Header, 3);
}
QString TFlowsheetEntry::Location() const {
    return HeaderPiece(Header, 4);
}
QString TFlowsheetEntry::LocationName() const {
    return PieceOf(Location(), kBar, 1);
}
QString TFlowsheetEntry::PillStrength() const {
    return HeaderPiece(Header, 5);
}
QString TFlowsheetEntry::WeeklyDose() const {
    return HeaderPiece(Header, 6);
}
QString TFlowsheetEntry::Schedule() const {
    return HeaderPiece(Header, 7);
}
QString TFlowsheetEntry::PatientNotice() const {
    return HeaderPiece(Header, 8);
}
QString TFlowsheetEntry::TimingCode() const {
    return HeaderPiece(Header, 13);
}

QString TFlowsheetEntry::Goal() const {
    return HeaderPiece(Header, 14);
}

TFlowsheetGridRow TFlowsheetEntry::GridRow() const {
    return {DisplayServerDate(DateText()), Inr(), PatientNotice(), WeeklyDose(),
            HasComplications() ? QStringLiteral(" *") : QString()};
}

const TFlowsheetEntry* TFlowsheetRecord::Latest() const {
    return LatestEntryIndex >= 0 && LatestEntryIndex < Entries.size() ? &Entries.at(LatestEntryIndex)
                                                                      : nullptr;
}

QStringList TFlowsheetRecord::Headers() const {
    QStringList headers;
    headers.reserve(Entries.size());
    for (const TFlowsheetEntry& entry : Entries)
        headers.append(entry.Header);
    return headers;
}

TLineCounts ReadLineCounts(const QString& header) {
    const QString first = HeaderPiece(header, 1);
    TLineCounts counts;
    if (!first.contains(kBar))
        return counts;
    const QString countText = PieceOf(first, kBar, 1).trimmed();
    if (countText.isEmpty())
        return counts;
    counts.HasCounts = true;
    bool ok = false;
    const int comments = PieceOf(countText, QLatin1Char(','), 1).trimmed().toInt(&ok);
    counts.Comments = ok && comments > 0 ? comments : 0;
    const int complications = PieceOf(countText, QLatin1Char(','), 2).trimmed().toInt(&ok);
    counts.Complications = ok && complications > 0 ? complications : 0;
    return counts;
}

bool WithinSixMonths(const QString& dateText, const QDateTime& now) {
    const QDate date = ParseDisplayDate(dateText);
    if (!date.isValid())
        return false;
    const double days = date.daysTo(now.date()) + now.time().msecsSinceStartOfDay() / 86400000.0;
    return std::trunc(days / kDaysPerMonth) < 6;
}

bool QualifiesAsRecentOutsideInr(const TFlowsheetEntry& entry, const QDateTime& now) {
    return !entry.Inr().isEmpty() && !IsClinicLabLocation(entry.LocationName()) &&
           WithinSixMonths(entry.DateText(), now);
}

QStringList ShownComplications(const QStringList& lines) {
    static const QString kDateLine = QStringLiteral("Complication date: ");
    QStringList shown = lines;
    for (QString& line : shown)
        if (line.startsWith(kDateLine))
            line = kDateLine + DisplayServerDate(line.mid(kDateLine.size()));
    return shown;
}

TFlowsheetRecord ParseFlowsheetReply(const QStringList& reply, const QDateTime& now) {
    TFlowsheetRecord record;
    record.ReplyLineCount = static_cast<int>(reply.size());
    qlonglong latestId = 0;
    qsizetype line = 0;
    while (line < reply.size()) {
        TFlowsheetEntry entry;
        entry.Header = reply.at(line);
        const int index = static_cast<int>(record.Entries.size());

        bool ok = false;
        qlonglong id = entry.EntryId().trimmed().toLongLong(&ok);
        if (!ok)
            id = -1;
        if (id > latestId) {
            latestId = id;
            record.LatestEntryId = entry.EntryId();
            record.LatestEntryIndex = index;
        }
        if (QualifiesAsRecentOutsideInr(entry, now))
            record.RecentInrList += kCaret + entry.Inr() + kCaret + entry.DateText();

        const TLineCounts counts = ReadLineCounts(entry.Header);
        // A count that runs past the reply takes only the lines that are there.
        const qsizetype comments = std::min<qsizetype>(counts.Comments, reply.size() - line - 1);
        const qsizetype complications =
            std::min<qsizetype>(counts.Complications, reply.size() - line - 1 - comments);
        if (counts.HasCounts) {
            entry.Comments =
                comments > 0 ? reply.mid(line + 1, comments) : QStringList{QStringLiteral("none")};
            if (complications > 0)
                entry.Complications = reply.mid(line + 1 + comments, complications);
        }
        entry.EnteredBy = HeaderPiece(entry.Header, 10);
        record.Entries.append(entry);
        line += 1 + comments + complications;
    }
    // No entry has an id above 0: the newest (last) entry stands in, so a restore has an
    // entry to read.
    if (record.LatestEntryIndex < 0 && !record.Entries.isEmpty())
        record.LatestEntryIndex = static_cast<int>(record.Entries.size()) - 1;
    return record;
}
