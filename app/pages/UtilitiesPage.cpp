/*
 * Builds a page with a patient look-up for unlocking a record beside four clinic reports, and
 * shows the replies handed to it. It fetches nothing itself: button presses leave as signals, and
 * the answers come back through ShowUnlockList, BeginReport and ShowReport. BeginReport has to
 * come before ShowReport, because it makes the result area visible and empties the percentage
 * list, which ShowReport only appends to. All widget pointers sit in one struct shared by the
 * methods, and FPercentShown remembers between reports whether the percentage panel holds a
 * result. The event filter handles hover explanations, the heading's alignment and the lists'
 * starting position.
 */
#include "app/pages/UtilitiesPage.h"

#include "app/logic/PieceText.h"
#include "app/pages/PageKit.h"
#include "foundation/controls/KDComboBox.h"

#include <QEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

using namespace app;

// Holds plain pointers only: the widgets belong to their Qt parents. Controls that no method needs
// after construction, such as the report buttons, stay local to the constructor.
struct TUtilitiesControls {
    QGroupBox* gbxUnlock = nullptr;
    QPushButton* btnUnlockShow = nullptr;
    QFrame* pnlUnlock = nullptr;
    TKDComboBox* orbxPTlU = nullptr;
    QLabel* lblLast4 = nullptr;
    QPushButton* btnUnlock = nullptr;
    QPushButton* btnUnlockCancel = nullptr;
    QLabel* lblPCGoalLast = nullptr;
    QFrame* pnlPCExplain = nullptr;
    QFrame* pnlLoadExplain = nullptr;
    QFrame* pnlLostExplain = nullptr;
    QLineEdit* edtXDays = nullptr;
    QLabel* lblTWeek = nullptr;
    QLabel* lblLost = nullptr;
    QLineEdit* edtLTF = nullptr;
    QScrollArea* sbxXPC = nullptr;
    QFrame* pnlPC = nullptr;
    QLabel* lblXPC = nullptr;
    QPlainTextEdit* memXPC = nullptr;
    QFrame* pnlTWeek = nullptr;
    QLabel* lblBOX = nullptr;
    QPlainTextEdit* memTWeek = nullptr;
};

namespace {

// The panel starts hidden and eventFilter shows it while the mouse is over the matching label. The
// text wraps, so a long explanation grows downwards instead of widening the page.
QFrame* ExplainPanel(QWidget* parent, const QString& name, const QString& labelName, const QString& text) {
    auto* panel = Named(new QFrame(parent), name);
    panel->setFrameShape(QFrame::StyledPanel);
    auto* label = MakeLabel(panel, labelName, text);
    label->setWordWrap(true);
    (new QVBoxLayout(panel))->addWidget(label);
    panel->hide();
    return panel;
}

// Only digits can be typed; whether the count is from 1 to 999 is checked when a report runs.
QLineEdit* DaysEdit(QWidget* parent, const QString& name, const QString& accessibleName) {
    QLineEdit* edit = MakeEdit(parent, name, accessibleName, 3);
    // The pattern also accepts an empty field, so a reader of the text has to expect no digits at
    // all as well as 0 or 000.
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), edit));
    edit->setText(QStringLiteral("30"));
    // Leaves room for four digits plus 12 pixels although three can be typed, so the text is not
    // cramped by the frame and the cursor.
    edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 12);
    return edit;
}

// The report lists line up in columns.
QPlainTextEdit* ResultMemo(QWidget* parent, const QString& name, const QString& accessibleName) {
    QPlainTextEdit* memo = MakeMemo(parent, name, accessibleName);
    memo->setReadOnly(true);
    // The fixed-width font has to be set before the minimum height is worked out below, since that
    // height is measured with the memo's current font.
    memo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The lists share the height they are given: their own preferred height would push the
    // second list below the view. Four rows at least.
    memo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    // Four text lines, the frame at top and bottom, and 8 pixels of slack: with a line spacing of
    // 15 and a frame of 1 this is 60 + 2 + 8 = 70 pixels.
    memo->setMinimumHeight(memo->fontMetrics().lineSpacing() * 4 + 2 * memo->frameWidth() + 8);
    return memo;
}

