/*
 * Turns each version text into four numbers and compares them from the left, so "1.10" ranks later
 * than "1.9".
 */
#include "VersionCompare.h"

#include "base/Pieces.h"

#include <array>

namespace {

std::array<long long, 4> VersionNumbers(const QString& version) {
    // One dot anywhere makes commas ordinary text: "1,2.3" reads as 0, 3, 0, 0.
    const QChar separator = version.contains(u'.') ? QChar(u'.') : QChar(u',');
    std::array<long long, 4> numbers{};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const long long n = PieceOf(version, separator, i + 1).trimmed().toLongLong(&ok);
        numbers[i] = ok ? n : 0;
    }
    return numbers;
}

} // namespace

bool VersionNotLater(const QString& a, const QString& b) {
    return VersionNumbers(a) <= VersionNumbers(b);
}
