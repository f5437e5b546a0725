/*
 * Builds the strip that shows who the patient is, the last INR with its colour, and the choices of
 * clinic, INR goal and indication. Three builder functions fill THeaderControls, and the
 * constructor then arranges the parts and connects their signals. After that the setters write
 * straight into the widgets and the getters read from them, so the widgets are the store; the last
 * INR's date is also kept unformatted in FLastInrDate. What the user does in the choices goes out
 * as signals. Leaving a field is detected in three ways: application focus changes for the clinic,
 * the event filter for the goal, and the box's own Exited for the indication.
 */
#include "app/pages/HeaderPanel.h"

#include "app/logic/visit/DayFieldKeys.h"
#include "app/visit/PieceSafeInput.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include "app/logic/PieceText.h"
#include "app/logic/SiteParameters.h"
#include "app/pages/ElidedLabel.h"
#include "app/pages/PageKit.h"
#include "base/DateTexts.h"
#include "foundation/controls/KDComboBox.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPalette>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace app;

// Plain pointers for quick access. The widgets belong to their Qt parents, the header or
// pnlLastINR, so destroying this struct deletes none of them.
struct THeaderControls {
    QLabel* lblPtName = nullptr;
    QLabel* lblSSN = nullptr;
    QLabel* lblComplex = nullptr;
    TElidedLabel* lblAgree = nullptr;
    TElidedLabel* lblMsgMachine = nullptr;
    TElidedLabel* lblPeople = nullptr;
    QLabel* lblIncomplete = nullptr;
    QLabel* lblPoorControl = nullptr;
    QFrame* pnlLastINR = nullptr;
    QLabel* lblLastINRCap = nullptr;
    QLabel* lblLastINR = nullptr;
    QLabel* lblLastINRDate = nullptr;
    QLabel* lblAutoPrimCap = nullptr;
    TElidedLabel* lblAutoPrim = nullptr;
    QLabel* lblAutoSecCap = nullptr;
    TElidedLabel* lblAutoSec = nullptr;
    QLabel* lblSite = nullptr;
    TKDComboBox* cbxSite = nullptr;
    QLabel* lblGoal = nullptr;
    QComboBox* cbxINRGoal = nullptr;
    QLabel* lblIndic = nullptr;
    TKDComboBox* cbxIndic = nullptr;
};

namespace {

TElidedLabel* MakeLongText(QWidget* parent, const QString& name) {
    return Named(new TElidedLabel(parent), name);
}

// Name, identity number, the record's headline facts and the clinic's automatic indications.
QVBoxLayout* BuildIdentity(THeaderControls& u, QWidget* owner) {
    u.lblPtName = MakeLabel(owner, QStringLiteral("lblPtName"));
    QFont nameFont = u.lblPtName->font();
    nameFont.setBold(true);
    // The name is scaled from the label's own font, so it follows the application's font size: 10
    // points become 13.
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.3);
    u.lblPtName->setFont(nameFont);
    u.lblSSN = MakeLabel(owner, QStringLiteral("lblSSN"));
    u.lblComplex = MakeLabel(owner, QStringLiteral("lblComplex"), QStringLiteral("Complex Patient"));
    u.lblComplex->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
    u.lblComplex->hide();
    // The record's sentences and the indications can be long: they end in "…" when the window
    // is narrow, with the whole text in the tooltip and the accessible name.
    u.lblAgree = MakeLongText(owner, QStringLiteral("lblAgree"));
    u.lblMsgMachine = MakeLongText(owner, QStringLiteral("lblMsgMachine"));
    u.lblPeople = MakeLongText(owner, QStringLiteral("lblPeople"));
    // Stays hidden until ShowPeopleLine is called; SetPeopleText fills it without showing it.
    u.lblPeople->hide();
    u.lblIncomplete = MakeLabel(owner, QStringLiteral("lblIncomplete"), QStringLiteral("Incomplete Entry"));
    u.lblIncomplete->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
    u.lblIncomplete->hide();
    u.lblPoorControl = MakeLabel(owner, QStringLiteral("lblPoorControl"));
    // The separate disabled rule is what makes GreyOutPoorControl visible: a single colour for the
    // label would stay red when it is disabled.
    u.lblPoorControl->setStyleSheet(QStringLiteral("QLabel { color: #b00000; font-weight: bold; } "
                                                   "QLabel:disabled { color: palette(mid); }"));
    // The text comes from the caller, so it is shown literally and characters such as "<" are not
    // taken as markup.
    u.lblPoorControl->setTextFormat(Qt::PlainText);
    u.lblPoorControl->hide();

