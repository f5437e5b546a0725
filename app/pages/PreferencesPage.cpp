/*
 * Builds the patient preferences form and moves its values between the widgets and the page's
 * owner. The constructor creates the controls section by section, lays them out in two columns and
 * wires them; after that the setters and getters work straight on the widgets, which hold all the
 * state except the NewPatient flag. User actions leave as signals, and the owner answers through
 * methods such as ShowDischarged. Many setters raise the same change signals as typing or clicking
 * does, so loading a record can look like editing to a listener. Dates are shown in display form
 * and converted back to the server's form when read.
 */
#include "app/pages/PreferencesPage.h"

#include "app/logic/visit/DrawDate.h"
#include "app/visit/PieceSafeInput.h"
#include "base/DateTexts.h"
#include "base/MessageBox.h"

#include <QFocusEvent>
#include <QTimer>

#include "app/pages/PageKit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace app;

// The widgets belong to their Qt parents, so destroying this struct deletes none of them. The
// pointers are null until the builders have run, which is why the constructor calls those before
// it connects anything.
struct TPreferencesControls {
    QPlainTextEdit* memRisks = nullptr;
    QCheckBox* ckbRiskNote = nullptr;
    QPlainTextEdit* memSpecial = nullptr;
    QCheckBox* ckbMsgMachine = nullptr;
    QCheckBox* ckbPeople = nullptr;
    QPlainTextEdit* memPeople = nullptr;
    QCheckBox* ckbAMMeds = nullptr;
    QGroupBox* gbxComplexity = nullptr;
    QRadioButton* rbStandard = nullptr;
    QRadioButton* rbComplex = nullptr;
    QCheckBox* ckbAgree = nullptr;
    QLabel* lblStart = nullptr;
    QLineEdit* edtStart = nullptr;
    QLabel* lblOrient = nullptr;
    QLineEdit* edtOrient = nullptr;
    QLabel* lblStop = nullptr;
    QLineEdit* edtStop = nullptr;
    QLabel* lblDuration = nullptr;
    QLineEdit* edtDuration = nullptr;
    QCheckBox* ckbUndetermined = nullptr;
    QCheckBox* ckbDC = nullptr;
    QCheckBox* ckbRestrict = nullptr;
    QFrame* pnlRestrict = nullptr;
    QCheckBox* ckbNoM = nullptr;
    QCheckBox* ckbNoT = nullptr;
    QCheckBox* ckbNoW = nullptr;
    QCheckBox* ckbNoTh = nullptr;
    QCheckBox* ckbNoF = nullptr;
    QPushButton* btnRestrict = nullptr;
    QPushButton* btnRestrictX = nullptr;
    QCheckBox* ckbBridge = nullptr;
    QCheckBox* ckbBridgeView = nullptr;
    QPushButton* btnApply = nullptr;
    QPushButton* btnSaveExit = nullptr;
    // EnterNewPatientMode sets it and no method clears it; eventFilter reads it.
    bool NewPatient = false; // the enrolment dates are required
};

