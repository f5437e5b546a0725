#include "app/pages/DemographicsPage.h"

#include "app/logic/visit/DayFieldKeys.h"
#include "app/logic/visit/GoalRange.h"
#include "app/logic/visit/Reminder.h"
#include "app/visit/PieceSafeInput.h"
#include "base/Clock.h"
#include "base/DateTexts.h"

#include <QKeyEvent>

#include "app/flowsheet/GoalStatistics.h"
#include "app/flowsheet/InrChart.h"
#include "app/pages/PageKit.h"
#include "base/MessageBox.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QVBoxLayout>

using namespace app;

// The controls of the page, held through FUi. The pointers do not own the widgets: Qt's parent and
// child tree deletes them. They are null until the build functions have run.
struct TDemographicsControls {
    QGroupBox* gbxContact = nullptr;
    QGroupBox* gbxOtherGoal = nullptr; // "Set Other Goal Range", in place of the contact box
    QLineEdit* edtGoalMin = nullptr;
    QLineEdit* edtGoalMax = nullptr;
    QPushButton* btnGoalOK = nullptr;
    QPushButton* btnGoalX = nullptr;
    QLabel* lblStreet1 = nullptr;
    QLabel* lblStreet2 = nullptr;
    QLabel* lblStreet3 = nullptr;
    QLabel* lblCity = nullptr;
    QLabel* lblHomePhone = nullptr;
    QLabel* lblWorkPhone = nullptr;
    QGroupBox* gbxHCT = nullptr;
    QLabel* lblHCT = nullptr;
    QLabel* lblHCTDate = nullptr;
    QPushButton* btnReminder = nullptr;
    QFrame* pnlReminder = nullptr;
    QDateEdit* dtpReminder = nullptr;
    QPlainTextEdit* memReminder = nullptr;
    QPushButton* btnClearReminder = nullptr;
    QPushButton* btnReminderOK = nullptr;
    QPushButton* btnReminderCancel = nullptr;
    TInrChart* chtINR = nullptr;
    TPercentInGoalBox* gbxPercentGoal = nullptr;
    TShowRateBox* gbxShowRate = nullptr;
    QFrame* pnlNewPt = nullptr;
    QPlainTextEdit* memNewPt = nullptr;
    QPushButton* btnNewPtClose = nullptr;
};