    u.lblAutoPrimCap =
        MakeLabel(owner, QStringLiteral("lblAutoPrimCap"), QStringLiteral("Primary Indication:"));
    u.lblAutoPrim = MakeLongText(owner, QStringLiteral("lblAutoPrim"));
    u.lblAutoSecCap =
        MakeLabel(owner, QStringLiteral("lblAutoSecCap"), QStringLiteral("Secondary Indication:"));
    u.lblAutoSec = MakeLongText(owner, QStringLiteral("lblAutoSec"));
    for (QLabel* label :
         std::initializer_list<QLabel*>{u.lblAutoPrimCap, u.lblAutoPrim, u.lblAutoSecCap, u.lblAutoSec})
        label->hide();

    auto* identity = new QVBoxLayout;
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(u.lblPtName);
    nameRow->addWidget(u.lblSSN);
    nameRow->addSpacing(12);
    nameRow->addWidget(u.lblComplex);
    nameRow->addWidget(u.lblIncomplete);
    nameRow->addWidget(u.lblPoorControl);
    nameRow->addStretch();
    identity->addLayout(nameRow);
    identity->addWidget(u.lblAgree);
    identity->addWidget(u.lblMsgMachine);
    identity->addWidget(u.lblPeople);
    auto* autoRow = new QHBoxLayout;
    // Both indication texts have stretch 1, so they share the spare width equally while their
    // captions keep their natural size.
    autoRow->addWidget(u.lblAutoPrimCap);
    autoRow->addWidget(u.lblAutoPrim, 1);
    autoRow->addSpacing(12);
    autoRow->addWidget(u.lblAutoSecCap);
    autoRow->addWidget(u.lblAutoSec, 1);
    identity->addLayout(autoRow);

    return identity;
}

// The last INR: caption, value and date on a panel that takes the INR's colour.
QFrame* BuildLastInr(THeaderControls& u, QWidget* owner) {
    u.pnlLastINR = Named(new QFrame(owner), QStringLiteral("pnlLastINR"));
    u.pnlLastINR->setFrameShape(QFrame::Panel);
    u.pnlLastINR->setFrameShadow(QFrame::Sunken);
    u.pnlLastINR->setAutoFillBackground(true);
    // The caption, value and date are children of the panel, not of the header, because the style
    // sheets in ShowLastInrColour reach them as its descendants.
    u.lblLastINRCap = MakeLabel(u.pnlLastINR, QStringLiteral("lblLastINRCap"), QStringLiteral("Last INR:"));
    u.lblLastINR = MakeLabel(u.pnlLastINR, QStringLiteral("lblLastINR"));
    QFont inrFont = u.lblLastINR->font();
    inrFont.setBold(true);
    u.lblLastINR->setFont(inrFont);
    u.lblLastINRDate = MakeLabel(u.pnlLastINR, QStringLiteral("lblLastINRDate"));
    auto* inrRow = new QHBoxLayout(u.pnlLastINR);
    inrRow->setContentsMargins(6, 2, 6, 2);
    inrRow->addWidget(u.lblLastINRCap);
    inrRow->addWidget(u.lblLastINR);
    inrRow->addWidget(u.lblLastINRDate);

    return u.pnlLastINR;
}

