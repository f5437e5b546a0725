/*
 * Builds the Exit page and gives its owner narrow methods to fill, read and lock it. The Build
 * functions create the control groups, the constructor lays them out in three columns over the
 * note editor, and button clicks leave as signals for the owner to act on. State lives mainly in
 * the widgets; TExitControls adds the last accepted draw time, the encounter credit and the panels
 * hidden for a note, which let later calls undo or restore something. Several methods set the same
 * boxes, so the last call decides what is ticked and enabled.
 */
#include "app/pages/ExitPage.h"

#include "app/logic/visit/AppointmentTime.h"
#include "app/pages/ConsultPanel.h"

#include <QFocusEvent>

#include "app/pages/CompletedVisitLetterGroup.h"
#include "app/pages/MissedAppointmentLetterGroup.h"
#include "app/pages/NoteEditorGroup.h"
#include "app/pages/PageKit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

using namespace app;

// Holds pointers to the widgets plus the little state they cannot carry themselves. The page owns
// this struct, while the widgets belong to their Qt parents, so nothing is deleted through these
// pointers.
struct TExitControls {
    QFrame* pnlLettNote = nullptr;
    QPushButton* btnCV = nullptr;
    QPushButton* btnMA = nullptr;
    QPushButton* btnIntakeNote = nullptr;
    QPushButton* btnInterimNote = nullptr;
    QPushButton* btnDCstart = nullptr;
    QGroupBox* gbxNextDraw = nullptr;
    QDateEdit* dtpNextApp = nullptr;
    QTimeEdit* dtpAppTime = nullptr;
    QPushButton* btnPlus14 = nullptr;
    QPushButton* btnPlus28 = nullptr;
    QCheckBox* ckbCallback = nullptr;
    QFrame* pnlNoDraw = nullptr;
    QLabel* lblNoDraw = nullptr;
    QGroupBox* gbxLabs = nullptr;
    QCheckBox* ckbOrderINR = nullptr;
    QCheckBox* ckbOrderCBC = nullptr;
    QGroupBox* gbxPCE = nullptr;
    QRadioButton* rbPhoneS = nullptr;
    QRadioButton* rbPhoneC = nullptr;
    QRadioButton* rbOVisit = nullptr;
    QRadioButton* rbSoffice = nullptr;
    QRadioButton* rbOclass = nullptr;
    QRadioButton* rbLetter = nullptr;
    QCheckBox* ckbNone = nullptr;
    // The last draw time taken by the picker's handler or set by ShowDrawTime. It is what the
    // picker falls back to, so it has to be updated before the picker is.
    QTime AcceptedDrawTime = QTime(8, 0);
    // The last value given to ShowEncounterCredit, kept so that ShowHistoricalEntry(false) can
    // restore the encounter group after a historical entry has locked it.
    bool EncounterCredit = true;
    QLabel* lblICD = nullptr;
    QLineEdit* edtICD9 = nullptr;
    TNoteEditorGroup* gbxDC = nullptr;
    // What the note editor hid, to be shown again when it closes.
    QList<QWidget*> HiddenForNote;
    // Tells whether the note layout is on. It cannot be derived from HiddenForNote, which stays
    // empty when the panels were already hidden before the editor opened.
    bool NoteLayout = false;
    QPushButton* btnComp = nullptr;
    QPushButton* btnTempSave = nullptr;
    TConsultPanel* pnlConsult = nullptr;
};

