#include "base/ServerDate.h"

namespace {

bool IsDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

} // namespace

bool IsServerDateText(const QString& text) {
    if (text.size() < 7)
        return false;
    for (int i = 0; i < 7; ++i)
        if (!IsDigit(text[i]))
            return false;
    if (text.size() >= 8 && text[7] != u'.')
        return false;
    if (text.size() >= 9 && !IsDigit(text[8]))
        return false;
    return true;
}

double ServerDateValue(const QString& text) {
    if (text.isEmpty() || !IsServerDateText(text))
        return -1;
    // Only digits and one point may follow; this keeps "3240101.12e5" or "3240101.1x" out.
    for (qsizetype i = 8; i < text.size(); ++i)
        if (!IsDigit(text[i]))
            return -1;
    bool ok = false;
    const double value = text.toDouble(&ok); // QString::toDouble always reads "." as the point
    return ok ? value : -1;
}