// The clinic, INR goal and indication choices with their captions.
QGridLayout* BuildChoices(THeaderControls& u, QWidget* owner) {
    // Captions are right-aligned next to their fields, so a "* " prefix grows them to the left.
    u.lblSite = MakeLabel(owner, QStringLiteral("lblSite"), QStringLiteral("Clinic Name:"));
    u.cbxSite = Named(new TKDComboBox(owner), QStringLiteral("cbxSite"));
    u.cbxSite->SetStyle(TKDComboStyle::orcsDropDown);
    // The name is piece 1 of a clinic record and is what the list shows; piece 2 is the id that
    // ClinicId returns.
    u.cbxSite->SetPieces(QStringLiteral("1"));
    u.cbxSite->SetSorted(true);
    u.cbxSite->SetListItemsOnly(true);
    u.cbxSite->SetCaption(QStringLiteral("Clinic Name"));
    u.lblGoal = MakeLabel(owner, QStringLiteral("lblGoal"), QStringLiteral("INR Goal:"));
    u.cbxINRGoal = Named(new QComboBox(owner), QStringLiteral("cbxINRGoal"));
    u.cbxINRGoal->setEditable(true);
    u.cbxINRGoal->addItems({QStringLiteral("1.5-2.5"), QStringLiteral("2.0-3.0"), QStringLiteral("2.5-3.5"),
                            QStringLiteral("Other")});
    // Adding items to an empty QComboBox selects the first one. Without this reset "1.5-2.5" would
    // stand as the goal before anyone had chosen it.
    u.cbxINRGoal->setCurrentIndex(-1);
    u.cbxINRGoal->setAccessibleName(QStringLiteral("INR Goal"));
    u.lblIndic = MakeLabel(owner, QStringLiteral("lblIndic"), QStringLiteral("Primary Indication:"));
    u.cbxIndic = Named(new TKDComboBox(owner), QStringLiteral("cbxIndic"));
    u.cbxIndic->SetStyle(TKDComboStyle::orcsDropDown);
    u.cbxIndic->SetPieces(QStringLiteral("1"));
    u.cbxIndic->SetDropDownCount(10);
    // The colour is read once, here; a later palette change does not reach the item tips through
    // this line.
    u.cbxIndic->SetItemTipColor(QGuiApplication::palette().color(QPalette::ToolTipBase));
    u.cbxIndic->SetCaption(QStringLiteral("Indication"));
    // Until the clinic's list arrives the built-in indications (without codes) are offered.
    u.cbxIndic->SetItems(BuiltInIndications());
    for (QLabel* label : {u.lblSite, u.lblGoal, u.lblIndic})
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* choices = new QGridLayout;
    choices->addWidget(u.lblSite, 0, 0);
    choices->addWidget(u.cbxSite, 0, 1);
    choices->addWidget(u.lblGoal, 1, 0);
    choices->addWidget(u.cbxINRGoal, 1, 1);
    choices->addWidget(u.lblIndic, 2, 0);
    choices->addWidget(u.cbxIndic, 2, 1);
    choices->setColumnMinimumWidth(1, 220);

    return choices;
}

} // namespace

// The widgets are built and given their first items before any signal is connected, so filling the
// lists is not reported as a user's change. The identity and choices layouts have no parent when
// they are returned; adding them to the row hands them over to this panel.
THeaderPanel::THeaderPanel(QWidget* parent) : QFrame(parent), FUi(std::make_unique<THeaderControls>()) {
    THeaderControls& u = *FUi;
    setObjectName(QStringLiteral("pnlHeader"));
    setFrameShape(QFrame::StyledPanel);
    QVBoxLayout* identity = BuildIdentity(u, this);
    QFrame* lastInr = BuildLastInr(u, this);
    QGridLayout* choices = BuildChoices(u, this);

    // The choices keep their height at the top, however many lines the identity column has.
    auto* choiceColumn = new QVBoxLayout;
    choiceColumn->addLayout(choices);
    choiceColumn->addStretch();
    auto* row = new QHBoxLayout(this);
    // Only the identity column stretches, so a wider window gives its extra room to the long texts
    // and not to the INR panel or the choices.
    row->addLayout(identity, 1);
    row->addWidget(lastInr, 0, Qt::AlignTop);
    row->addSpacing(12);
    row->addLayout(choiceColumn);

    connect(u.cbxSite, &TKDComboBox::Changed, this, &THeaderPanel::ClinicChanged);
    // The clinic list is left when the focus goes from it (or its drop-down) to another control
    // of this window, however it came and however it goes: Tab, a click, an access key.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // Moving from the box into its own drop-down is no exit, because both ends are held by the
        // clinic list. Nor is losing the focus altogether (now is null) or a dialog taking it,
        // since that control lies in another window.
        if (ClinicListHolds(old) && now && !ClinicListHolds(now) && now->window() == window())
            emit ClinicExited();
    });
    // QComboBox::activated reports a user's choice, even of the item already selected, and not an
    // index set by code. Loading a goal therefore does not count as touching it.
    connect(u.cbxINRGoal, &QComboBox::activated, this, &THeaderPanel::ChoiceTouched);
    connect(u.cbxIndic, &TKDComboBox::Clicked, this, &THeaderPanel::ChoiceTouched);
    // Otherwise pressing Enter on a typed goal would add it to the list of offered ranges.
    u.cbxINRGoal->setInsertPolicy(QComboBox::NoInsert);
    u.cbxINRGoal->installEventFilter(this);
    RefusePieceDelimiters(u.cbxINRGoal->lineEdit()); // pasted text too
    // The box and its line edit are separate objects and a filter sees only the events of the
    // object it is installed on, so both get one.
    u.cbxINRGoal->lineEdit()->installEventFilter(this);
    // This signal follows the text however it changes, by typing, by a pick or from code;
    // SetGoalQuietly exists to load a goal without it.
    connect(u.cbxINRGoal, &QComboBox::editTextChanged, this, &THeaderPanel::GoalChanged);
    // Reports a user's pick in addition to GoalChanged, so a listener can tell a chosen range from
    // one still being typed.
    connect(u.cbxINRGoal, &QComboBox::textActivated, this, &THeaderPanel::GoalPicked);
    // Entering the indication list makes it take only its own items.
    connect(u.cbxIndic, &TKDComboBox::Entered, this, [this] { FUi->cbxIndic->SetListItemsOnly(true); });
    connect(u.cbxIndic, &TKDComboBox::Changed, this, &THeaderPanel::IndicationPicked);
    connect(u.cbxIndic, &TKDComboBox::Exited, this, &THeaderPanel::IndicationLeft);
}

