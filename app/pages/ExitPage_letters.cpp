// The Exit page's letter groups: "Completed Visit Letter" and "Missed Appointment Letter" take
// the place of the letter buttons' panel while one of them is open.
#include "app/pages/CompletedVisitLetterGroup.h"
#include "app/pages/ExitPage.h"
#include "app/pages/MissedAppointmentLetterGroup.h"
#include "app/pages/PageKit.h"
#include "base/DateTexts.h"

#include <QFrame>
#include <QLayout>
#include <QPushButton>

// The panel and both buttons are found by object name, so they must already exist under the page
// when this runs. The lambdas keep plain pointers to them, which hold as long as the page does
// because they are its descendants.
void TExitPage::BuildLetterGroups(QLayout* column) {
    auto* completed = new TCompletedVisitLetterGroup(this);
    auto* missed = new TMissedAppointmentLetterGroup(this);
    column->addWidget(completed);
    column->addWidget(missed);
    auto* panel = findChild<QFrame*>(QStringLiteral("pnlLettNote"));
    auto* btnCV = findChild<QPushButton*>(QStringLiteral("btnCV"));
    auto* btnMA = findChild<QPushButton*>(QStringLiteral("btnMA"));
    connect(btnCV, &QPushButton::clicked, this, &TExitPage::CompletedVisitClicked);
    connect(btnMA, &QPushButton::clicked, this, &TExitPage::MissedAppointmentClicked);
    // The panel is shown before the focus is set, so the button is visible when it receives it.
    connect(completed, &TCompletedVisitLetterGroup::Closed, this, [panel, btnCV] {
        panel->show();
        btnCV->setFocus();
    });
    connect(missed, &TMissedAppointmentLetterGroup::Closed, this, [panel, btnMA] {
        panel->show();
        btnMA->setFocus();
    });
}

TCompletedVisitLetterGroup* TExitPage::CompletedVisitLetter() const {
    return findChild<TCompletedVisitLetterGroup*>(QStringLiteral("gbxCA"));
}

TMissedAppointmentLetterGroup* TExitPage::MissedAppointmentLetter() const {
    return findChild<TMissedAppointmentLetterGroup*>(QStringLiteral("gbxMA"));
}

// The other letter is hidden first, so the two groups are not in view together. Hiding the button
// panel comes last, so it ends up hidden whatever the earlier steps did to it.
void TExitPage::OpenCompletedVisitLetter() {
    MissedAppointmentLetter()->hide();
    CompletedVisitLetter()->Open();
    findChild<QFrame*>(QStringLiteral("pnlLettNote"))->hide();
}

void TExitPage::OpenMissedAppointmentLetter(const QDate& missed) {
    CompletedVisitLetter()->hide();
    // The next draw goes in as display text read at this moment; this call passes on no later
    // change of the date.
    MissedAppointmentLetter()->Open(missed, DisplayDateText(NextDrawDate()));
    findChild<QFrame*>(QStringLiteral("pnlLettNote"))->hide();
}

TExitLetterValues TExitPage::LetterValues() const {
    TExitLetterValues values;
    values.NextDraw = NextDrawDate();
    // Without a shown time picker DrawTime keeps its default, so a time still held by the hidden
    // picker does not get into the letter.
    if (DrawTimeShown())
        values.DrawTime = DrawTime();
    return values;
}
