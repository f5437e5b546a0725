/*
 * Builds the missed appointment letter form and hands its contents to whoever prints it. Open sets
 * the dates and shows the group, and the event filter watches the memo so that leaving it with
 * text can unlock the note check box through MemoLeft. The print button just raises
 * PrintRequested; the values are read through Values, and the group stays up until ClosePrinted is
 * called. Both ways of closing hide the group before emitting Closed, so a receiver finds it
 * already hidden.
 */
#include "app/pages/MissedAppointmentLetterGroup.h"

#include "app/pages/LetterTextLimit.h"
#include "app/pages/PageKit.h"
#include "base/MessageBox.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

using namespace app;

TMissedAppointmentLetterGroup::TMissedAppointmentLetterGroup(QWidget* parent)
    : QGroupBox(QStringLiteral("Missed Appointment Letter"), parent) {
    setObjectName(QStringLiteral("gbxMA"));
    dtpMA = MakeDatePicker(this, QStringLiteral("dtpMA"), QStringLiteral("Missed Appointment Date:"));
    auto* missedCaption =
        MakeLabel(this, QStringLiteral("lblMADate"), QStringLiteral("Missed Appointment Date:"));
    missedCaption->setBuddy(dtpMA);
    lblNewAppt = MakeLabel(this, QStringLiteral("lblNewAppt"));
    memMA = MakeMemo(this, QStringLiteral("memMA"), QStringLiteral("Enter/Edit Instructions:"));
    LimitLetterText(memMA, kMaxTextChars, kMaxTextLines);
    memMA->installEventFilter(this);
    auto* memoCaption =
        MakeLabel(this, QStringLiteral("lblMAInst"), QStringLiteral("Enter/Edit Instructions:"));
    memoCaption->setBuddy(memMA);
    ckbMAInclInst =
        MakeCheck(this, QStringLiteral("ckbMAInclInst"), QStringLiteral("Include Instructions in Note?"));
    // Locked at first: MemoLeft is the one place here that unlocks it, once there are instructions
    // to include.
    ckbMAInclInst->setEnabled(false);
    btnMAPreview = MakeButton(this, QStringLiteral("btnMAPreview"), QStringLiteral("&Preview/Print"));
    btnMAClose = MakeButton(this, QStringLiteral("btnMAClose"), QStringLiteral("X"),
                            QStringLiteral("Close the letter"));
    btnMAClose->setAccessibleName(QStringLiteral("Close Missed Appointment Letter"));
    btnMAClose->setFixedWidth(32);

    auto* dates = new QGridLayout;
    dates->addWidget(missedCaption, 0, 0);
    dates->addWidget(dtpMA, 0, 1);
    dates->addWidget(btnMAClose, 0, 3);
    dates->addWidget(MakeLabel(this, QStringLiteral("lblNewApptCap"), QStringLiteral("New Appointment:")), 1,
                     0);
    dates->addWidget(lblNewAppt, 1, 1);
    dates->setColumnStretch(2, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(ckbMAInclInst);
    bottom->addStretch();
    bottom->addWidget(btnMAPreview);
    auto* group = new QVBoxLayout(this);
    group->addLayout(dates);
    group->addWidget(memoCaption);
    group->addWidget(memMA, 1);
    group->addLayout(bottom);
    hide();

    connect(btnMAPreview, &QPushButton::clicked, this, &TMissedAppointmentLetterGroup::PrintRequested);
    connect(btnMAClose, &QPushButton::clicked, this, [this] {
        hide();
        emit Closed();
    });
}

void TMissedAppointmentLetterGroup::Open(const QDate& missed, const QString& newAppointment) {
    // An invalid date, such as a default QDate, leaves the picker at the date it already shows.
    if (missed.isValid())
        dtpMA->setDate(missed);
    lblNewAppt->setText(newAppointment);
    show();
    dtpMA->setFocus();
}

void TMissedAppointmentLetterGroup::ClosePrinted() {
    hide();
    emit Closed();
}

QDate TMissedAppointmentLetterGroup::MissedDate() const {
    return dtpMA->date();
}

// An empty memo needs its own case because split would return one empty string, which counts as a
// line. Blank lines between others are kept: "A\n\nB" gives "A", "" and "B".
QStringList TMissedAppointmentLetterGroup::InstructionLines() const {
    const QString text = memMA->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

// The memo separates lines with a bare line feed, so "A\nB" comes out as "A\r\nB".
QString TMissedAppointmentLetterGroup::InstructionText() const {
    QString text = memMA->toPlainText();
    return text.replace(u'\n', QStringLiteral("\r\n"));
}

TMissedAppointmentLetterValues TMissedAppointmentLetterGroup::Values() const {
    return {MissedDate(), InstructionLines(), InstructionText()};
}

bool TMissedAppointmentLetterGroup::IncludeInNote() const {
    return ckbMAInclInst->isEnabled() && ckbMAInclInst->isChecked();
}

// Without a NoteEditorEmpty callback the note editor counts as empty and the offer is made. The
// focus goes to the box because it has just become usable.
void TMissedAppointmentLetterGroup::MemoLeft() {
    if (memMA->toPlainText().isEmpty() || (NoteEditorEmpty && !NoteEditorEmpty()))
        return;
    ckbMAInclInst->setEnabled(true);
    ckbMAInclInst->setFocus();
}

bool TMissedAppointmentLetterGroup::eventFilter(QObject* watched, QEvent* event) {
    if (watched == memMA) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // The warning comes first; the line break is entered all the same.
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && memMA->blockCount() > kWarnLines)
                ShowMessageBox(QStringLiteral("Space on letter will not accept more than 5 lines of text."),
                               QStringLiteral("Line Limit Exceeded"), kMbWarning);
        } else if (event->type() == QEvent::FocusOut) {
            // A box or another window taking the focus is no leaving.
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // Hiding the group while the memo has the focus also sends a FocusOut. The isVisible
            // test keeps that from unlocking the box and moving the focus in a closed form.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && isVisible())
                MemoLeft();
        }
    }
    // The memo still gets each watched event, since the filter observes without consuming.
    return QGroupBox::eventFilter(watched, event);
}
