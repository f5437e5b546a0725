/*
 * Holds each record beside the text shown for it, and parses the settings that decide that text.
 * Parsed piece numbers go into KDDisplayText, and the caller hands its result to Insert along with
 * the record. The store never computes display text itself, so after a change of pieces or
 * delimiter the old texts stay until the records are inserted again.
 */
#include "foundation/controls/KDStrings.h"

#include "base/Pieces.h"

#include <cstdlib>

namespace {

// The cap counts kept numbers, so skipped parts do not use it up. "2, x,0,3" gives {2, 3} when
// values below 1 are skipped, else {2, 0, 3}.
QList<int> ParseNumberList(const QString& text, bool skipBelowOne) {
    QList<int> numbers;
    for (const QString& part : text.split(QLatin1Char(','))) {
        if (numbers.size() >= KDMaxPieceSettings)
            break;
        bool ok = false;
        const int value = part.trimmed().toInt(&ok);
        if (!ok || (skipBelowOne && value < 1))
            continue;
        numbers.append(value);
    }
    return numbers;
}

bool IsTrailingSeparator(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

} // namespace

QList<int> ParsePieceNumbers(const QString& text) {
    return ParseNumberList(text, true);
}

QList<int> ParseTabPositions(const QString& text) {
    const QList<int> stops = ParseNumberList(text, false);
    for (int i = 1; i < stops.size(); ++i) {
        // Signs are ignored here but kept in the result: "5,-45" passes, "5,5" throws.
        if (std::abs(stops.at(i)) <= std::abs(stops.at(i - 1)))
            throw EKDControlError("Tab positions must be in ascending order");
    }
    return stops;
}

QString KDDisplayText(const QString& record, QChar delimiter, const QList<int>& pieces, bool useTabs) {
    if (pieces.isEmpty())
        return record;
    const QChar separator = useTabs ? QLatin1Char('\t') : QLatin1Char(' ');
    QString display;
    for (const int number : pieces) {
        display += PieceOf(record, delimiter, number);
        display += separator;
    }
    // Also drops the separators of empty pieces at the end, while those of empty pieces further
    // left stay and hold the columns.
    qsizetype end = display.size();
    while (end > 0 && IsTrailingSeparator(display.at(end - 1)))
        --end;
    display.truncate(end);
    return display;
}

int TKDStrings::Insert(int index, const QString& record, const QString& display, bool sorted) {
    if (sorted) {
        // After the last display text that does not sort after this one, so equal
        // texts keep the order they were added in.
        int low = 0;
        // The search relies on the display texts being in order already. Adding "BOB" to "Ann",
        // "bob", "Cy" moves low to 2, then high to 2, so it lands before "Cy".
        int high = Count();
        while (low < high) {
            const int middle = (low + high) / 2;
            if (QString::compare(FDisplays.at(middle), display, Qt::CaseInsensitive) <= 0)
                low = middle + 1;
            else
                high = middle;
        }
        index = low;
    }
    // An index out of range appends, so callers must use the returned index.
    if (index < 0 || index > Count())
        index = Count();
    FDisplays.insert(index, display);
    FRecords.insert(index, record);
    return index;
}

void TKDStrings::Delete(int index) {
    if (index < 0 || index >= Count())
        return;
    FDisplays.removeAt(index);
    FRecords.removeAt(index);
}

void TKDStrings::Clear() {
    FDisplays.clear();
    FRecords.clear();
}

int TKDStrings::IndexOf(const QString& text) const {
    for (int i = 0; i < Count(); ++i) {
        if (QString::compare(FDisplays.at(i), text, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int TKDStrings::IndexOfPrefix(const QString& prefix) const {
    for (int i = 0; i < Count(); ++i) {
        if (FDisplays.at(i).startsWith(prefix, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

// Searches the records, so a code is found even when piece 1 is not among the shown pieces.
int TKDStrings::IndexOfCode(const QString& code, QChar delimiter) const {
    for (int i = 0; i < Count(); ++i) {
        if (PieceOf(FRecords.at(i), delimiter, 1) == code)
            return i;
    }
    return -1;
}