namespace {

// The letters and the progress note.
void BuildLettersAndNotes(TExitControls& u, QWidget* owner) {
    u.pnlLettNote = Named(new QFrame(owner), QStringLiteral("pnlLettNote"));
    u.pnlLettNote->setFrameShape(QFrame::StyledPanel);
    // The letter after & in a caption is its Alt shortcut, and shortcuts are shared across the
    // window. Two enabled, visible controls with the same letter make it ambiguous, and the key
    // then no longer clicks either button, so a new caption needs a free letter.
    u.btnCV = MakeButton(u.pnlLettNote, QStringLiteral("btnCV"), QStringLiteral("Completed &Visit"));
    u.btnMA = MakeButton(u.pnlLettNote, QStringLiteral("btnMA"), QStringLiteral("Missed &Appointment "));
    u.btnIntakeNote =
        MakeButton(u.pnlLettNote, QStringLiteral("btnIntakeNote"), QStringLiteral("Inta&ke Note"));
    u.btnInterimNote =
        MakeButton(u.pnlLettNote, QStringLiteral("btnInterimNote"), QStringLiteral("Inte&rim Note"));
    u.btnDCstart = MakeButton(u.pnlLettNote, QStringLiteral("btnDCstart"), QStringLiteral("D&/C Note"));
    auto* letters = new QGridLayout(u.pnlLettNote);
    letters->addWidget(MakeLabel(u.pnlLettNote, QStringLiteral("lblLetters"), QStringLiteral("Letters:")), 0,
                       0);
    letters->addWidget(u.btnCV, 1, 0);
    letters->addWidget(u.btnMA, 2, 0);
    letters->addWidget(
        MakeLabel(u.pnlLettNote, QStringLiteral("lblNotes"), QStringLiteral("Progress Notes:")), 0, 1);
    letters->addWidget(u.btnIntakeNote, 1, 1);
    letters->addWidget(u.btnInterimNote, 2, 1);
    letters->addWidget(u.btnDCstart, 3, 1);
}

// "Return for INR Draw": date, time (for clinics that use draw times) and the shortcuts.
void BuildNextDraw(TExitControls& u, QWidget* owner) {
    u.gbxNextDraw = MakeGroup(owner, QStringLiteral("gbxNextDraw"), QStringLiteral("Return for INR Draw"));
    u.dtpNextApp =
        MakeDatePicker(u.gbxNextDraw, QStringLiteral("dtpNextApp"), QStringLiteral("Next draw date"));
    u.dtpAppTime =
        MakeTimePicker(u.gbxNextDraw, QStringLiteral("dtpAppTime"), QStringLiteral("Next draw time"));
    // The time a record without one opens with (not midnight, which no clinic draws at).
    u.dtpAppTime->setTime(u.AcceptedDrawTime);
    // Starts disabled and hidden, which DrawTimeShown reports as "no draw times". ShowDrawTimes
    // changes both together when the clinic uses them.
    u.dtpAppTime->setEnabled(false);
    u.dtpAppTime->hide();
    u.btnPlus14 = MakeButton(u.gbxNextDraw, QStringLiteral("btnPlus14"), QStringLiteral("+ &14 days"));
    u.btnPlus28 = MakeButton(u.gbxNextDraw, QStringLiteral("btnPlus28"), QStringLiteral("+ &28 days"));
    u.ckbCallback =
        MakeCheck(u.gbxNextDraw, QStringLiteral("ckbCallback"), QStringLiteral("next day callback"));
    auto* draw = new QGridLayout(u.gbxNextDraw);
    draw->addWidget(u.dtpNextApp, 0, 0);
    draw->addWidget(u.dtpAppTime, 0, 1);
    draw->addWidget(u.btnPlus14, 1, 0);
    draw->addWidget(u.btnPlus28, 1, 1);
    draw->addWidget(u.ckbCallback, 2, 0, 1, 2);
    u.gbxNextDraw->setFixedWidth(220);
}

// "Do NOT draw on:", shown for a patient with draw restrictions.
void BuildNoDraw(TExitControls& u, QWidget* owner) {
    u.pnlNoDraw = Named(new QFrame(owner), QStringLiteral("pnlNoDraw"));
    u.lblNoDraw = MakeLabel(u.pnlNoDraw, QStringLiteral("lblNoDraw"));
    auto* noDraw = new QHBoxLayout(u.pnlNoDraw);
    noDraw->addWidget(
        MakeLabel(u.pnlNoDraw, QStringLiteral("lblNoDrawCap"), QStringLiteral("Do NOT draw on:")));
    noDraw->addWidget(u.lblNoDraw);
    noDraw->addStretch();
    u.pnlNoDraw->hide();
}

// The lab orders placed with the visit.
void BuildLabs(TExitControls& u, QWidget* owner) {
    u.gbxLabs = MakeGroup(owner, QStringLiteral("gbxLabs"), QStringLiteral("Labs"));
    u.ckbOrderINR =
        MakeCheck(u.gbxLabs, QStringLiteral("ckbOrderINR"), QStringLiteral("Order Local &INR draw"));
    u.ckbOrderCBC = MakeCheck(u.gbxLabs, QStringLiteral("ckbOrderCBC"), QStringLiteral("Order Local C&BC"));
    auto* labs = new QVBoxLayout(u.gbxLabs);
    labs->addWidget(u.ckbOrderINR);
    labs->addWidget(u.ckbOrderCBC);
}

// The encounter data filed with the visit.
void BuildEncounterData(TExitControls& u, QWidget* owner) {
    u.gbxPCE = MakeGroup(owner, QStringLiteral("gbxPCE"), QStringLiteral("VQE Data"));
    u.rbPhoneS = MakeRadio(u.gbxPCE, QStringLiteral("rbPhoneS"), QStringLiteral("&simple"));
    u.rbPhoneC = MakeRadio(u.gbxPCE, QStringLiteral("rbPhoneC"), QStringLiteral("co&mplex"));
    u.rbOVisit = MakeRadio(u.gbxPCE, QStringLiteral("rbOVisit"), QStringLiteral("i&nitial office"));
    u.rbSoffice = MakeRadio(u.gbxPCE, QStringLiteral("rbSoffice"), QStringLiteral("subse&quent office"));
    u.rbOclass = MakeRadio(u.gbxPCE, QStringLiteral("rbOclass"), QStringLiteral("&orientation class"));
    u.rbLetter = MakeRadio(u.gbxPCE, QStringLiteral("rbLetter"), QStringLiteral("&letter sent"));
    u.ckbNone =
        MakeCheck(u.gbxPCE, QStringLiteral("ckbNone"), QStringLiteral("Do not file data for this visit"));
    u.lblICD = MakeLabel(u.gbxPCE, QStringLiteral("lblICD"), QStringLiteral("Primary ICD-9:"));
    u.edtICD9 = MakeEdit(u.gbxPCE, QStringLiteral("edtICD9"), QStringLiteral("Primary diagnosis code"), 8);
    // Read-only stops typing, not setText, so SetDiagnosisCode and OfferDiagnosisCode still fill
    // the field.
    u.edtICD9->setReadOnly(true);
    auto* pce = new QGridLayout(u.gbxPCE);
    pce->addWidget(MakeLabel(u.gbxPCE, QStringLiteral("lblPhone"), QStringLiteral("Phone:")), 0, 0);
    pce->addWidget(u.rbPhoneS, 0, 1);
    pce->addWidget(u.rbPhoneC, 0, 2);
    pce->addWidget(MakeLabel(u.gbxPCE, QStringLiteral("lblVisit"), QStringLiteral("Visit:")), 1, 0);
    pce->addWidget(u.rbOVisit, 1, 1);
    pce->addWidget(u.rbSoffice, 1, 2);
    pce->addWidget(u.rbOclass, 1, 3);
    pce->addWidget(MakeLabel(u.gbxPCE, QStringLiteral("lblLetter"), QStringLiteral("Letter:")), 2, 0);
    pce->addWidget(u.rbLetter, 2, 1);
    pce->addWidget(u.ckbNone, 3, 0, 1, 4);
    pce->addWidget(u.lblICD, 4, 0, 1, 2, Qt::AlignRight);
    pce->addWidget(u.edtICD9, 4, 2);
}

} // namespace