namespace {

// Address and phones.
void BuildContact(TDemographicsControls& u, QWidget* owner) {
    u.gbxContact =
        MakeGroup(owner, QStringLiteral("gbxContact"), QStringLiteral("Official Contact Information"));
    u.lblStreet1 = MakeLabel(u.gbxContact, QStringLiteral("lblStreet1"));
    u.lblStreet2 = MakeLabel(u.gbxContact, QStringLiteral("lblStreet2"));
    u.lblStreet3 = MakeLabel(u.gbxContact, QStringLiteral("lblStreet3"));
    u.lblCity = MakeLabel(u.gbxContact, QStringLiteral("lblCity"));
    // These captions are only placeholders: ShowPhones replaces the whole text of both labels.
    u.lblHomePhone = MakeLabel(u.gbxContact, QStringLiteral("lblHomePhone"), QStringLiteral("Home Phone:"));
    u.lblWorkPhone = MakeLabel(u.gbxContact, QStringLiteral("lblWorkPhone"), QStringLiteral("Work Phone:"));
    auto* contact = new QVBoxLayout(u.gbxContact);
    for (QLabel* label : {u.lblStreet1, u.lblStreet2, u.lblStreet3, u.lblCity})
        contact->addWidget(label);
    contact->addSpacing(6);
    contact->addWidget(u.lblHomePhone);
    contact->addWidget(u.lblWorkPhone);
    contact->addStretch();
}

void BuildHct(TDemographicsControls& u, QWidget* owner) {
    u.gbxHCT = MakeGroup(owner, QStringLiteral("gbxHCT"), QStringLiteral("Last HCT"));
    u.lblHCT = MakeLabel(u.gbxHCT, QStringLiteral("lblHCT"));
    u.lblHCTDate = MakeLabel(u.gbxHCT, QStringLiteral("lblHCTDate"));
    auto* hct = new QHBoxLayout(u.gbxHCT);
    hct->addWidget(u.lblHCT);
    hct->addWidget(u.lblHCTDate);
    hct->addStretch();
}

// The reminder button and the panel it opens.
void BuildReminder(TDemographicsControls& u, QWidget* owner) {
    u.btnReminder = MakeButton(owner, QStringLiteral("btnReminder"), QStringLiteral("Set &Reminder"));

    // The reminder panel is yellow, as the clinic expects of something to act on.
    u.pnlReminder = Named(new QFrame(owner), QStringLiteral("pnlReminder"));
    u.pnlReminder->setFrameShape(QFrame::StyledPanel);
    // The selector names the frame's object name, so the yellow applies to the frame and the rule
    // does not match the controls inside it. Renaming the frame would lose the colour.
    u.pnlReminder->setStyleSheet(QStringLiteral("#pnlReminder { background: #ffff99; }"));
    u.dtpReminder =
        MakeDatePicker(u.pnlReminder, QStringLiteral("dtpReminder"), QStringLiteral("Reminder Date"));
    u.memReminder = MakeMemo(u.pnlReminder, QStringLiteral("memReminder"), QStringLiteral("Reminder Text"));
    u.btnClearReminder =
        MakeButton(u.pnlReminder, QStringLiteral("btnClearReminder"), QStringLiteral("C&lear Reminder"));
    u.btnReminderOK = MakeButton(u.pnlReminder, QStringLiteral("btnReminderOK"), QStringLiteral("&OK"));
    u.btnReminderCancel =
        MakeButton(u.pnlReminder, QStringLiteral("btnReminderCancel"), QStringLiteral("&Cancel"));
    auto* reminder = new QGridLayout(u.pnlReminder);
    reminder->addWidget(
        MakeLabel(u.pnlReminder, QStringLiteral("lblReminderDate"), QStringLiteral("Reminder Date:")), 0, 0);
    reminder->addWidget(u.dtpReminder, 0, 1);
    reminder->addWidget(
        MakeLabel(u.pnlReminder, QStringLiteral("lblReminderText"), QStringLiteral("Reminder Text:")), 1, 0,
        1, 2);
    reminder->addWidget(u.memReminder, 2, 0, 1, 2);
    auto* reminderButtons = new QHBoxLayout;
    reminderButtons->addWidget(u.btnClearReminder);
    reminderButtons->addStretch();
    reminderButtons->addWidget(u.btnReminderOK);
    reminderButtons->addWidget(u.btnReminderCancel);
    reminder->addLayout(reminderButtons, 3, 0, 1, 2);
    // Stays hidden until the reminder button is clicked.
    u.pnlReminder->hide();
}

// The new patient's enrolment instructions; the page watches the memo to put the caret at
// their start.
void BuildNewPatientPanel(TDemographicsControls& u, QWidget* owner) {
    u.pnlNewPt = Named(new QFrame(owner), QStringLiteral("pnlNewPt"));
    u.pnlNewPt->setFrameShape(QFrame::StyledPanel);
    u.memNewPt =
        MakeMemo(u.pnlNewPt, QStringLiteral("memNewPt"), QStringLiteral("New Patient Entry Instructions"));
    u.memNewPt->setReadOnly(true);
    // The owner is the page, whose eventFilter moves the caret when this memo gets the focus.
    u.memNewPt->installEventFilter(owner);
    u.btnNewPtClose = MakeButton(u.pnlNewPt, QStringLiteral("btnNewPtClose"), QStringLiteral("X"),
                                 QStringLiteral("Close New Patient Entry Instructions"));
    u.btnNewPtClose->setAccessibleName(QStringLiteral("Close New Patient Entry Instructions"));
    u.btnNewPtClose->setFixedWidth(28);
    auto* newPt = new QGridLayout(u.pnlNewPt);
    newPt->addWidget(
        MakeLabel(u.pnlNewPt, QStringLiteral("lblNewPt"), QStringLiteral("New Patient Entry Instructions")),
        0, 0);
    newPt->addWidget(u.btnNewPtClose, 0, 1, Qt::AlignRight);
    newPt->addWidget(u.memNewPt, 1, 0, 1, 2);
    u.pnlNewPt->hide();
}

} // namespace

