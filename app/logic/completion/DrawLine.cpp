/*
 * Builds a line whose four pieces keep their places even when empty.
 */
#include "app/logic/completion/DrawLine.h"

#include <QStringList>

namespace completion {

QString NormalisedNoDrawDays(const QString& noDrawDays) {
    // This compares text, not numbers: "10" is kept, "05" is cleared.
    return noDrawDays < QLatin1String("1") ? QString() : noDrawDays;
}

QString DrawLine(const TDrawLineValues& v) {
    // Without an HCT entry the last piece is empty rather than "||".
    const QString hct =
        v.Hct ? QStringList{v.Hct->Hct, v.Hct->DrawDate, v.Hct->Location}.join(QLatin1Char('|')) : QString();
    return QStringList{NormalisedNoDrawDays(v.NoDrawDays), v.ClinicId.section(QLatin1Char(';'), 0, 0),
                       QString(), hct}
        .join(QLatin1Char('^'));
}

} // namespace completion
