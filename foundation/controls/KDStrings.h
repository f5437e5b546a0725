#pragma once

// The item store behind the coded list: server lines ("records") kept whole next to the
// text each one shows. Both lists always have the same length and the same order.

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>

// Raised when a coded control is given settings it cannot take.
class EKDControlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// At most this many piece numbers or tab stops are kept.
inline constexpr int KDMaxPieceSettings = 40;

// "2,3" -> {2, 3}; non-numbers and numbers below 1 are skipped; at most 40 are kept.
QList<int> ParsePieceNumbers(const QString& text);

// "5,45" -> {5, 45}; at most 40. Throws EKDControlError("Tab positions must be in
// ascending order") unless the stops ascend strictly by absolute value.
QList<int> ParseTabPositions(const QString& text);

// The text a record shows: the whole record when no pieces are chosen; otherwise each
// chosen piece followed by a separator (a tab when tab stops are set, else a blank),
// with trailing blanks and tabs removed.
QString KDDisplayText(const QString& record, QChar delimiter, const QList<int>& pieces, bool useTabs);

class TKDStrings {
public:
    int Count() const { return static_cast<int>(FRecords.size()); }
    const QString& Record(int index) const { return FRecords.at(index); }
    const QString& Display(int index) const { return FDisplays.at(index); }
    const QStringList& Records() const { return FRecords; }
    const QStringList& Displays() const { return FDisplays; }

    // Places the record (and its display text) at index, or at its sorted position
    // (by display text, letter case ignored, after equal ones) when sorted; returns the index used.
    int Insert(int index, const QString& record, const QString& display, bool sorted);
    int Add(const QString& record, const QString& display, bool sorted) {
        return Insert(Count(), record, display, sorted);
    }
    void Delete(int index);
    void Clear();
    // First display text equal to text, letter case ignored; -1 when none.
    int IndexOf(const QString& text) const;
    // First display text that begins with prefix, letter case ignored; -1 when none.
    int IndexOfPrefix(const QString& prefix) const;
    // First record whose piece 1 equals code exactly; -1 when none.
    int IndexOfCode(const QString& code, QChar delimiter) const;

private:
    QStringList FRecords;
    QStringList FDisplays;
};