namespace {

// Creates the box that stands in for the contact box, hidden at first. It returns the box so that
// the constructor can put it into the left column in the same step.
QGroupBox* BuildOtherGoalBox(TDemographicsControls& u, QWidget* owner) {
    u.gbxOtherGoal = MakeGroup(owner, QStringLiteral("gbxOtherGoal"), QStringLiteral("Set Other Goal Range"));
    u.edtGoalMin = MakeEdit(u.gbxOtherGoal, QStringLiteral("edtGoalMin"), QStringLiteral("Minimum"));
    u.edtGoalMin->setToolTip(QStringLiteral("Enter minimum INR goal value"));
    u.edtGoalMax = MakeEdit(u.gbxOtherGoal, QStringLiteral("edtGoalMax"), QStringLiteral("Maximum"));
    u.edtGoalMax->setToolTip(QStringLiteral("Enter maximum INR goal value"));
    u.btnGoalOK = MakeButton(u.gbxOtherGoal, QStringLiteral("btnGoalOK"), QStringLiteral("OK"),
                             QStringLiteral("Accept other goal range"));
    u.btnGoalX = MakeButton(u.gbxOtherGoal, QStringLiteral("btnGoalX"), QStringLiteral("X"),
                            QStringLiteral("Cancel other goal range"));
    auto* grid = new QGridLayout(u.gbxOtherGoal);
    grid->addWidget(MakeLabel(u.gbxOtherGoal, QStringLiteral("lblGoalMin"), QStringLiteral("Minimum:")), 0,
                    0);
    grid->addWidget(u.edtGoalMin, 0, 1);
    grid->addWidget(MakeLabel(u.gbxOtherGoal, QStringLiteral("lblGoalMax"), QStringLiteral("Maximum:")), 1,
                    0);
    grid->addWidget(u.edtGoalMax, 1, 1);
    grid->addWidget(u.btnGoalOK, 0, 2);
    grid->addWidget(u.btnGoalX, 1, 2);
    u.gbxOtherGoal->hide();
    return u.gbxOtherGoal;
}

} // namespace