TExitPage::TExitPage(QWidget* parent) : QWidget(parent), FUi(std::make_unique<TExitControls>()) {
    TExitControls& u = *FUi;
    setObjectName(QStringLiteral("tsExit"));

    BuildLettersAndNotes(u, this);
    BuildNextDraw(u, this);
    BuildNoDraw(u, this);
    BuildLabs(u, this);
    BuildEncounterData(u, this);
    u.gbxDC = new TNoteEditorGroup(this);

    u.btnComp = MakeButton(this, QStringLiteral("btnComp"), QStringLiteral("&Complete visit"));
    u.btnTempSave = MakeButton(this, QStringLiteral("btnTempSave"), QStringLiteral("&Temp Save"));

    u.pnlConsult = new TConsultPanel(this);

    auto* left = new QVBoxLayout;
    left->addWidget(u.pnlLettNote);
    // Adds the letter groups to the left column at this point. The order of the calls is the order
    // on screen: they come between the letter buttons and the consult panel.
    BuildLetterGroups(left);
    left->addWidget(u.pnlConsult);
    left->addStretch();
    auto* middle = new QVBoxLayout;
    middle->addWidget(u.gbxNextDraw);
    // While hidden, the panel takes no room in the column, so the labs group moves up directly
    // below the next draw.
    middle->addWidget(u.pnlNoDraw);
    middle->addWidget(u.gbxLabs);
    middle->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(u.gbxPCE);
    right->addStretch();
    auto* finish = new QHBoxLayout;
    finish->addStretch();
    finish->addWidget(u.btnTempSave);
    finish->addWidget(u.btnComp);
    right->addLayout(finish);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 2);
    columns->addLayout(middle, 1);
    columns->addLayout(right, 2);
    // The note editor takes the page below the columns, or all of it when they are hidden.
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addLayout(columns);
    page->addWidget(u.gbxDC, 1);

    connect(u.btnIntakeNote, &QPushButton::clicked, this,
            [this] { emit NoteButtonClicked(TNoteButton::Intake); });
    connect(u.btnInterimNote, &QPushButton::clicked, this,
            [this] { emit NoteButtonClicked(TNoteButton::Interim); });
    connect(u.btnDCstart, &QPushButton::clicked, this,
            [this] { emit NoteButtonClicked(TNoteButton::Discharge); });
    // Only reports the shortcut; the date itself changes through ShowNextDraw.
    connect(u.btnPlus14, &QPushButton::clicked, this, [this] { emit PlusDaysClicked(14); });
    connect(u.btnPlus28, &QPushButton::clicked, this, [this] { emit PlusDaysClicked(28); });
    connect(u.btnComp, &QPushButton::clicked, this, &TExitPage::CompleteClicked);
    connect(u.btnTempSave, &QPushButton::clicked, this, &TExitPage::TempSaveClicked);
    // Lets eventFilter see the date picker lose the focus, which is where NextDrawLeft comes from.
    u.dtpNextApp->installEventFilter(this);
    // Draw times stay within clinic hours: a time outside them gives way to the last one taken.
    connect(u.dtpAppTime, &QTimeEdit::timeChanged, this, [this](const QTime& time) {
        TExitControls& c = *FUi;
        // Ends the nested call that setTime below causes, and also makes ShowDrawTime's own change
        // pass without a check.
        if (time == c.AcceptedDrawTime)
            return;
        const QTime kept = visit::AcceptedAppointmentTime(time, c.AcceptedDrawTime);
        // Stored before the picker is corrected. If 8:00 was the last time taken and a refused
        // time is entered, kept is 8:00; setTime then emits timeChanged with 8:00, which equals
        // the stored time and stops there.
        c.AcceptedDrawTime = kept;
        if (kept != time)
            c.dtpAppTime->setTime(kept);
    });
}