// A heading the page focuses after a report, so the reader hears the figure first.
QLabel* Heading(QWidget* parent, const QString& name, const QString& text) {
    QLabel* label = MakeLabel(parent, name, text);
    // A label takes no focus by default. With this policy the Tab key reaches it too, while a
    // mouse click does not.
    label->setFocusPolicy(Qt::TabFocus);
    // A long clinic name wraps instead of widening the result area past its view.
    label->setWordWrap(true);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

} // namespace

// Creates the controls first, then the layouts, and connects the signals last. Event filters go in
// along the way, so whatever eventFilter uses for a watched control has to exist before its filter
// is installed.
TUtilitiesPage::TUtilitiesPage(QWidget* parent)
    : QWidget(parent), FUi(std::make_unique<TUtilitiesControls>()) {
    TUtilitiesControls& u = *FUi;
    setObjectName(QStringLiteral("tsSTAT"));

    u.gbxUnlock = MakeGroup(this, QStringLiteral("gbxUnlock"), QStringLiteral("Unlock Record:"));
    u.btnUnlockShow = MakeButton(u.gbxUnlock, QStringLiteral("btnUnlockShow"), QStringLiteral("U&nlock"));
    u.pnlUnlock = Named(new QFrame(u.gbxUnlock), QStringLiteral("pnlUnlock"));
    u.pnlUnlock->setFrameShape(QFrame::StyledPanel);
    // An edit box over a list that is always shown: typing a name or "last initial/last 4"
    // finds the patient in the sorted list.
    u.orbxPTlU = Named(new TKDComboBox(u.pnlUnlock), QStringLiteral("orbxPTlU"));
    u.orbxPTlU->SetStyle(TKDComboStyle::orcsSimple);
    // Pieces 2 and 3 of each record are displayed. Piece 1, the patient id, is not displayed but
    // stays in the record, where ChosenPatientId reads it.
    u.orbxPTlU->SetPieces(QStringLiteral("2,3"));
    // The second stop is more than a display setting: PlaceLast4Heading derives both the heading's
    // indent and the list's minimum width from it.
    u.orbxPTlU->SetTabPositions(QStringLiteral("5,45"));
    u.orbxPTlU->SetSorted(true);
    u.orbxPTlU->SetCaption(QStringLiteral("Anticoagulation Clinic Patient List"));
    connect(u.orbxPTlU, &TKDComboBox::Entered, this, [this] {
        // An empty list has no first line to select, yet ListEntered is emitted all the same.
        if (FUi->orbxPTlU->Count() > 0)
            FUi->orbxPTlU->SetItemIndex(0);
        emit ListEntered();
    });
    u.btnUnlock = MakeButton(u.pnlUnlock, QStringLiteral("btnUnlock"), QStringLiteral("&Unlock"));
    u.btnUnlockCancel = MakeButton(u.pnlUnlock, QStringLiteral("btnUnlockCancel"), QStringLiteral("&Cancel"));
    auto* panel = new QGridLayout(u.pnlUnlock);
    panel->addWidget(MakeLabel(u.pnlUnlock, QStringLiteral("lblPTlU"),
                               QStringLiteral("Anticoagulation Clinic Patient List:")),
                     0, 0);
    // The heading stands over the digits: it spans the list's width and is indented to the
    // list's second tab stop (in character widths, so it moves with the font).
    u.lblLast4 = MakeLabel(u.pnlUnlock, QStringLiteral("lblLast4"), QStringLiteral("Last 4 SSN"));
    u.lblLast4->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Shares row 0 with the list's caption and spans both columns. Only its indent keeps the two
    // texts apart, which is why the indent must follow the tab stop.
    panel->addWidget(u.lblLast4, 0, 0, 1, 2);
    panel->addWidget(u.orbxPTlU, 1, 0, 1, 2);
    // Installed only now because the filter calls PlaceLast4Heading, which uses lblLast4. The
    // direct call below sets a first position before any resize or show event arrives.
    u.orbxPTlU->installEventFilter(this);
    PlaceLast4Heading();
    // The list takes the panel's height; the heading stays on top of it.
    panel->setRowStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(u.btnUnlock);
    buttons->addWidget(u.btnUnlockCancel);
    panel->addLayout(buttons, 2, 0, 1, 2);
    u.pnlUnlock->hide();
    auto* unlock = new QVBoxLayout(u.gbxUnlock);
    unlock->addWidget(u.btnUnlockShow, 0, Qt::AlignLeft | Qt::AlignTop);
    // While the panel is open it gets ten parts of the spare height against one for the stretch
    // below. While it is hidden the stretch takes everything and keeps the button at the top.
    unlock->addWidget(u.pnlUnlock, 10);
    unlock->addStretch(1);

    // The clinic reports: one row per report, its explanation shown while the mouse is over
    // its label.
    u.lblPCGoalLast =
        MakeLabel(this, QStringLiteral("lblPCGoalLast"), QStringLiteral("Percent in Goal last"));
    u.lblPCGoalLast->installEventFilter(this);
    u.edtXDays = DaysEdit(this, QStringLiteral("edtXDays"), QStringLiteral("Percent in Goal last days"));
    auto* btnXPC = MakeButton(this, QStringLiteral("btnXPC"), QStringLiteral("&%"));
    u.lblTWeek = MakeLabel(this, QStringLiteral("lblTWeek"), QStringLiteral("45 day clinic load: "));
    u.lblTWeek->installEventFilter(this);
    auto* btnTWeek = MakeButton(this, QStringLiteral("btnTWeek"), QStringLiteral("&Find"));
    u.lblLost = MakeLabel(this, QStringLiteral("lblLost"), QStringLiteral("Pts lost to follow up"));
    u.lblLost->installEventFilter(this);
    u.edtLTF = DaysEdit(this, QStringLiteral("edtLTF"), QStringLiteral("Pts lost to follow up days"));
    auto* btnLost = MakeButton(this, QStringLiteral("btnLost"), QStringLiteral("&Lost"));
    // Time in therapeutic range and the poor-control criteria of the last six months.
    auto* lblPoor = MakeLabel(this, QStringLiteral("lblPoor"), QStringLiteral("Pts under poor control"));
    auto* btnPoor = MakeButton(this, QStringLiteral("btnPoor"), QStringLiteral("&Poor"));
    u.lblPCGoalLast->setBuddy(u.edtXDays);
    u.lblLost->setBuddy(u.edtLTF);

    u.pnlPCExplain = ExplainPanel(
        this, QStringLiteral("pnlPCExplain"), QStringLiteral("lblPCExplain"),
        QStringLiteral("Percent of the clinic's patients whose last INR was within their goal range."));
    u.pnlLoadExplain = ExplainPanel(this, QStringLiteral("pnlLoadExplain"), QStringLiteral("lblLoadExplain"),
                                    QStringLiteral("Displays date and number of patients scheduled over the "
                                                   "next 45 days.  Missing days have no scheduled patients"));
    u.pnlLostExplain = ExplainPanel(this, QStringLiteral("pnlLostExplain"), QStringLiteral("lblLostExplain"),
                                    QStringLiteral("Displays 'active' patients with no flow sheet activity "
                                                   "over last n days (defaults to 30)."));

    // Being resizable makes the inner widget follow the view's size, which lets the stretch
    // factors of the two result panels share out the height.
    u.sbxXPC = Named(new QScrollArea(this), QStringLiteral("sbxXPC"));
    u.sbxXPC->setWidgetResizable(true);
    // The results are as wide as the view: each list scrolls its own long rows.
    u.sbxXPC->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Created without a parent: setWidget below hands it over to the scroll area, which then owns
    // and deletes it.
    auto* results = new QWidget;
    u.pnlPC = Named(new QFrame(results), QStringLiteral("pnlPC"));
    u.lblXPC = Heading(u.pnlPC, QStringLiteral("lblXPC"), QStringLiteral("Percent in Goal:"));
    auto* notAtGoal = MakeLabel(u.pnlPC, QStringLiteral("lblNotAtGoal"),
                                QStringLiteral("Patients not at goal at last visit (or no last INR):"));
    u.memXPC = ResultMemo(u.pnlPC, QStringLiteral("memXPC"), notAtGoal->text());
    auto* pc = new QVBoxLayout(u.pnlPC);
    pc->addWidget(u.lblXPC);
    pc->addWidget(notAtGoal);
    pc->addWidget(u.memXPC, 1);
    u.pnlTWeek = Named(new QFrame(results), QStringLiteral("pnlTWeek"));
    u.lblBOX = Heading(u.pnlTWeek, QStringLiteral("lblBOX"), QStringLiteral("Date / Total Patients"));
    u.memTWeek = ResultMemo(u.pnlTWeek, QStringLiteral("memTWeek"), QStringLiteral("Date / Total Patients"));
    auto* week = new QVBoxLayout(u.pnlTWeek);
    week->addWidget(u.lblBOX);
    week->addWidget(u.memTWeek, 1);
    auto* resultLayout = new QVBoxLayout(results);
    resultLayout->addWidget(u.pnlPC, 1);
    resultLayout->addWidget(u.pnlTWeek, 1);
    // Set only after the layout is in place, because a scroll area needs its widget's layout to
    // exist at this point. The area stays hidden until BeginReport runs.
    u.sbxXPC->setWidget(results);
    u.sbxXPC->hide();
    // Entering a list starts reading at its top.
    u.memXPC->installEventFilter(this);
    u.memTWeek->installEventFilter(this);

    // Each day count is followed by its unit.
    const auto withUnit = [this](QLineEdit* edit, const QString& unitName) {
        // The row has no parent yet; the addLayout call that receives it takes ownership.
        auto* row = new QHBoxLayout;
        row->addWidget(edit);
        row->addWidget(MakeLabel(this, unitName, QStringLiteral("days")));
        return row;
    };
    auto* queries = new QGridLayout;
    queries->addWidget(u.lblPCGoalLast, 0, 0);
    queries->addLayout(withUnit(u.edtXDays, QStringLiteral("lblXDaysUnit")), 0, 1);
    queries->addWidget(btnXPC, 0, 2);
    queries->addWidget(u.lblTWeek, 1, 0);
    queries->addWidget(btnTWeek, 1, 2);
    queries->addWidget(u.lblLost, 2, 0);
    queries->addLayout(withUnit(u.edtLTF, QStringLiteral("lblLTFUnit")), 2, 1);
    queries->addWidget(btnLost, 2, 2);
    queries->addWidget(lblPoor, 3, 0);
    queries->addWidget(btnPoor, 3, 2);
    // Column 3 holds no widget. It absorbs the extra width, so labels, fields and buttons stay
    // together on the left.
    queries->setColumnStretch(3, 1);
    auto* statistics = new QVBoxLayout;
    statistics->addLayout(queries);
    statistics->addWidget(u.pnlPCExplain);
    statistics->addWidget(u.pnlLoadExplain);
    statistics->addWidget(u.pnlLostExplain);
    statistics->addWidget(u.sbxXPC, 1);
    // Holds the report rows at the top while the result area is hidden; once visible, that area
    // claims the spare height through its own stretch factor.
    statistics->addStretch();
    auto* page = new QHBoxLayout(this);
    // The report rows are long (name, last 4, dates); the unlock list needs less.
    page->addWidget(u.gbxUnlock, 1);
    page->addLayout(statistics, 2);

    // The four report buttons only announce which report is wanted. The receiver can read the day
    // count through DaysOf and send the user back to the field with FocusDays.
    connect(btnXPC, &QPushButton::clicked, this,
            [this] { emit ReportRequested(TClinicReport::PercentInGoal); });
    connect(btnTWeek, &QPushButton::clicked, this,
            [this] { emit ReportRequested(TClinicReport::ClinicLoad); });
    connect(btnLost, &QPushButton::clicked, this,
            [this] { emit ReportRequested(TClinicReport::LostToFollowUp); });
    connect(btnPoor, &QPushButton::clicked, this,
            [this] { emit ReportRequested(TClinicReport::PoorControl); });
    connect(u.btnUnlockShow, &QPushButton::clicked, this, &TUtilitiesPage::UnlockListRequested);
    connect(u.btnUnlock, &QPushButton::clicked, this, &TUtilitiesPage::UnlockRequested);
    // Cancelling is handled within the page: the panel closes, no signal is emitted, and the list
    // keeps its lines and its selection.
    connect(u.btnUnlockCancel, &QPushButton::clicked, u.pnlUnlock, &QWidget::hide);
}