namespace {

// "&OK" of the draw restrictions at its first width; "&Revise" is wider.
constexpr int kRestrictOkWidth = 20 + 30;

// Radio buttons of one group can only be all cleared with their exclusivity lifted.
void ClearRadios(std::initializer_list<QRadioButton*> buttons) {
    for (QRadioButton* button : buttons) {
        // An exclusive group ignores setChecked(false) on its checked button, so the rule is
        // lifted for that one call. It is put back at once, or a later click on one button would
        // leave the other checked as well.
        button->setAutoExclusive(false);
        button->setChecked(false);
        button->setAutoExclusive(true);
    }
}

// The three texts of the record top and the two message permissions.
QVBoxLayout* BuildTexts(TPreferencesControls& u, QWidget* owner) {
    u.memRisks =
        MakeMemo(owner, QStringLiteral("memRisks"), QStringLiteral("Secondary Indication(s) / Risks"));
    u.ckbRiskNote = MakeCheck(owner, QStringLiteral("ckbRiskNote"), QStringLiteral("Include in Note?"));
    u.ckbRiskNote->setChecked(true);
    u.memSpecial = MakeMemo(owner, QStringLiteral("memSpecial"), QStringLiteral("Special Instructions"));
    u.ckbMsgMachine =
        MakeCheck(owner, QStringLiteral("ckbMsgMachine"),
                  QStringLiteral("Pt has given permission to leave anticoag msg on msg machine"));
    u.ckbPeople =
        MakeCheck(owner, QStringLiteral("ckbPeople"),
                  QStringLiteral("Pt has given permission to leave msg with person(s) listed below:"));
    u.memPeople =
        MakeMemo(owner, QStringLiteral("memPeople"), QStringLiteral("Persons allowed to take a message"));
    // The memo starts closed to match the unticked ckbPeople. The toggled handler in the
    // constructor opens it, but that runs on a change only, so the first state has to be set here.
    u.memPeople->setReadOnly(true);
    u.memPeople->setEnabled(false);
    // Created here, so it follows the persons memo in the default tab order, although the
    // constructor places it in the other column.
    u.ckbAMMeds = MakeCheck(owner, QStringLiteral("ckbAMMeds"), QStringLiteral("Takes meds in A.M."));
    auto* texts = new QVBoxLayout;
    auto* riskRow = new QHBoxLayout;
    riskRow->addWidget(
        MakeLabel(owner, QStringLiteral("lblRisks"), QStringLiteral("Secondary Indication(s) / Risks:")));
    riskRow->addStretch();
    riskRow->addWidget(u.ckbRiskNote);
    texts->addLayout(riskRow);
    texts->addWidget(u.memRisks);
    texts->addWidget(
        MakeLabel(owner, QStringLiteral("lblSpecial"), QStringLiteral("Special  Instructions:")));
    texts->addWidget(u.memSpecial);
    texts->addWidget(u.ckbMsgMachine);
    texts->addWidget(u.ckbPeople);
    texts->addWidget(u.memPeople);
    return texts;
}

// The radio buttons are children of the group box, which makes them exclusive among themselves.
// ShowComplexity and ChosenComplexity number them 0 for Standard and 1 for Complex.
void BuildComplexity(TPreferencesControls& u, QWidget* owner) {
    u.gbxComplexity =
        MakeGroup(owner, QStringLiteral("gbxComplexity"), QStringLiteral("Level of complexity:"));
    u.rbStandard = MakeRadio(u.gbxComplexity, QStringLiteral("rbStandard"), QStringLiteral("Standard"));
    u.rbComplex = MakeRadio(u.gbxComplexity, QStringLiteral("rbComplex"), QStringLiteral("Complex"));
    auto* complexity = new QHBoxLayout(u.gbxComplexity);
    complexity->addWidget(u.rbStandard);
    complexity->addWidget(u.rbComplex);
}

// Agreement, the care dates and the discharge.
QGridLayout* BuildCareDates(TPreferencesControls& u, QWidget* owner) {
    u.ckbAgree = MakeCheck(owner, QStringLiteral("ckbAgree"), QStringLiteral("Signed Agreement"));
    u.lblStart = MakeLabel(owner, QStringLiteral("lblStart"), QStringLiteral("Start Date:"));
    u.edtStart = MakeEdit(owner, QStringLiteral("edtStart"), QStringLiteral("Start Date"));
    u.lblOrient = MakeLabel(owner, QStringLiteral("lblOrient"), QStringLiteral("Orientation Date:"));
    u.edtOrient = MakeEdit(owner, QStringLiteral("edtOrient"), QStringLiteral("Orientation Date"));
    u.lblStop = MakeLabel(owner, QStringLiteral("lblStop"), QStringLiteral("Stop Date:"));
    // Room for a short date with four year digits, the form the dates travel in.
    u.edtStop = MakeEdit(owner, QStringLiteral("edtStop"), QStringLiteral("Stop Date"), 10);
    // The stop date can be typed only while the patient is shown as discharged; ShowDischarged
    // opens and closes the field.
    u.edtStop->setEnabled(false);
    u.lblDuration = MakeLabel(owner, QStringLiteral("lblDuration"), QStringLiteral("Duration:"));
    u.edtDuration = MakeEdit(owner, QStringLiteral("edtDuration"), QStringLiteral("Duration"), 12);
    for (QLabel* label : {u.lblStart, u.lblOrient, u.lblStop, u.lblDuration})
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    u.ckbUndetermined = MakeCheck(owner, QStringLiteral("ckbUndetermined"), QStringLiteral("Undetermined"));
    // Even hidden, the box carries state: ShowStopDate ticks it for "Indefinite" and
    // ShowDischarged clears it. A hidden widget takes no room in the grid.
    u.ckbUndetermined->hide();
    u.ckbDC = MakeCheck(owner, QStringLiteral("ckbDC"), QStringLiteral("d/c from clinic"));
    auto* dates = new QGridLayout;
    dates->addWidget(u.lblStart, 0, 0);
    dates->addWidget(u.edtStart, 0, 1);
    dates->addWidget(u.lblOrient, 1, 0);
    dates->addWidget(u.edtOrient, 1, 1);
    dates->addWidget(u.lblStop, 2, 0);
    dates->addWidget(u.edtStop, 2, 1);
    dates->addWidget(u.ckbUndetermined, 2, 2);
    dates->addWidget(u.lblDuration, 3, 0);
    dates->addWidget(u.edtDuration, 3, 1);
    return dates;
}

// "Restrict draw days" and its panel of weekdays.
void BuildDrawRestriction(TPreferencesControls& u, QWidget* owner) {
    u.ckbRestrict = MakeCheck(owner, QStringLiteral("ckbRestrict"), QStringLiteral("Restrict draw days"));
    u.pnlRestrict = Named(new QFrame(owner), QStringLiteral("pnlRestrict"));
    u.pnlRestrict->setFrameShape(QFrame::StyledPanel);
    u.ckbNoM = MakeCheck(u.pnlRestrict, QStringLiteral("ckbNoM"), QStringLiteral("M"));
    u.ckbNoT = MakeCheck(u.pnlRestrict, QStringLiteral("ckbNoT"), QStringLiteral("T"));
    u.ckbNoW = MakeCheck(u.pnlRestrict, QStringLiteral("ckbNoW"), QStringLiteral("W"));
    u.ckbNoTh = MakeCheck(u.pnlRestrict, QStringLiteral("ckbNoTh"), QStringLiteral("Th"));
    u.ckbNoF = MakeCheck(u.pnlRestrict, QStringLiteral("ckbNoF"), QStringLiteral("F"));
    u.btnRestrict = MakeButton(u.pnlRestrict, QStringLiteral("btnRestrict"), QStringLiteral("&OK"));
    u.btnRestrict->setFixedWidth(kRestrictOkWidth);
    u.btnRestrictX = MakeButton(u.pnlRestrict, QStringLiteral("btnRestrictX"), QStringLiteral("X"),
                                QStringLiteral("Cancel draw restrictions"));
    u.btnRestrictX->setFixedWidth(28);
    auto* restrict = new QHBoxLayout(u.pnlRestrict);
    restrict->addWidget(
        MakeLabel(u.pnlRestrict, QStringLiteral("lblNoDraws"), QStringLiteral("No draws on:")));
    // The casts give the list one element type, since it mixes check boxes and push buttons.
    for (QWidget* box :
         {static_cast<QWidget*>(u.ckbNoM), static_cast<QWidget*>(u.ckbNoT), static_cast<QWidget*>(u.ckbNoW),
          static_cast<QWidget*>(u.ckbNoTh), static_cast<QWidget*>(u.ckbNoF),
          static_cast<QWidget*>(u.btnRestrict), static_cast<QWidget*>(u.btnRestrictX)})
        restrict->addWidget(box);
    // Hidden to match the unticked ckbRestrict, whose toggled signal shows and hides the panel
    // from then on.
    u.pnlRestrict->hide();
}

void BuildBridging(TPreferencesControls& u, QWidget* owner) {
    u.ckbBridge = MakeCheck(owner, QStringLiteral("ckbBridge"), QStringLiteral("Eligible for LMWH Bridging"));
    u.ckbBridgeView =
        MakeCheck(owner, QStringLiteral("ckbBridgeView"), QStringLiteral("View/Edit Bridging Comments"));
    // SetBridging shows this box when there are comments to view.
    u.ckbBridgeView->hide();
}

} // namespace

