#pragma once
// What the Exit page holds for the visit's save: the encounter data, the next draw and the
// lab orders.
#include "app/logic/completion/VisitKind.h"

#include <QDate>
#include <QString>

struct TExitSaveValues {
    completion::TVisitKindChoice VisitKind;
    QString DiagnosisCode;
    QDate NextDrawDate;
    bool NextDayCallback = false;
    bool InrOrder = false;
    bool CbcOrder = false;
};