// The chart and the two statistics boxes are created by the caller and must not be null, since
// they are used here at once. The build functions have to run before the layouts, which take the
// finished widgets, and the wiring comes after both.
TDemographicsPage::TDemographicsPage(TInrChart* chart, TPercentInGoalBox* percentInGoal,
                                     TShowRateBox* showRate, QWidget* parent)
    : QWidget(parent), FUi(std::make_unique<TDemographicsControls>()) {
    TDemographicsControls& u = *FUi;
    u.chtINR = chart;
    u.gbxPercentGoal = percentInGoal;
    u.gbxShowRate = showRate;
    setObjectName(QStringLiteral("tsDem"));

    BuildContact(u, this);
    BuildHct(u, this);
    BuildReminder(u, this);

    // The page becomes the Qt parent of the chart, as of the two boxes below, and so deletes them
    // with itself; the caller must not delete them afterwards.
    u.chtINR->setParent(this);
    u.chtINR->setMinimumSize(420, 260);
    u.gbxPercentGoal->setParent(this);
    u.gbxShowRate->setParent(this);

    BuildNewPatientPanel(u, this);

    auto* left = new QVBoxLayout;
    left->addWidget(u.gbxContact);
    left->addWidget(BuildOtherGoalBox(u, this));
    left->addWidget(u.gbxHCT);
    left->addWidget(u.btnReminder, 0, Qt::AlignLeft);
    left->addWidget(u.pnlReminder);
    left->addStretch();

    auto* statistics = new QHBoxLayout;
    statistics->addWidget(u.gbxPercentGoal);
    statistics->addWidget(u.gbxShowRate);
    auto* right = new QVBoxLayout;
    right->addWidget(u.chtINR, 1);
    right->addLayout(statistics);
    // Shares the column with the chart. As the chart and the statistics are hidden while the
    // instructions are open, the panel takes over their room.
    right->addWidget(u.pnlNewPt, 1);

    auto* page = new QHBoxLayout(this);
    page->addLayout(left, 2);
    page->addLayout(right, 5);

    // Connects to the controls directly, so it must follow the build functions that create them.
    WireGoalAndReminder();
    connect(u.btnNewPtClose, &QPushButton::clicked, this, [this] {
        FUi->pnlNewPt->hide();
        // Undoes the toggle made by ShowNewPatientInstructions and so brings the chart and its
        // neighbours back. The focus then goes to the chart, because the button that had it is now
        // hidden.
        ToggleChartVisible();
        FUi->chtINR->setFocus();
    });
}

// Defined here because deleting through the unique pointer needs the complete
// TDemographicsControls, which only this source file defines.
TDemographicsPage::~TDemographicsPage() = default;

QString TDemographicsPage::HctValue() const {
    return FUi->lblHCT->text();
}

QString TDemographicsPage::HctDate() const {
    return FHctDate;
}

void TDemographicsPage::ReplaceHct(const QString& value, const QString& date) {
    FUi->lblHCT->setText(value);
    FHctDate = date;
    FUi->lblHCTDate->setText(DisplayServerDate(date));
}

void TDemographicsPage::ShowHct(const app::HctBox& box) {
    FUi->gbxHCT->setTitle(box.Title);
    FUi->lblHCT->setText(box.Value);
    FHctDate = box.Date;
    FUi->lblHCTDate->setText(DisplayServerDate(box.Date));
}

// Fills the address lines before it looks at the flags. The two flags are independent, so one
// address can both raise the warning and change the box's title.
void TDemographicsPage::ShowAddress(const app::AddressLines& lines) {
    FUi->lblStreet1->setText(lines.Street1);
    FUi->lblStreet2->setText(lines.Street2);
    FUi->lblStreet3->setText(lines.Street3);
    FUi->lblCity->setText(lines.City);
    if (lines.BadAddress)
        ShowMessageBox(QStringLiteral("Patient has a 'Bad Address Indicator' flag.\r\n"
                                      "Please confirm his/her contact information and\r\n"
                                      "correct it if necessary."),
                       QStringLiteral("Bad Address Indicator"), kMbWarning);
    if (lines.Temporary)
        FUi->gbxContact->setTitle(QStringLiteral("TEMPORARY address:"));
}

// The texts must bring their own captions, such as "Home Phone:", because they replace the labels'
// whole text.
void TDemographicsPage::ShowPhones(const QString& home, const QString& work) {
    FUi->lblHomePhone->setText(home);
    FUi->lblWorkPhone->setText(work);
}

// Returns the label as shown, caption included; before ShowPhones has run, that is just "Home
// Phone:".
QString TDemographicsPage::HomePhone() const {
    return FUi->lblHomePhone->text();
}

QString TDemographicsPage::WorkPhone() const {
    return FUi->lblWorkPhone->text();
}

// Fills the memo only. The button's caption changes with ShowReminderDate, so a stored reminder
// needs both calls.
void TDemographicsPage::SetReminderText(const QString& text) {
    FUi->memReminder->setPlainText(text);
}