TPreferencesPage::TPreferencesPage(QWidget* parent)
    : QWidget(parent), FUi(std::make_unique<TPreferencesControls>()) {
    TPreferencesControls& u = *FUi;
    setObjectName(QStringLiteral("tsUp"));

    auto* heading =
        MakeLabel(this, QStringLiteral("lblUpHeading"), QStringLiteral("Update Patient Information"));
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    heading->setFont(headingFont);

    // The builders fill FUi, and their order is also the default tab order. The two that return a
    // layout leave it without a parent until it is added to a column below.
    QVBoxLayout* texts = BuildTexts(u, this);
    BuildComplexity(u, this);
    QGridLayout* dates = BuildCareDates(u, this);
    BuildDrawRestriction(u, this);
    BuildBridging(u, this);

    u.btnApply = MakeButton(this, QStringLiteral("btnApply"), QStringLiteral("&Apply"),
                            QStringLiteral("Apply changes and continue"));
    u.btnSaveExit =
        MakeButton(this, QStringLiteral("btnSaveExit"), QStringLiteral("&Save/Exit"),
                   QStringLiteral("Save changes and close the program.  No flowsheet entry is made."));

    auto* care = new QVBoxLayout;
    care->addWidget(u.ckbAMMeds);
    care->addWidget(u.gbxComplexity);
    care->addWidget(u.ckbAgree);
    care->addLayout(dates);
    care->addWidget(u.ckbDC);
    care->addWidget(u.ckbRestrict);
    care->addWidget(u.pnlRestrict);
    care->addWidget(u.ckbBridge);
    care->addWidget(u.ckbBridgeView);
    care->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(u.btnApply);
    buttons->addWidget(u.btnSaveExit);
    care->addLayout(buttons);

    auto* columns = new QHBoxLayout;
    // The texts and the care column share the width 3 to 2.
    columns->addLayout(texts, 3);
    columns->addSpacing(16);
    columns->addLayout(care, 2);
    auto* page = new QVBoxLayout(this);
    page->addWidget(heading);
    page->addLayout(columns);

    // toggled also reports changes made by code, so TickDischarged or ShowStopDate("Inactive")
    // raises DischargedChanged just as a click does, provided the box was not ticked already.
    connect(u.ckbDC, &QCheckBox::toggled, this, &TPreferencesPage::DischargedChanged);
    connect(u.memSpecial, &QPlainTextEdit::textChanged, this, &TPreferencesPage::SpecialInstructionsEdited);
    connect(u.memRisks, &QPlainTextEdit::textChanged, this, &TPreferencesPage::RisksEdited);
    connect(u.memPeople, &QPlainTextEdit::textChanged, this, &TPreferencesPage::PeopleEdited);
    // The persons memo is open only while the permission is given; withdrawing it clears the list.
    connect(u.ckbPeople, &QCheckBox::toggled, this, [this](bool on) {
        // Emptying a filled list also raises PeopleEdited through textChanged. Ticking the
        // permission again does not bring the names back.
        FUi->memPeople->setReadOnly(!on);
        FUi->memPeople->setEnabled(on);
        if (!on)
            FUi->memPeople->clear();
    });
    connect(u.btnApply, &QPushButton::clicked, this, &TPreferencesPage::ApplyClicked);
    WireChecks();
}

