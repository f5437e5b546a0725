// The time in therapeutic range and the poor-control flag: computed in the window from the
// flowsheet already loaded, under the record's goal. They inform; nothing here changes a dose or
// a date.
#include "app/TfrmTavrel.h"

#include "app/StartupHooks.h"
#include "app/flowsheet/FlowsheetPage.h"
#include "app/flowsheet/TimeInRange.h"
#include "app/pages/HeaderPanel.h"
#include "base/Clock.h"

void TfrmTavrel::ShowControlQuality() {
    const quality::TControlAssessment assessment = FFlow->ShowControlQuality(FHeader->Goal(), Today());
    const QString flag = PoorControlText(assessment);
    FHeader->ShowPoorControl(flag);
    if (!flag.isEmpty() && StartupHooks().ScreenReaderActive())
        StartupHooks().Speak(flag);
}