// Defined here because the unique_ptr needs the complete TExitControls to delete it, and that type
// is known only in this file.
TExitPage::~TExitPage() = default;

void TExitPage::EnableMissedAppointmentLetter(bool enabled) {
    FUi->btnMA->setEnabled(enabled);
}

QString TExitPage::DiagnosisCode() const {
    return FUi->edtICD9->text();
}

void TExitPage::SetDiagnosisCode(const QString& code) {
    FUi->edtICD9->setText(code);
}

// Reads the ticked radio button through a table. With none ticked, Kind keeps the default of
// TVisitKindChoice. NoFile is reported beside the kind and does not clear it, so a caller has to
// look at both.
completion::TVisitKindChoice TExitPage::VisitKindChoice() const {
    using completion::TVisitKind;
    const TExitControls& u = *FUi;
    const std::pair<QRadioButton*, TVisitKind> kinds[] = {
        {u.rbPhoneS, TVisitKind::PhoneSimple},      {u.rbPhoneC, TVisitKind::PhoneComplex},
        {u.rbOVisit, TVisitKind::InitialOffice},    {u.rbSoffice, TVisitKind::SubsequentOffice},
        {u.rbOclass, TVisitKind::OrientationClass}, {u.rbLetter, TVisitKind::Letter}};
    completion::TVisitKindChoice choice;
    for (const auto& [button, kind] : kinds)
        if (button->isChecked())
            choice.Kind = kind;
    choice.NoFile = u.ckbNone->isChecked();
    return choice;
}