// The second half of the constructor's wiring; it needs every control to exist already.
void TPreferencesPage::WireChecks() {
    TPreferencesControls& u = *FUi;
    connect(u.btnSaveExit, &QPushButton::clicked, this, &TPreferencesPage::SaveExitClicked);
    // Unticking the box by hand just hides the panel: the weekday ticks stay and no signal is
    // sent. Clearing the days and reporting it is the work of the "X" button.
    connect(u.ckbRestrict, &QCheckBox::toggled, u.pnlRestrict, &QWidget::setVisible);
    // The panel stays open after "&OK", so the days can be changed and sent again with the same
    // button, now reading "&Revise". Each press sends the whole current choice, not the
    // difference.
    connect(u.btnRestrict, &QPushButton::clicked, this, [this] {
        FUi->btnRestrict->setFixedWidth(50);
        FUi->btnRestrict->setText(QStringLiteral("&Revise"));
        emit NoDrawDaysApplied(TickedNoDrawDays());
    });
    connect(u.btnRestrictX, &QPushButton::clicked, this, [this] {
        TPreferencesControls& c = *FUi;
        // Unticking fires toggled, which already hides the panel; the hide() further down repeats
        // that without effect.
        c.ckbRestrict->setChecked(false);
        c.btnRestrict->setFixedWidth(kRestrictOkWidth);
        c.btnRestrict->setText(QStringLiteral("&OK"));
        for (QCheckBox* box : {c.ckbNoM, c.ckbNoT, c.ckbNoW, c.ckbNoTh, c.ckbNoF})
            box->setChecked(false);
        c.pnlRestrict->hide();
        emit NoDrawDaysCancelled();
    });
    // These are the fields eventFilter checks for being left empty. The stop date is not among
    // them, so it may stay blank.
    for (QLineEdit* field : {u.edtStart, u.edtOrient, u.edtDuration})
        field->installEventFilter(this);
    // clicked comes from the user and not from setChecked, so filling the box through SetBridging
    // does not raise BridgingClicked.
    connect(u.ckbBridge, &QCheckBox::clicked, this, &TPreferencesPage::BridgingClicked);
    // The check box works like a push button: ticking it sends the request and it then unticks
    // itself. That unticking goes through setChecked, which raises no clicked, so the handler is
    // not entered again.
    connect(u.ckbBridgeView, &QCheckBox::clicked, this, [this](bool checked) {
        if (!checked)
            return;
        emit BridgingViewClicked();
        FUi->ckbBridgeView->setChecked(false);
    });
    // The memos' lines travel as "^"-pieces of the record top.
    for (QPlainTextEdit* memo : {u.memSpecial, u.memRisks, u.memPeople})
        RefusePieceDelimiters(memo);
}