void TDemographicsPage::ShowReminderDate(const QDate& date) {
    FUi->dtpReminder->setDate(date);
    // This caption marks the reminder as set: the button's click handler then keeps the date given
    // here instead of starting at today.
    FUi->btnReminder->setText(QStringLiteral("View &Reminder"));
}

QString TDemographicsPage::ReminderText() const {
    return FUi->memReminder->toPlainText();
}

QDate TDemographicsPage::ReminderDate() const {
    return FUi->dtpReminder->date();
}

// Expects the panel to be closed. The chart and its neighbours are toggled and not simply hidden,
// so a second call before the panel is closed would show them again next to it.
void TDemographicsPage::ShowNewPatientInstructions(const QString& text) {
    FUi->memNewPt->setPlainText(text);
    QTextCursor start = FUi->memNewPt->textCursor();
    start.movePosition(QTextCursor::Start);
    FUi->memNewPt->setTextCursor(start);
    FUi->pnlNewPt->show();
    ToggleChartVisible();
}

// Flips each widget on its own, so two calls restore the first state. isHidden reads the widget's
// own flag, while isVisible would also be false whenever the page itself is not on screen, and the
// flip would then go wrong.
void TDemographicsPage::ToggleChartVisible() {
    TDemographicsControls& u = *FUi;
    for (QWidget* w : {static_cast<QWidget*>(u.btnReminder), static_cast<QWidget*>(u.chtINR),
                       static_cast<QWidget*>(u.gbxHCT), static_cast<QWidget*>(u.gbxPercentGoal),
                       static_cast<QWidget*>(u.gbxShowRate)})
        w->setVisible(w->isHidden());
}

// Lets the Tab key stop at texts that normally take no focus, so that they can be reached from the
// keyboard.
void TDemographicsPage::MakeStaticTextsReachable() {
    TDemographicsControls& u = *FUi;
    for (QWidget* w : {static_cast<QWidget*>(u.lblHomePhone), static_cast<QWidget*>(u.lblWorkPhone),
                       static_cast<QWidget*>(u.lblHCT), static_cast<QWidget*>(u.lblHCTDate),
                       static_cast<QWidget*>(u.memNewPt), static_cast<QWidget*>(u.chtINR)})
        w->setFocusPolicy(Qt::TabFocus);
    // Blank address lines get no stop. The texts are read at this moment, so the address has to be
    // filled in before this is called.
    for (QLabel* label : {u.lblStreet1, u.lblStreet2, u.lblStreet3, u.lblCity})
        if (!label->text().trimmed().isEmpty())
            label->setFocusPolicy(Qt::TabFocus);
}

// Entering the new-patient instructions puts the caret at their start.
bool TDemographicsPage::eventFilter(QObject* watched, QEvent* event) {
    // The other goal range's fields take digits and the decimal point.
    if ((watched == FUi->edtGoalMin || watched == FUi->edtGoalMax) && event->type() == QEvent::KeyPress) {
        // Only a single printable character is judged. Arrow keys carry no text and Backspace
        // carries a control character, so both pass; a refused character ends here and does not
        // reach the field.
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (text.size() == 1 && text.at(0).isPrint() && !visit::GoalRangeKeyAccepts(text.at(0)))
            return true;
    }
    // Runs each time the memo gets the focus, so the caret returns to the start even after the
    // user has moved it. The event itself goes on to the base class.
    if (watched == FUi->memNewPt && event->type() == QEvent::FocusIn) {
        QTextCursor start = FUi->memNewPt->textCursor();
        start.movePosition(QTextCursor::Start);
        FUi->memNewPt->setTextCursor(start);
    }
    return QWidget::eventFilter(watched, event);
}

// Reports presses that reach the page, which are those no child widget has accepted, and then
// leaves the event to the usual handling.
void TDemographicsPage::mousePressEvent(QMouseEvent* event) {
    emit Pressed();
    QWidget::mousePressEvent(event);
}