// Defined here, where THeaderControls is complete, because unique_ptr needs the full type to
// delete it.
THeaderPanel::~THeaderPanel() = default;

void THeaderPanel::ShowPatient(const QString& name, const QString& ssnText) {
    FUi->lblPtName->setText(name + u' ');
    FUi->lblSSN->setText(ssnText);
}

// The date is kept as it was received for LastInrDate, while the label gets the display form;
// reading it back from the label would return the formatted text.
void THeaderPanel::ShowLastInr(const QString& value, const QString& date) {
    FUi->lblLastINR->setText(value);
    FLastInrDate = date;
    FUi->lblLastINRDate->setText(DisplayServerDate(date));
    // With no date there is nothing to read out, so the label leaves the Tab order in case
    // MakeStaticTextsReachable had put it there.
    if (date.isEmpty())
        FUi->lblLastINRDate->setFocusPolicy(Qt::NoFocus);
}

QString THeaderPanel::LastInrValue() const {
    return FUi->lblLastINR->text();
}

QString THeaderPanel::LastInrDate() const {
    return FLastInrDate;
}

void THeaderPanel::SetLastInrCaption(const QString& caption) {
    FUi->lblLastINRCap->setText(caption);
}

// Unchanged returns without touching the style, so colours set by an earlier call stay. The style
// sheets select the panel by its object name, so renaming it in BuildLastInr would silently lose
// the colours.
void THeaderPanel::ShowLastInrColour(visit::TLastInrColour colour) {
    // The panel and its three labels take the colours together.
    switch (colour) {
    case visit::TLastInrColour::Unchanged:
        return;
    case visit::TLastInrColour::InGoal:
        FUi->pnlLastINR->setStyleSheet(
            QStringLiteral("#pnlLastINR { background: #c0dcc0; } #pnlLastINR QLabel { color: black; }"));
        return;
    case visit::TLastInrColour::OutOfGoal:
        FUi->pnlLastINR->setStyleSheet(
            QStringLiteral("#pnlLastINR { background: #ff0000; } #pnlLastINR QLabel { color: white; }"));
        return;
    }
}

// Level 1 shows "Complex Patient" and level 2 "Inactive Patient". Any other level hides the label;
// the text it is given then is not seen.
void THeaderPanel::ShowComplexity(int level) {
    FUi->lblComplex->setText(level == 2 ? QStringLiteral("Inactive Patient")
                                        : QStringLiteral("Complex Patient"));
    FUi->lblComplex->setVisible(level == 1 || level == 2);
}

void THeaderPanel::ShowAgreement(const QString& text) {
    FUi->lblAgree->SetFullText(text);
}

void THeaderPanel::ShowMessagePermission(const QString& text) {
    FUi->lblMsgMachine->SetFullText(text);
}