// Warns when a required field is left empty and brings the focus back to it. Every path ends in
// the base class call, so the event still reaches the field and its own focus handling is done.
bool TPreferencesPage::eventFilter(QObject* watched, QEvent* event) {
    TPreferencesControls& u = *FUi;
    auto* field = qobject_cast<QLineEdit*>(watched);
    // Only emptiness is tested here: a single space or a word such as "pending" passes.
    if (!field || event->type() != QEvent::FocusOut || !field->text().isEmpty())
        return QWidget::eventFilter(watched, event);
    // Only a move to another control of the window is a leaving; a box or another window
    // taking the focus is not.
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    // Without this, switching to another program or opening a popup over an empty field would
    // raise the warning.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return QWidget::eventFilter(watched, event);
    QString caption, text;
    // The start date is demanded for every patient, the orientation date and the duration only
    // once EnterNewPatientMode has run.
    if (field == u.edtStart) {
        caption = QStringLiteral("Start Date Required");
        text = QStringLiteral(
            "You must supply a Start Date.\r\nPlease enter valid date (or \u201Cpending,\u201D "
            "\u201Crefused,\u201D or \u201Cunknown\u201D)...");
    } else if (field == u.edtOrient && u.NewPatient) {
        caption = QStringLiteral("Orientation Date Required");
        text =
            QStringLiteral("Orientation Date is required for New Patients.\r\nPlease choose a valid date...");
    } else if (field == u.edtDuration && u.NewPatient) {
        caption = QStringLiteral("Duration Required");
        text = QStringLiteral(
            "Duration is required for New Patients.\r\nPlease enter valid number of days (or indefinite)...");
    } else {
        return QWidget::eventFilter(watched, event);
    }
    ShowMessageBox(text, caption, kMbWarning);
    // The focus is still on its way to another control while this event is handled, so the return
    // is queued for the next pass of the event loop. With the field as context, the call is
    // dropped if the field is destroyed before then.
    QTimer::singleShot(0, field, [field] { field->setFocus(); });
    return QWidget::eventFilter(watched, event);
}

// The flags go in weekday order, Monday first; swapping two would restrict the wrong day.
QString TPreferencesPage::TickedNoDrawDays() const {
    const TPreferencesControls& u = *FUi;
    return visit::NoDrawDaysFrom({u.ckbNoM->isChecked(), u.ckbNoT->isChecked(), u.ckbNoW->isChecked(),
                                  u.ckbNoTh->isChecked(), u.ckbNoF->isChecked()});
}

// Defined here, where TPreferencesControls is complete, because the owning pointer must be able to
// delete it.
TPreferencesPage::~TPreferencesPage() = default;

void TPreferencesPage::SetBridging(bool eligible, bool hasComments) {
    {
        // The block keeps toggled from being raised while a stored value is filled in. It ends
        // with the inner braces.
        const QSignalBlocker block(FUi->ckbBridge);
        FUi->ckbBridge->setChecked(eligible);
    }
    FUi->ckbBridgeView->setVisible(hasComments);
}

