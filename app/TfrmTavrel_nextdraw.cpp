// The next INR draw on the Exit page: "+ 14 / + 28 days", the weekend question that may move
// a draw to Monday, and the patient's no-draw days.
#include "app/TfrmTavrel.h"

#include "app/logic/visit/DrawDate.h"
#include "app/pages/ExitPage.h"
#include "app/pages/HeaderPanel.h"
#include "app/pages/PageKit.h"
#include "app/pages/PreferencesPage.h"
#include "base/Clock.h"
#include "base/MessageBox.h"

#include <QApplication>
#include <QTimer>

using namespace app;

// Connects the next-draw field and the no-draw panel to the run. A date set by a plus-days button
// and one left in the field both pass through CheckDrawDate, which may replace the date and says
// whether it is allowed. FCheckingDrawDate keeps that check from starting again while it runs.
void TfrmTavrel::WireNextDraw() {
    connect(FExit, &TExitPage::PlusDaysClicked, this, &TfrmTavrel::PlusDays);
    connect(FExit, &TExitPage::NextDrawLeft, this, [this] {
        // The check opens message boxes, which can take the focus from the date field and raise
        // this signal again in the middle of it.
        if (FCheckingDrawDate || FClosed)
            return;
        if (!CheckDrawDate()) {
            // A refused date gives way to the scheduled one, or to today when none is valid.
            FExit->ShowNextDraw(FRun.ScheduledDrawDate.isValid() ? FRun.ScheduledDrawDate.date() : Today());
            // The zero timer waits until the current focus change is over; focusing at once could
            // be undone by it.
            QTimer::singleShot(0, this, [this] { FExit->FocusNextDraw(); });
        }
    });
    connect(FUp, &TPreferencesPage::NoDrawDaysApplied, this, [this](const QString& digits) {
        FRun.NoDrawDays = digits;
        ShowMessageBox(QStringLiteral("Changes will be made upon completion of the visit."),
                       QStringLiteral("Changes Applied on Completion"), kMbInformation);
        FExit->ShowNoDrawDays(visit::NoDrawPanelText(digits));
    });
    connect(FUp, &TPreferencesPage::NoDrawDaysCancelled, this, [this] {
        FRun.NoDrawDays.clear();
        FExit->HideNoDrawDays();
    });
}

void TfrmTavrel::PlusDays(int days) {
    FExit->ShowNextDraw(visit::PlusDaysDrawDate(ShortDateValue(FHeader->LastInrDate()), Today(), days));
    CheckDrawDate();
    FExit->FocusNextDraw();
}

bool TfrmTavrel::CheckDrawDate() {
    FCheckingDrawDate = true;
    const bool shown = FExit->NoDrawDaysShown();
    // With the panel shown, its current ticks replace the stored days; otherwise the stored value
    // is passed on as it is.
    if (shown)
        FRun.NoDrawDays = FUp->TickedNoDrawDays();
    const visit::TDrawDateCheck check = visit::CheckDrawDate(
        FExit->NextDrawDate(), shown, FRun.NoDrawDays, [](const visit::TWeekendQuestion& q) {
            // Any answer but Yes, including a closed box, counts as No.
            return ShowMessageBox(q.Text, q.Caption, kMbQuestionYesNo) == mbYes;
        });
    FExit->ShowNextDraw(check.Date);
    if (check.NoDrawWarning)
        ShowMessageBox(visit::kNoDrawDayText, visit::kNoDrawDayCaption, kMbWarning);
    FCheckingDrawDate = false;
    return check.Allowed;
}