// Defined here rather than in the header because the unique_ptr can only delete TUtilitiesControls
// where that struct is complete.
TUtilitiesPage::~TUtilitiesPage() = default;

void TUtilitiesPage::ShowUnlockList(const QStringList& patients) {
    FUi->pnlUnlock->show();
    // The lines go in before the focus does, so that the Entered handler finds a first line to
    // select.
    FUi->orbxPTlU->SetItems(patients);
    FUi->orbxPTlU->setFocus();
}

void TUtilitiesPage::HideUnlockList() {
    FUi->pnlUnlock->hide();
}

QString TUtilitiesPage::ChosenPatientId() const {
    const TKDComboBox* list = FUi->orbxPTlU;
    // A negative index means no line is chosen and gives an empty id, so callers have to test for
    // that before using the result.
    return list->ItemIndex() < 0 ? QString() : Pc(list->Record(list->ItemIndex()), 1);
}

QString TUtilitiesPage::ChosenPatientName() const {
    const TKDComboBox* list = FUi->orbxPTlU;
    return list->ItemIndex() < 0 ? QString() : Pc(list->Record(list->ItemIndex()), 2);
}

QString TUtilitiesPage::PercentDays() const {
    return FUi->edtXDays->text();
}

QString TUtilitiesPage::LostDays() const {
    return FUi->edtLTF->text();
}