bool TPreferencesPage::BridgingEligible() const {
    return FUi->ckbBridge->isChecked();
}

// Takes the server's form and shows the display form; StartDate converts back, so callers deal in
// server dates both ways. Setting the text does not run the empty-field check, which waits for the
// focus to leave.
void TPreferencesPage::SetStartDate(const QString& date) {
    FUi->edtStart->setText(DisplayServerDate(date));
}

void TPreferencesPage::SetOrientationDate(const QString& date) {
    FUi->edtOrient->setText(DisplayServerDate(date));
}

void TPreferencesPage::SetDuration(const QString& duration) {
    FUi->edtDuration->setText(duration);
}

QString TPreferencesPage::StartDate() const {
    return ServerDateFromTyped(FUi->edtStart->text());
}

QString TPreferencesPage::OrientationDate() const {
    return ServerDateFromTyped(FUi->edtOrient->text());
}

QString TPreferencesPage::Duration() const {
    return FUi->edtDuration->text();
}

QString TPreferencesPage::StopDate() const {
    return ServerDateFromTyped(FUi->edtStop->text());
}

// The text is shown first and then, for two exact words, a box is ticked: "Indefinite" ticks
// ckbUndetermined and "Inactive" ticks ckbDC. The comparison is case-sensitive, and other values
// leave both boxes as they were. Ticking ckbDC raises DischargedChanged, and a listener that
// answers with ShowDischarged replaces the text just set with its date.
void TPreferencesPage::ShowStopDate(const QString& stop) {
    FUi->edtStop->setText(DisplayServerDate(stop));
    if (stop == u"Indefinite")
        FUi->ckbUndetermined->setChecked(true);
    else if (stop == u"Inactive")
        FUi->ckbDC->setChecked(true);
}

void TPreferencesPage::SetSignedAgreement(bool signedAgreement) {
    FUi->ckbAgree->setChecked(signedAgreement);
}

bool TPreferencesPage::SignedAgreement() const {
    return FUi->ckbAgree->isChecked();
}

void TPreferencesPage::SetMessageMachine(bool allowed) {
    FUi->ckbMsgMachine->setChecked(allowed);
}

bool TPreferencesPage::MessageMachine() const {
    return FUi->ckbMsgMachine->isChecked();
}

void TPreferencesPage::SetMorningMeds(bool morning) {
    FUi->ckbAMMeds->setChecked(morning);
}

bool TPreferencesPage::MorningMeds() const {
    return FUi->ckbAMMeds->isChecked();
}

// Level 2 stands for a discharged patient: neither radio button is checked and ckbDC is ticked.
// Any other number outside 0 to 2 changes nothing.
void TPreferencesPage::ShowComplexity(int level) {
    if (level == 0) {
        FUi->rbStandard->setChecked(true);
    } else if (level == 1) {
        FUi->rbComplex->setChecked(true);
    } else if (level == 2) {
        // Cleared before the tick, so that a listener called by DischargedChanged already reads -1
        // from ChosenComplexity.
        ClearRadios({FUi->rbComplex, FUi->rbStandard});
        FUi->ckbDC->setChecked(true);
    }
}

// Returns -1 when neither button is checked, as after ShowComplexity(2). The level 2 itself does
// not come back from here; Discharged tells that case.
int TPreferencesPage::ChosenComplexity() const {
    if (FUi->rbStandard->isChecked())
        return 0;
    if (FUi->rbComplex->isChecked())
        return 1;
    return -1;
}

bool TPreferencesPage::Discharged() const {
    return FUi->ckbDC->isChecked();
}

// Raises DischargedChanged if the box was not ticked yet; a repeated call is silent.
void TPreferencesPage::TickDischarged() {
    FUi->ckbDC->setChecked(true);
}

// Brings the dependent fields in line with the discharge state. It leaves ckbDC itself alone, so
// it can be called in answer to DischargedChanged without starting another round.
void TPreferencesPage::ShowDischarged(bool discharged, const QDate& today) {
    TPreferencesControls& u = *FUi;
    if (discharged) {
        u.ckbUndetermined->setChecked(false);
        // The duration is locked but keeps its text, so undoing the discharge shows the old value
        // again.
        u.edtDuration->setEnabled(false);
        u.edtStop->setEnabled(true);
        u.edtStop->setText(DisplayDateText(today));
        ClearRadios({u.rbComplex, u.rbStandard});
        u.rbComplex->setEnabled(false);
        u.rbStandard->setEnabled(false);
        return;
    }
    u.edtDuration->setEnabled(true);
    u.edtStop->clear();
    u.edtStop->setEnabled(false);
    u.rbComplex->setEnabled(true);
    u.rbStandard->setEnabled(true);
    // The earlier level is not remembered: a patient set to Complex, then discharged and
    // reinstated, comes back as Standard.
    u.rbStandard->setChecked(true);
}

