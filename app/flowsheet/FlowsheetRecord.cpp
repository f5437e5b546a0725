/*
 * Turns the flowsheet reply, a flat list of lines, into entries. An entry is a delimited header
 * line followed by as many comment and complication lines as the counts in its first piece
 * announce. ParseFlowsheetReply walks the list by those counts and on the way finds the entry with
 * the highest id and collects the recent outside INR results. An entry keeps its header whole, and
 * the accessors cut their piece from it at each call.
 */
#include "app/flowsheet/FlowsheetRecord.h"

#include "app/flowsheet/RecordDelimiters.h"
#include "base/DateTexts.h"
#include "base/Pieces.h"

#include <QLocale>

#include <cmath>

namespace {

using app::flowsheet::kBar;
using app::flowsheet::kCaret;
// 365.25 / 12, so six months are 182.625 days.
constexpr double kDaysPerMonth = 30.4375;

// Pieces are numbered from 1 here, but the arrays filled by SplitHeader start at 0: the INR is
// piece 3 and pieces[2].
QString HeaderPiece(const QString& header, int number) {
    return PieceOf(header, kCaret, number);
}

// Splits only as far as the caller's array is long. The pieces are views into the header text,
// which must outlive them.
template <qsizetype N> void SplitHeader(const QString& header, QStringView (&pieces)[N]) {
    FirstPieces(header, kCaret, pieces);
}

// Piece 2 of the first piece ("N,C|date").
QStringView DateOfFirstPiece(QStringView first) {
    const qsizetype bar = first.indexOf(kBar);
    if (bar < 0)
        return {};
    QStringView date = first.mid(bar + 1);
    if (const qsizetype next = date.indexOf(kBar); next >= 0)
        date.truncate(next);
    return date;
}

// "2,1|date" gives 2 comments and 1 complication, "2|date" gives 2 and 0. Without a bar, or with
// nothing before it, HasCounts stays false, which the parser treats differently from counts of 0.
TLineCounts LineCountsOf(QStringView first) {
    TLineCounts counts;
    const qsizetype bar = first.indexOf(kBar);
    if (bar < 0)
        return counts;
    const QStringView countText = first.left(bar).trimmed();
    if (countText.isEmpty())
        return counts;
    counts.HasCounts = true;
    const qsizetype comma = countText.indexOf(QLatin1Char(','));
    const QStringView commentText = comma < 0 ? countText : countText.left(comma);
    QStringView complicationText = comma < 0 ? QStringView() : countText.mid(comma + 1);
    if (const qsizetype next = complicationText.indexOf(QLatin1Char(',')); next >= 0)
        complicationText.truncate(next);
    bool ok = false;
    const int comments = commentText.trimmed().toInt(&ok);
    // Text that is no number, or a negative one, counts as 0, so the parser cannot step backwards.
    counts.Comments = ok && comments > 0 ? comments : 0;
    const int complications = complicationText.trimmed().toInt(&ok);
    counts.Complications = ok && complications > 0 ? complications : 0;
    return counts;
}

} // namespace

bool IsClinicLabLocation(const QString& locationName) {
    // An exact match, upper case included; any other text, even an empty one, counts as an outside
    // laboratory.
    return locationName == QStringLiteral("KWMC") || locationName == QStringLiteral("PKWMC");
}

QDate ParseDisplayDate(const QString& text) {
    // The server writes month/day/year (a time may follow after "@" or a blank); an ISO date and
    // the workstation's own short form are tried after it.
    const QDate date = ReadServerDate(text);
    if (date.isValid())
        return date;
    // Cuts off a time after a blank or "@": "2024-03-05@1030" becomes "2024-03-05".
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
    // Eight pieces are enough, since the notice is the last one shown. The cells go out in the
    // order of the grid's columns.
    QStringView pieces[8];
    SplitHeader(Header, pieces);
    return {DisplayServerDate(DateOfFirstPiece(pieces[0]).toString()), pieces[2].toString(),
            pieces[7].toString(), pieces[5].toString(),
            HasComplications() ? QStringLiteral(" *") : QString()};
}

TFlowsheetEntry::TReading TFlowsheetEntry::Reading() const {
    // Date, INR and goal in one split, instead of three accessor calls that each go through the
    // header again.
    QStringView pieces[14];
    SplitHeader(Header, pieces);
    return {DateOfFirstPiece(pieces[0]).toString(), pieces[2].toString(), pieces[13].toString()};
}