bool TExitPage::EncounterDataEnabled() const {
    return FUi->gbxPCE->isEnabled();
}

// Fills the code only while the field is empty: offering one code and then another keeps the
// first. SetDiagnosisCode is the one that overwrites.
void TExitPage::OfferDiagnosisCode(const QString& code) {
    if (FUi->edtICD9->text().isEmpty())
        FUi->edtICD9->setText(code);
}

void TExitPage::ShowIndicationCaption(bool autoPrimary, bool icd10) {
    // autoPrimary is tested first and wins over icd10; the code version shows in the caption only
    // when the primary indication is not set automatically.
    FUi->lblICD->setText(autoPrimary ? QStringLiteral("Add'l Indication:")
                         : icd10     ? QStringLiteral("Primary ICD-10:")
                                     : QStringLiteral("Primary ICD-9:"));
}

void TExitPage::CheckNoFile() {
    FUi->ckbNone->setChecked(true);
}

void TExitPage::ShowNextDraw(const QDate& date) {
    FUi->dtpNextApp->setDate(date);
}

QDate TExitPage::NextDrawDate() const {
    return FUi->dtpNextApp->date();
}

void TExitPage::ShowDrawTimes(bool used) {
    FUi->dtpAppTime->setEnabled(used);
    FUi->dtpAppTime->setVisible(used);
    // The time takes the second column beside the date; the group grows only when the two
    // pickers need more than its usual width (the page has to fit a 1024-pixel screen).
    FUi->gbxNextDraw->layout()->invalidate();
    // The width is fixed, so it has to be worked out again on every change. A needed width of 260
    // gives 260, one of 200 still gives 220, and turning the times off returns to the 220 set when
    // the group was built.
    FUi->gbxNextDraw->setFixedWidth(used ? std::max(220, FUi->gbxNextDraw->layout()->totalSizeHint().width())
                                         : 220);
}

void TExitPage::ShowDrawTime(const QTime& time) {
    // Set before the picker so that its timeChanged handler finds the two equal and returns. A
    // stored time is thus shown as it is, even outside clinic hours; in the other order the
    // handler could replace it with the previous one.
    FUi->AcceptedDrawTime = time;
    FUi->dtpAppTime->setTime(time);
}

// The picker counts as shown when the clinic uses draw times, whichever page is in front.
bool TExitPage::DrawTimeShown() const {
    return !FUi->dtpAppTime->isHidden();
}

QTime TExitPage::DrawTime() const {
    return FUi->dtpAppTime->time();
}

bool TExitPage::NextDayCallback() const {
    return FUi->ckbCallback->isChecked();
}

void TExitPage::ShowNoDrawDays(const QString& text) {
    FUi->lblNoDraw->setText(text);
    FUi->pnlNoDraw->show();
}

void TExitPage::HideNoDrawDays() {
    FUi->pnlNoDraw->hide();
}