// Shows a stored restriction, with the digits 1 to 5 standing for Monday to Friday: "135" ticks M,
// W and F. Other characters are ignored, and a day not named keeps the tick it had. No signal of
// the page is sent, since nothing new was chosen.
void TPreferencesPage::ShowNoDrawDays(const QString& digits) {
    TPreferencesControls& u = *FUi;
    const std::pair<QChar, QCheckBox*> days[] = {
        {u'1', u.ckbNoM}, {u'2', u.ckbNoT}, {u'3', u.ckbNoW}, {u'4', u.ckbNoTh}, {u'5', u.ckbNoF}};
    for (const auto& [digit, box] : days)
        if (digits.contains(digit))
            box->setChecked(true);
    {
        // With toggled blocked, the panel is not shown by its connection, so show() below has to
        // do it.
        const QSignalBlocker block(u.ckbRestrict);
        u.ckbRestrict->setChecked(true);
    }
    u.pnlRestrict->show();
    // The button looks as it does after a press of "&OK", because the restriction shown is already
    // in force.
    u.btnRestrict->setFixedWidth(50);
    u.btnRestrict->setText(QStringLiteral("&Revise"));
}

bool TPreferencesPage::PeopleAllowed() const {
    return FUi->ckbPeople->isChecked();
}

// Withdrawing a permission that was given empties the persons memo through the toggled handler, so
// a text set earlier with SetPeople is lost then. Setting the state it already has does nothing.
void TPreferencesPage::SetPeopleAllowed(bool allowed) {
    FUi->ckbPeople->setChecked(allowed);
}

// Works while the memo is closed too, since read-only stops typing and not setPlainText.
// PeopleEdited is raised as it is for typing; SetRisks and SetSpecialInstructions raise their own
// signals in the same way.
void TPreferencesPage::SetPeople(const QString& text) {
    FUi->memPeople->setPlainText(text);
}

void TPreferencesPage::SetRisks(const QString& text) {
    FUi->memRisks->setPlainText(text);
}

void TPreferencesPage::SetSpecialInstructions(const QString& text) {
    FUi->memSpecial->setPlainText(text);
}

QString TPreferencesPage::People() const {
    return FUi->memPeople->toPlainText();
}

QString TPreferencesPage::Risks() const {
    return FUi->memRisks->toPlainText();
}

// This is the user's choice alone: the box starts ticked and no method of the page changes it.
bool TPreferencesPage::RisksInNote() const {
    return FUi->ckbRiskNote->isChecked();
}

QString TPreferencesPage::SpecialInstructions() const {
    return FUi->memSpecial->toPlainText();
}

// Marks the enrolment fields and turns on their empty-field checks. The start date gets no mark,
// although eventFilter demands it for every patient. The duration is not filled in, so leaving it
// empty brings the warning.
void TPreferencesPage::EnterNewPatientMode(const QString& entryDate) {
    TPreferencesControls& u = *FUi;
    u.NewPatient = true;
    app::MarkRequired(u.edtOrient, u.lblOrient);
    app::MarkRequired(u.edtDuration, u.lblDuration);
    // Each radio button is both field and caption, so the button itself turns yellow and its text
    // becomes "* Standard" or "* Complex".
    app::MarkRequired(u.rbStandard, u.rbStandard);
    app::MarkRequired(u.rbComplex, u.rbComplex);
    u.rbStandard->setChecked(true);
    // Checking Standard has already cleared Complex through the exclusive group, so this line just
    // states the result.
    u.rbComplex->setChecked(false);
    // Apply stays as the button to go on with; no method of the page enables Save/Exit again.
    u.btnSaveExit->setEnabled(false);
    // Both dates start as the entry date, so neither field warns unless the user empties it.
    u.edtOrient->setText(DisplayServerDate(entryDate));
    u.edtStart->setText(DisplayServerDate(entryDate));
}