const TFlowsheetEntry* TFlowsheetRecord::Latest() const {
    // Points into Entries, so it holds only until that list changes; null when the record has no
    // entries.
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
    QStringView pieces[1];
    SplitHeader(header, pieces);
    return LineCountsOf(pieces[0]);
}

bool WithinSixMonths(const QString& dateText, const QDateTime& now) {
    const QDate date = ParseDisplayDate(dateText);
    if (!date.isValid())
        return false;
    // The time of day counts as a fraction of a day. A date 182 days back still passes at noon
    // (182.5 / 30.4375 is just under 6) and fails from 15:00 on, when the quotient reaches 6. A
    // date in the future gives a negative number and passes.
    const double days = date.daysTo(now.date()) + now.time().msecsSinceStartOfDay() / 86400000.0;
    return std::trunc(days / kDaysPerMonth) < 6;
}

// ParseFlowsheetReply makes the same test on split pieces; a change to the rule has to be made in
// both places.
bool QualifiesAsRecentOutsideInr(const TFlowsheetEntry& entry, const QDateTime& now) {
    return !entry.Inr().isEmpty() && !IsClinicLabLocation(entry.LocationName()) &&
           WithinSixMonths(entry.DateText(), now);
}

QStringList ShownComplications(const QStringList& lines) {
    static const QString kDateLine = QStringLiteral("Complication date: ");
    // Works on a copy, so the record keeps the server's text. Only lines starting with exactly
    // this label have their date rewritten.
    QStringList shown = lines;
    for (QString& line : shown)
        if (line.startsWith(kDateLine))
            line = kDateLine + DisplayServerDate(line.mid(kDateLine.size()));
    return shown;
}

TFlowsheetRecord ParseFlowsheetReply(const QStringList& reply, const QDateTime& now) {
    TFlowsheetRecord record;
    record.ReplyLineCount = static_cast<int>(reply.size());
    // Starting at 0 means that only ids above 0 can become the latest; an unreadable id is taken
    // as -1 and loses.
    qlonglong latestId = 0;
    qsizetype line = 0;
    while (line < reply.size()) {
        TFlowsheetEntry entry;
        entry.Header = reply.at(line);
        const int index = static_cast<int>(record.Entries.size());
        QStringView pieces[10];
        SplitHeader(entry.Header, pieces);

        bool ok = false;
        qlonglong id = pieces[1].trimmed().toLongLong(&ok);
        if (!ok)
            id = -1;
        // Strictly greater, so of two entries with the same id the first one stays.
        if (id > latestId) {
            latestId = id;
            record.LatestEntryId = pieces[1].toString();
            record.LatestEntryIndex = index;
        }
        // The test of QualifiesAsRecentOutsideInr, on the pieces already split.
        const QStringView inr = pieces[2];
        QStringView location = pieces[3];
        if (const qsizetype bar = location.indexOf(kBar); bar >= 0)
            location.truncate(bar);
        if (!inr.isEmpty() && !IsClinicLabLocation(location.toString())) {
            const QString date = DateOfFirstPiece(pieces[0]).toString();
            // Each result is added as delimiter, INR, delimiter, date, so a list that is not empty
            // starts with a delimiter.
            if (WithinSixMonths(date, now))
                record.RecentInrList += kCaret + inr.toString() + kCaret + date;
        }

        const TLineCounts counts = LineCountsOf(pieces[0]);
        // A count that runs past the reply takes only the lines that are there.
        const qsizetype comments = std::min<qsizetype>(counts.Comments, reply.size() - line - 1);
        // Comments are served first: with counts "2,4" and three lines left after the header, 2 go
        // to the comments and 1 to the complications.
        const qsizetype complications =
            std::min<qsizetype>(counts.Complications, reply.size() - line - 1 - comments);
        // Without counts the comment list stays unset; a count of 0 gives the single line "none".
        if (counts.HasCounts) {
            entry.Comments =
                comments > 0 ? reply.mid(line + 1, comments) : QStringList{QStringLiteral("none")};
            if (complications > 0)
                entry.Complications = reply.mid(line + 1 + comments, complications);
        }
        entry.EnteredBy = pieces[9].toString();
        record.Entries.append(entry);
        // Moves on by the lines really taken, and by at least the header, so the loop ends. A line
        // that the counts leave out is read as the next header.
        line += 1 + comments + complications;
    }
    // No entry has an id above 0: the newest (last) entry stands in, so a restore has an
    // entry to read.
    if (record.LatestEntryIndex < 0 && !record.Entries.isEmpty())
        record.LatestEntryIndex = static_cast<int>(record.Entries.size()) - 1;
    return record;
}