// An empty result has two meanings: the report takes no day count, or its field was left blank.
// The caller tells them apart by the report it asked for.
QString TUtilitiesPage::DaysOf(TClinicReport report) const {
    switch (report) {
    case TClinicReport::PercentInGoal:
        return PercentDays();
    case TClinicReport::LostToFollowUp:
        return LostDays();
    default:
        return {};
    }
}

void TUtilitiesPage::FocusDays(TClinicReport report) {
    // Reports without a day count also end up in the percentage field, so call this only for the
    // two that have one.
    QLineEdit* edit = report == TClinicReport::LostToFollowUp ? FUi->edtLTF : FUi->edtXDays;
    edit->setFocus();
    edit->selectAll();
}

// Chooses the visible panels before the reply is there. The second list is not cleared here, so
// its previous text remains until ShowReport replaces it.
void TUtilitiesPage::BeginReport(TClinicReport report) {
    TUtilitiesControls& u = *FUi;
    u.sbxXPC->show();
    switch (report) {
    case TClinicReport::PercentInGoal:
        // The old result is dropped at once. If no reply follows, a later lost-to-follow-up report
        // will not bring the empty panel back.
        FPercentShown = false;
        u.memXPC->clear();
        u.pnlPC->show();
        u.pnlTWeek->hide();
        break;
    case TClinicReport::ClinicLoad:
        // The percentage panel is only hidden and FPercentShown keeps its value: after a
        // percentage, then a clinic load, a lost-to-follow-up report shows the percentage again.
        u.pnlTWeek->show();
        u.pnlPC->hide();
        break;
    case TClinicReport::LostToFollowUp:
        // A percentage shown before stays beside the list, under its own heading.
        u.pnlPC->setVisible(FPercentShown);
        u.pnlTWeek->show();
        break;
    case TClinicReport::PoorControl:
        u.pnlTWeek->show();
        u.pnlPC->hide();
        break;
    }
}