bool TExitPage::NoDrawDaysShown() const {
    // Looks at the panel's own flag, so the answer holds while another page is in front.
    return !FUi->pnlNoDraw->isHidden();
}

void TExitPage::FocusNextDraw() {
    FUi->dtpNextApp->setFocus();
}

// Reports that the user has left the next draw date. The filter runs before the picker handles the
// event itself, so NextDrawLeft is emitted ahead of the picker's own focus-out work. The event is
// then passed on, since swallowing it would leave the picker without that work.
bool TExitPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FUi->dtpNextApp && event->type() == QEvent::FocusOut) {
        // A box or another window taking the focus is no leaving.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            emit NextDrawLeft();
    }
    return QWidget::eventFilter(watched, event);
}

void TExitPage::ShowEncounterCredit(bool credit) {
    FUi->EncounterCredit = credit;
    EnableChildControls(FUi->gbxPCE, credit);
    // Overwrites whatever was ticked by hand: without credit the visit is marked as not to be
    // filed, with credit the mark is removed.
    FUi->ckbNone->setChecked(!credit);
}

// Locks the encounter group and the temporary save for a historical entry. EncounterCredit is left
// alone while locking, so switching back goes through ShowEncounterCredit with the remembered
// value. For a patient without credit the group therefore stays locked, and with credit the "do
// not file" tick is cleared.
void TExitPage::ShowHistoricalEntry(bool historical) {
    if (historical) {
        FUi->ckbNone->setChecked(true);
        EnableChildControls(FUi->gbxPCE, false);
    } else {
        ShowEncounterCredit(FUi->EncounterCredit);
    }
    FUi->btnTempSave->setEnabled(!historical);
}

void TExitPage::UncheckInrOrder() {
    FUi->ckbOrderINR->setChecked(false);
}

bool TExitPage::InrOrderChecked() const {
    return FUi->ckbOrderINR->isChecked();
}

bool TExitPage::CbcOrderChecked() const {
    return FUi->ckbOrderCBC->isChecked();
}

TLabOrderValues TExitPage::LabOrderValues() const {
    // Filled by position, so the order has to match TLabOrderValues; the three flags would swap
    // without a compile error. DrawTime is passed even when the clinic shows no times, and has a
    // meaning only together with DrawTimeShown.
    return {InrOrderChecked(), CbcOrderChecked(), NextDrawDate(), DrawTimeShown(), DrawTime()};
}

// Only takes choices away. A true argument changes nothing, so a box disabled earlier is not
// enabled again here; ShowDischarged with false does that.
void TExitPage::ShowLabOrderItems(bool inrOrderable, bool cbcOrderable) {
    if (!inrOrderable) {
        FUi->ckbOrderINR->setChecked(false);
        FUi->ckbOrderINR->setEnabled(false);
    }
    if (!cbcOrderable)
        FUi->ckbOrderCBC->setEnabled(false);
}

// Switches the page between a discharged and an active patient. On discharge the next draw
// disappears, both orders are unticked and locked, and the other arguments are not used. Going
// back does not restore earlier ticks but sets fresh defaults from the arguments, so choices made
// by hand before the switch are lost.
void TExitPage::ShowDischarged(bool discharged, bool inrOrderable, bool cbcOrderable, const QDate& nextDraw) {
    TExitControls& u = *FUi;
    u.dtpNextApp->setVisible(!discharged);
    u.gbxNextDraw->setVisible(!discharged);
    if (discharged) {
        for (QCheckBox* order : {u.ckbOrderINR, u.ckbOrderCBC}) {
            order->setChecked(false);
            order->setEnabled(false);
        }
        return;
    }
    u.ckbOrderINR->setEnabled(inrOrderable);
    // An INR order is preselected whenever it can be placed, while the CBC order below always
    // starts unticked and has to be chosen.
    u.ckbOrderINR->setChecked(inrOrderable);
    u.ckbOrderCBC->setEnabled(cbcOrderable);
    u.ckbOrderCBC->setChecked(false);
    u.dtpNextApp->setDate(nextDraw);
}