// Connects the buttons of the goal box and the reminder panel. In the accepting handlers the page
// is brought to its new state before the signal goes out, so a receiver that reads the page sees
// the result.
void TDemographicsPage::WireGoalAndReminder() {
    TDemographicsControls& u = *FUi;
    u.edtGoalMin->installEventFilter(this);
    // The reminder's lines travel as "^"-pieces.
    RefusePieceDelimiters(u.memReminder);
    u.edtGoalMax->installEventFilter(this);
    connect(u.btnGoalOK, &QPushButton::clicked, this, [this] {
        const std::optional<QString> range =
            visit::OtherGoalRange(FUi->edtGoalMin->text(), FUi->edtGoalMax->text());
        // Without a range the box stays open with its entries, and no signal is sent.
        if (!range) {
            ShowMessageBox(QStringLiteral("Please complete all fields"), QStringLiteral("Incomplete Record"),
                           kMbWarning);
            return;
        }
        ShowOtherGoalRange(false);
        emit OtherGoalAccepted(*range);
    });
    // Cancelling also sends a signal, so the receiver learns that no new range came. The typed
    // values stay in the fields.
    connect(u.btnGoalX, &QPushButton::clicked, this, [this] {
        ShowOtherGoalRange(false);
        emit OtherGoalCancelled();
    });

    connect(u.btnReminder, &QPushButton::clicked, this, [this] {
        TDemographicsControls& c = *FUi;
        c.pnlReminder->show();
        // The caption tells whether a reminder is set. A new one starts at today's date, which
        // ReminderProblem refuses, so the user has to pick a later day before "&OK" succeeds.
        if (c.btnReminder->text() == QStringLiteral("Set &Reminder"))
            c.dtpReminder->setDate(Today());
        c.dtpReminder->setFocus();
        emit ReminderOpened();
    });
    connect(u.btnReminderOK, &QPushButton::clicked, this, [this] {
        TDemographicsControls& c = *FUi;
        // A refused reminder leaves the panel open with its text and date, ready to be corrected.
        if (const auto problem =
                visit::ReminderProblem(c.memReminder->toPlainText(), c.dtpReminder->date(), Today())) {
            ShowMessageBox(problem->Text, problem->Caption, kMbWarning);
            return;
        }
        c.pnlReminder->hide();
        // From now on opening the panel keeps the accepted date.
        c.btnReminder->setText(QStringLiteral("View &Reminder"));
        emit ReminderAccepted();
    });
    connect(u.btnReminderCancel, &QPushButton::clicked, u.pnlReminder, &QWidget::hide);
    // Empties the reminder without asking first. Setting the caption back to "Set &Reminder" makes
    // the next opening start at today again, and ReminderCleared goes out before the message is
    // shown.
    connect(u.btnClearReminder, &QPushButton::clicked, this, [this] {
        TDemographicsControls& c = *FUi;
        c.memReminder->clear();
        c.dtpReminder->setDate(Today());
        c.pnlReminder->hide();
        c.btnReminder->setText(QStringLiteral("Set &Reminder"));
        emit ReminderCleared();
        ShowMessageBox(QStringLiteral("Reminder will be eliminated upon completion."),
                       QStringLiteral("Reminder Cleared"), kMbWarning);
    });
}

// The two boxes share one place in the left column, so exactly one of them is set visible by each
// call. Opening also puts the focus into the minimum field.
void TDemographicsPage::ShowOtherGoalRange(bool shown) {
    FUi->gbxOtherGoal->setVisible(shown);
    FUi->gbxContact->setVisible(!shown);
    if (shown)
        FUi->edtGoalMin->setFocus();
}

bool TDemographicsPage::OtherGoalRangeShown() const {
    // Reads the box's own flag, so the answer stays right while the page itself is not on screen.
    return !FUi->gbxOtherGoal->isHidden();
}