void TUtilitiesPage::ShowReport(TClinicReport report, const QString& clinicName, const QString& days,
                                const QStringList& reply) {
    // The percentage reply carries its figure in the first line and the patients in the rest: of
    // four lines, one goes into the heading and three to the list. The other reports pass their
    // whole reply on, and even an empty one updates the heading and moves the focus.
    TUtilitiesControls& u = *FUi;
    switch (report) {
    case TClinicReport::PercentInGoal:
        // No lines at all: the heading stays as it was.
        if (reply.isEmpty())
            return;
        // Set only once a reply has arrived, so the panel counts as filled only when its heading
        // and list belong to the same report.
        FPercentShown = true;
        u.lblXPC->setText(PercentInGoalHeading(clinicName, days, reply.first()));
        for (const QString& line : ShownReportRows(reply.mid(1)))
            u.memXPC->appendPlainText(line);
        u.lblXPC->setFocus();
        return;
    case TClinicReport::ClinicLoad:
        u.lblBOX->setText(ClinicLoadHeading(clinicName));
        // Replaces the whole text, so unlike the percentage list this one needs no clearing
        // beforehand.
        u.memTWeek->setPlainText(ShownReportRows(reply).join(u'\n'));
        u.lblBOX->setFocus();
        return;
    case TClinicReport::LostToFollowUp:
        u.lblBOX->setText(LostToFollowUpHeading(clinicName));
        u.memTWeek->setPlainText(ShownReportRows(LostToFollowUpLines(reply)).join(u'\n'));
        u.lblBOX->setFocus();
        return;
    case TClinicReport::PoorControl:
        u.lblBOX->setText(PoorControlHeading(clinicName));
        u.memTWeek->setPlainText(ShownReportRows(PoorControlLines(reply)).join(u'\n'));
        u.lblBOX->setFocus();
        return;
    }
}