// Showing the line and setting its text are independent, so they can come in either order.
void THeaderPanel::ShowPeopleLine() {
    FUi->lblPeople->show();
}

void THeaderPanel::SetPeopleText(const QString& text) {
    FUi->lblPeople->SetFullText(text);
}

void THeaderPanel::ShowIncompleteEntry() {
    FUi->lblIncomplete->show();
}

// An empty indication hides its caption and text, so a later call can also take away what an
// earlier one showed. The caption of the choice below depends on the primary one alone: with it
// the choice becomes an additional indication, without it the choice is the primary.
void THeaderPanel::ShowAutoIndications(const QString& primary, const QString& secondary, bool newPatient) {
    const bool autoPrimary = !primary.isEmpty();
    FUi->lblAutoPrimCap->setVisible(autoPrimary);
    FUi->lblAutoPrim->setVisible(autoPrimary);
    FUi->lblAutoPrim->SetFullText(primary);
    const bool autoSecondary = !secondary.isEmpty();
    FUi->lblAutoSecCap->setVisible(autoSecondary);
    FUi->lblAutoSec->setVisible(autoSecondary);
    FUi->lblAutoSec->SetFullText(secondary);
    const QString caption =
        autoPrimary ? QStringLiteral("Add'l Indication:") : QStringLiteral("Primary Indication:");
    // The mark is read from the old caption before that is replaced, so a repeated call with
    // newPatient false keeps it. For example, "* Primary Indication:" becomes "* Add'l
    // Indication:" once there is an automatic primary indication.
    const bool marked = newPatient || FUi->lblIndic->text().startsWith(u'*');
    FUi->lblIndic->setText(marked ? QStringLiteral("* ") + caption : caption);
}

void THeaderPanel::MarkRequiredFields() {
    MarkRequired(FUi->cbxIndic, FUi->lblIndic);
    MarkRequired(FUi->cbxINRGoal, FUi->lblGoal);
    MarkRequired(FUi->cbxSite, FUi->lblSite);
}

// A single clinic leaves nothing to choose, so it is selected at once. With none or several, no
// selection is made here.
void THeaderPanel::SetClinics(const QStringList& lines) {
    FUi->cbxSite->SetItems(lines);
    if (FUi->cbxSite->Count() == 1)
        FUi->cbxSite->SetItemIndex(0);
}

int THeaderPanel::ClinicCount() const {
    return FUi->cbxSite->Count();
}

// A negative index asks for the selected clinic. If none is selected, or the index is past the end
// of the list, the result is empty. A record with the pieces North and 12 gives "12".
QString THeaderPanel::ClinicId(int index) const {
    const int line = index < 0 ? FUi->cbxSite->ItemIndex() : index;
    if (line < 0 || line >= FUi->cbxSite->Count())
        return {};
    return app::Pc(FUi->cbxSite->Record(line), 2);
}

QString THeaderPanel::ClinicText() const {
    return FUi->cbxSite->Text();
}

// The name must match piece 1 exactly, including case, and the first match wins if names repeat.
// An empty or unknown name leaves the current selection alone.
void THeaderPanel::SelectClinicNamed(const QString& name) {
    if (name.isEmpty())
        return;
    TKDComboBox* site = FUi->cbxSite;
    for (int i = 0; i < site->Count(); ++i) {
        if (app::Pc(site->Record(i), 1) == name) {
            site->SetItemIndex(i);
            return;
        }
    }
}

// The drop-down is tested on its own because isAncestorOf does not look across window boundaries.
// A null widget is never held, so focus arriving from outside the application does not count as
// leaving the list.
bool THeaderPanel::ClinicListHolds(const QWidget* widget) const {
    const TKDComboBox* site = FUi->cbxSite;
    const QWidget* dropDown = site->DropDownWindow();
    return widget &&
           (widget == site || site->isAncestorOf(widget) || (dropDown && dropDown->isAncestorOf(widget)));
}

void THeaderPanel::FocusClinic() {
    FUi->cbxSite->setFocus();
}

QString THeaderPanel::Goal() const {
    return FUi->cbxINRGoal->currentText();
}

// Only the box's own signals are blocked, so GoalChanged stays silent while the line edit still
// shows the new text. The block ends when the function returns.
void THeaderPanel::SetGoalQuietly(const QString& goal) {
    const QSignalBlocker block(FUi->cbxINRGoal);
    FUi->cbxINRGoal->setCurrentText(goal);
}