void TExitPage::EnterNewPatientMode(const QDate& entryDate) {
    FUi->gbxDC->MarkSignatureRequired();
    MarkRequired(FUi->dtpNextApp, FUi->gbxNextDraw);
    // An invalid entry date leaves the picker's present date in place.
    if (entryDate.isValid())
        FUi->dtpNextApp->setDate(entryDate);
}

void TExitPage::MakeStaticTextsReachable() {
    // The label joins the tab order only if it has text by now, so the restricted days have to be
    // shown before this call. An empty label would be a tab stop with nothing to read.
    if (!FUi->lblNoDraw->text().trimmed().isEmpty())
        FUi->lblNoDraw->setFocusPolicy(Qt::TabFocus);
}

TConsultPanel* TExitPage::ConsultPanel() const {
    return FUi->pnlConsult;
}

TNoteEditorGroup* TExitPage::NoteEditor() const {
    return FUi->gbxDC;
}

// Each call flips the layout: the first hides the panels for the note editor, the next brings them
// back. When closing, wholePage is ignored, because the list kept from opening already says what
// to show. Calls have to come in pairs; a second call meant to open the editor would close the
// layout instead.
void TExitPage::ToggleNotePanels(bool wholePage) {
    TExitControls& u = *FUi;
    if (u.NoteLayout) {
        // as_const keeps the loop from detaching, that is copying, the Qt list.
        for (QWidget* widget : std::as_const(u.HiddenForNote))
            widget->show();
        u.HiddenForNote.clear();
        u.NoteLayout = false;
        return;
    }
    // Only what is shown now is hidden, so closing the editor brings back exactly that (a
    // discharged patient's next draw stays hidden).
    QList<QWidget*> panels{u.pnlLettNote};
    if (wholePage)
        panels += {u.gbxNextDraw, u.gbxLabs, u.gbxPCE, u.btnTempSave, u.btnComp};
    for (QWidget* widget : panels) {
        // isHidden is true only for a widget hidden itself, not for one whose page is in the
        // background. With a discharged patient and wholePage set, gbxNextDraw is skipped here and
        // the other five panels go into the list.
        if (widget->isHidden())
            continue;
        widget->hide();
        u.HiddenForNote += widget;
    }
    u.NoteLayout = true;
}

void TExitPage::FocusNoteButton(TNoteButton button) {
    TExitControls& u = *FUi;
    QPushButton* target = button == TNoteButton::Intake    ? u.btnIntakeNote
                          : button == TNoteButton::Interim ? u.btnInterimNote
                                                           : u.btnDCstart;
    // The buttons sit in pnlLettNote, which ToggleNotePanels hides while a note is open. The panel
    // has to be shown again first, since a hidden button cannot take the focus at once.
    target->setFocus();
}

// Disabling lasts through ToggleNotePanels: showing the panel again makes the buttons visible but
// does not enable them.
void TExitPage::DisableNoteButtons() {
    for (QPushButton* button : {FUi->btnIntakeNote, FUi->btnInterimNote, FUi->btnDCstart})
        button->setEnabled(false);
}

bool TExitPage::NoteButtonEnabled(TNoteButton button) const {
    const TExitControls& u = *FUi;
    // isEnabled is also false when a parent of the button is disabled, so this tells whether the
    // button can be used now, not merely whether DisableNoteButtons was called. A value other than
    // Intake or Interim is taken as the discharge button, as in FocusNoteButton.
    return (button == TNoteButton::Intake    ? u.btnIntakeNote
            : button == TNoteButton::Interim ? u.btnInterimNote
                                             : u.btnDCstart)
        ->isEnabled();
}

void TExitPage::FocusCompleteVisit() {
    FUi->btnComp->setFocus();
}

bool TExitPage::InstructionsInNote() const {
    // One letter asking for its instructions in the note is enough; the caller does not learn
    // which of the two it was.
    return CompletedVisitLetter()->IncludeInNote() || MissedAppointmentLetter()->IncludeInNote();
}