// Hovering a report's label explains it in place of the explanation shown before.
void TUtilitiesPage::PlaceLast4Heading() {
    // Runs on each resize, show, font or style change of the list. Both setters below are guarded
    // by a comparison, because setting an unchanged value could start another round of layout from
    // inside a resize event.
    TUtilitiesControls& u = *FUi;
    // The heading's cell begins where the list does; its text begins after margin and indent.
    const int indent = u.orbxPTlU->TabStopX(1) - u.lblLast4->contentsMargins().left() - u.lblLast4->margin();
    // A negative indent would tell QLabel to choose one itself, so the value is held at 0 or
    // above. With the stop at 280, a left contents margin of 2 and a margin of 3, the indent is
    // 275.
    if (u.lblLast4->indent() != indent)
        u.lblLast4->setIndent(std::max(0, indent));
    // The list is never narrower than its digits column, whatever the font.
    const QWidget* list = u.orbxPTlU->ListBox();
    const int digits = u.orbxPTlU->fontMetrics().horizontalAdvance(QStringLiteral("00000"));
    // Adds up the digits column's start, five characters, the list's frame on both sides and a
    // vertical scroll bar: 280 + 40 + 2 + 16 = 338 pixels, for example.
    const int least = u.orbxPTlU->TabStopX(1) + digits + (list->width() - list->contentsRect().width()) +
                      style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    if (u.orbxPTlU->minimumWidth() != least)
        u.orbxPTlU->setMinimumWidth(least);
}

bool TUtilitiesPage::eventFilter(QObject* watched, QEvent* event) {
    TUtilitiesControls& u = *FUi;
    if (watched == u.orbxPTlU) {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::FontChange:
        case QEvent::StyleChange:
            PlaceLast4Heading();
            break;
        default:
            break;
        }
    }
    const bool enter = event->type() == QEvent::Enter;
    const bool leave = event->type() == QEvent::Leave;
    if (enter || leave) {
        // Both pointers stay null for the watched list and memos, so the mouse entering or leaving
        // those changes no explanation.
        QFrame* own = watched == u.lblPCGoalLast ? u.pnlPCExplain
                      : watched == u.lblTWeek    ? u.pnlLoadExplain
                      : watched == u.lblLost     ? u.pnlLostExplain
                                                 : nullptr;
        QFrame* other = watched == u.lblPCGoalLast ? u.pnlLoadExplain
                        : watched == u.lblTWeek    ? u.pnlPCExplain
                        : watched == u.lblLost     ? u.pnlLoadExplain
                                                   : nullptr;
        if (own) {
            // Entering shows the label's own explanation and leaving hides it again.
            own->setVisible(enter);
            if (enter)
                other->hide();
        }
    }
    // The comparison with the two memos already establishes the type, so the cast needs no runtime
    // check.
    if (event->type() == QEvent::FocusIn && (watched == u.memXPC || watched == u.memTWeek))
        static_cast<QPlainTextEdit*>(watched)->moveCursor(QTextCursor::Start);
    // The event is observed, not consumed: the watched control still handles it afterwards.
    return QWidget::eventFilter(watched, event);
}
