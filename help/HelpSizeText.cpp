/*
 * Turns byte counts into short texts, picking the unit by size; in the progress text each of the
 * two sizes gets its own unit.
 */
#include "help/HelpSizeText.h"

#include <QLocale>

namespace {

constexpr qint64 kKilobyte = 1024;
constexpr qint64 kMegabyte = 1048576;
constexpr qint64 kGigabyte = 1073741824;

// "#.##": two decimals at most, trailing zeros and a bare point dropped; nothing but zeros is "0".
QString TwoDecimals(double value) {
    // The C locale guarantees the '.' that the trimming looks for. That point also shields
    // whole-number zeros: 100 goes from "100.00" to "100." to "100".
    QString text = QLocale::c().toString(value, 'f', 2);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text.isEmpty() ? QStringLiteral("0") : text;
}

} // namespace

QString HelpSizeText(qint64 bytes) {
    if (bytes <= kKilobyte)
        return TwoDecimals(double(bytes)) + QStringLiteral(" bytes");
    // A bound belongs to the smaller unit: 1048576 is "1024 KB".
    if (bytes <= kMegabyte)
        return TwoDecimals(double(bytes) / double(kKilobyte)) + QStringLiteral(" KB");
    if (bytes <= kGigabyte)
        return TwoDecimals(double(bytes) / double(kMegabyte)) + QStringLiteral(" MB");
    return TwoDecimals(double(bytes) / double(kGigabyte)) + QStringLiteral(" GB");
}

QString HelpProgressText(qint64 copied, qint64 total) {
    return HelpSizeText(copied) + QStringLiteral(" out of ") + HelpSizeText(total);
}