QString THeaderPanel::IndicationText() const {
    return FUi->cbxIndic->Text();
}

void THeaderPanel::SetIndicationText(const QString& text) {
    FUi->cbxIndic->SetTextAutoComplete(text);
}

// The text is read before the items are replaced and put back afterwards, so an indication entered
// while the built-in list was offered is carried over to the clinic's list. An empty text needs no
// restoring.
void THeaderPanel::SetIndications(const QStringList& items) {
    const QString text = FUi->cbxIndic->Text();
    FUi->cbxIndic->SetItems(items);
    if (!text.isEmpty())
        FUi->cbxIndic->SetTextAutoComplete(text);
}

QStringList THeaderPanel::Indications() const {
    return FUi->cbxIndic->Items();
}

// Unlike SetIndications this does not carry the old text over. The index refers to the new list,
// so the items must be set first.
void THeaderPanel::SetIndicationsSelecting(const QStringList& items, int index) {
    FUi->cbxIndic->SetItems(items);
    FUi->cbxIndic->SetItemIndex(index);
}

// Gives the whole record of the selected item, where IndicationText gives only the text in the
// box. It is empty when no list item is selected, even if the box holds some text.
QString THeaderPanel::IndicationLine() const {
    const int index = FUi->cbxIndic->ItemIndex();
    return index < 0 ? QString() : FUi->cbxIndic->Record(index);
}

void THeaderPanel::FocusGoal() {
    FUi->cbxINRGoal->setFocus();
}

void THeaderPanel::FocusIndication() {
    FUi->cbxIndic->setFocus();
}

bool THeaderPanel::eventFilter(QObject* watched, QEvent* event) {
    QComboBox* goal = FUi->cbxINRGoal;
    // Only a single printable character is checked, and returning true drops a refused one.
    // Backspace and Ctrl combinations arrive as control characters and arrow keys carry no text,
    // so they pass through.
    if (watched == goal->lineEdit() && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (text.size() == 1 && text.at(0).isPrint() && !visit::GoalKeyAccepts(text.at(0)))
            return true;
    }
    if ((watched == goal || watched == goal->lineEdit()) && event->type() == QEvent::FocusOut) {
        // A box, the list's own drop-down or another window taking the focus is no leaving.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Qt has already recorded the new focus widget when it sends FocusOut, so this is where
        // the focus is going. It is null when no widget takes over, which is not treated as
        // leaving; neither is a move between the box and its own line edit.
        QWidget* next = QApplication::focusWidget();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && next && next != goal &&
            !goal->isAncestorOf(next))
            emit GoalLeft();
    }
    // Also reached after GoalLeft: the event is not consumed, so the field still does its own
    // focus-out work.
    return QFrame::eventFilter(watched, event);
}

void THeaderPanel::MakeStaticTextsReachable() {
    THeaderControls& u = *FUi;
    for (QLabel* label :
         std::initializer_list<QLabel*>{u.lblPtName, u.lblComplex, u.lblSSN, u.lblMsgMachine, u.lblPeople,
                                        u.lblAgree, u.lblIncomplete, u.lblLastINR, u.lblLastINRDate})
        label->setFocusPolicy(Qt::TabFocus);
    // isHidden is true only for a label that was itself hidden, so this also works before the
    // window is on screen, when isVisible would be false for all of them. The automatic
    // indications must therefore be shown before this call to join the Tab order.
    for (QLabel* label :
         std::initializer_list<QLabel*>{u.lblAutoPrimCap, u.lblAutoPrim, u.lblAutoSecCap, u.lblAutoSec})
        if (!label->isHidden())
            label->setFocusPolicy(Qt::TabFocus);
}

// Enabling first undoes an earlier GreyOutPoorControl, so a new text appears in red again. An
// empty text hides the label.
void THeaderPanel::ShowPoorControl(const QString& text) {
    FUi->lblPoorControl->setEnabled(true);
    FUi->lblPoorControl->setText(text);
    FUi->lblPoorControl->setAccessibleName(text);
    FUi->lblPoorControl->setVisible(!text.isEmpty());
}

// The text stays readable in the muted colour of the label's disabled style, until the next
// ShowPoorControl enables it again.
void THeaderPanel::GreyOutPoorControl() {
    FUi->lblPoorControl->setEnabled(false);
}
