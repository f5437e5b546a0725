#include "app/pages/DemographicsPage.h"

#include "app/flowsheet/GoalStatistics.h"
#include "app/flowsheet/InrChart.h"
#include "app/pages/PageKit.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QVBoxLayout>

using namespace app;

TDemographicsPage::TDemographicsPage(TInrChart* chart, TPercentInGoalBox* percentInGoal,
                                     TShowRateBox* showRate, QWidget* parent)
    : QWidget(parent), chtINR(chart), gbxPercentGoal(percentInGoal), gbxShowRate(showRate) {
    setObjectName(QStringLiteral("tsDem"));

    gbxContact =
        MakeGroup(this, QStringLiteral("gbxContact"), QStringLiteral("Official Contact Information"));
    lblStreet1 = MakeLabel(gbxContact, QStringLiteral("lblStreet1"));
    lblStreet2 = MakeLabel(gbxContact, QStringLiteral("lblStreet2"));
    lblStreet3 = MakeLabel(gbxContact, QStringLiteral("lblStreet3"));
    lblCity = MakeLabel(gbxContact, QStringLiteral("lblCity"));
    lblHomePhone = MakeLabel(gbxContact, QStringLiteral("lblHomePhone"), QStringLiteral("Home Phone:"));
    lblWorkPhone = MakeLabel(gbxContact, QStringLiteral("lblWorkPhone"), QStringLiteral("Work Phone:"));
    auto* contact = new QVBoxLayout(gbxContact);
    for (QLabel* label : {lblStreet1, lblStreet2, lblStreet3, lblCity})
        contact->addWidget(label);
    contact->addSpacing(6);
    contact->addWidget(lblHomePhone);
    contact->addWidget(lblWorkPhone);
    contact->addStretch();

    gbxHCT = MakeGroup(this, QStringLiteral("gbxHCT"), QStringLiteral("Last HCT"));
    lblHCT = MakeLabel(gbxHCT, QStringLiteral("lblHCT"));
    lblHCTDate = MakeLabel(gbxHCT, QStringLiteral("lblHCTDate"));
    auto* hct = new QHBoxLayout(gbxHCT);
    hct->addWidget(lblHCT);
    hct->addWidget(lblHCTDate);
    hct->addStretch();

    btnReminder = MakeButton(this, QStringLiteral("btnReminder"), QStringLiteral("Set &Reminder"));

    // The reminder panel is yellow, as the clinic expects of something to act on.
    pnlReminder = Named(new QFrame(this), QStringLiteral("pnlReminder"));
    pnlReminder->setFrameShape(QFrame::StyledPanel);
    pnlReminder->setStyleSheet(QStringLiteral("#pnlReminder { background: #ffff99; }"));
    dtpReminder = MakeDatePicker(pnlReminder, QStringLiteral("dtpReminder"), QStringLiteral("Reminder Date"));
    memReminder = MakeMemo(pnlReminder, QStringLiteral("memReminder"), QStringLiteral("Reminder Text"));
    btnClearReminder =
        MakeButton(pnlReminder, QStringLiteral("btnClearReminder"), QStringLiteral("C&lear Reminder"));
    btnReminderOK = MakeButton(pnlReminder, QStringLiteral("btnReminderOK"), QStringLiteral("&OK"));
    btnReminderCancel =
        MakeButton(pnlReminder, QStringLiteral("btnReminderCancel"), QStringLiteral("&Cancel"));
    auto* reminder = new QGridLayout(pnlReminder);
    reminder->addWidget(
        MakeLabel(pnlReminder, QStringLiteral("lblReminderDate"), QStringLiteral("Reminder Date:")), 0, 0);
    reminder->addWidget(dtpReminder, 0, 1);
    reminder->addWidget(
        MakeLabel(pnlReminder, QStringLiteral("lblReminderText"), QStringLiteral("Reminder Text:")), 1, 0, 1,
        2);
    reminder->addWidget(memReminder, 2, 0, 1, 2);
    auto* reminderButtons = new QHBoxLayout;
    reminderButtons->addWidget(btnClearReminder);
    reminderButtons->addStretch();
    reminderButtons->addWidget(btnReminderOK);
    reminderButtons->addWidget(btnReminderCancel);
    reminder->addLayout(reminderButtons, 3, 0, 1, 2);
    pnlReminder->hide();

    chtINR->setParent(this);
    chtINR->setMinimumSize(420, 260);
    gbxPercentGoal->setParent(this);
    gbxShowRate->setParent(this);

    pnlNewPt = Named(new QFrame(this), QStringLiteral("pnlNewPt"));
    pnlNewPt->setFrameShape(QFrame::StyledPanel);
    memNewPt =
        MakeMemo(pnlNewPt, QStringLiteral("memNewPt"), QStringLiteral("New Patient Entry Instructions"));
    memNewPt->setReadOnly(true);
    memNewPt->installEventFilter(this);
    btnNewPtClose = MakeButton(pnlNewPt, QStringLiteral("btnNewPtClose"), QStringLiteral("X"),
                               QStringLiteral("Close New Patient Entry Instructions"));
    btnNewPtClose->setAccessibleName(QStringLiteral("Close New Patient Entry Instructions"));
    btnNewPtClose->setFixedWidth(28);
    auto* newPt = new QGridLayout(pnlNewPt);
    newPt->addWidget(
        MakeLabel(pnlNewPt, QStringLiteral("lblNewPt"), QStringLiteral("New Patient Entry Instructions")), 0,
        0);
    newPt->addWidget(btnNewPtClose, 0, 1, Qt::AlignRight);
    newPt->addWidget(memNewPt, 1, 0, 1, 2);
    pnlNewPt->hide();

    auto* left = new QVBoxLayout;
    left->addWidget(gbxContact);
    left->addWidget(gbxHCT);
    left->addWidget(btnReminder, 0, Qt::AlignLeft);
    left->addWidget(pnlReminder);
    left->addStretch();

    auto* statistics = new QHBoxLayout;
    statistics->addWidget(gbxPercentGoal);
    statistics->addWidget(gbxShowRate);
    auto* right = new QVBoxLayout;
    right->addWidget(chtINR, 1);
    right->addLayout(statistics);
    right->addWidget(pnlNewPt, 1);

    auto* page = new QHBoxLayout(this);
    page->addLayout(left, 2);
    page->addLayout(right, 5);
}

// Entering the new-patient instructions puts the caret at their start.
bool TDemographicsPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == memNewPt && event->type() == QEvent::FocusIn) {
        QTextCursor start = memNewPt->textCursor();
        start.movePosition(QTextCursor::Start);
        memNewPt->setTextCursor(start);
    }
    return QWidget::eventFilter(watched, event);
}

void TDemographicsPage::mousePressEvent(QMouseEvent* event) {
    emit Pressed();
    QWidget::mousePressEvent(event);
}
