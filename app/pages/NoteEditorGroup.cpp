/*
 * Runs one signing form in two modes: a plain progress note, opened by OpenNote, and a clinic
 * discharge note, opened by OpenDischarge. In a discharge the user picks one reason, ViewEdit
 * turns it into text at the top of the editor, and the right button then asks for the signature
 * before it submits. The captions of the two lower buttons are state as well as text, because
 * LeftClicked and SignClicked decide by them what a click does. Several text and check box
 * handlers write the enabled state of the right button, so the last one to run decides it.
 */
#include "app/pages/NoteEditorGroup.h"

#include "app/logic/note/DischargeNote.h"
#include "app/logic/note/NoteComposition.h"
#include "app/pages/PageKit.h"
#include "base/DateTexts.h"
#include "base/MessageBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTextCursor>
#include <QVBoxLayout>

using namespace app;

namespace {

const QString kSignNoteHint =
    QStringLiteral("Click to apply your electronic signature to the Progress Note.");
const QString kSubmitNoteHint = QStringLiteral("Click to submit the changes to the Progress Note.");
const QString kViewEditHint = QStringLiteral("Click to view and edit Progress Note.");
const QString kCancelNoteHint = QStringLiteral("Click to discard changes to Progress Note.");
const QString kForSpecify = QStringLiteral("for (specify)");

// A caption of the signing panel's buttons: the hint that goes with it is the tool tip and the
// accessible description, the caption without its accelerator mark the accessible name.
void SetCaption(QPushButton* button, const QString& caption, const QString& hint) {
    button->setText(caption);
    button->setAccessibleDescription(hint);
    button->setToolTip(hint);
    // Works on a copy because remove changes the string in place: "&Cancel" is shown as the
    // caption and "Cancel" is spoken.
    QString spoken = caption;
    button->setAccessibleName(spoken.remove(u'&'));
}

} // namespace

// Raw pointers to the widgets plus the state of the open note. The widgets belong to their Qt
// parents, so this struct deletes nothing.
struct TNoteEditorControls {
    QPushButton* btnDCGClose = nullptr;
    QFrame* pnlDCTop = nullptr;
    QCheckBox* ckbPMove = nullptr;
    QLineEdit* edtPMove = nullptr;
    QCheckBox* ckbPViol = nullptr;
    QCheckBox* ckbPtDC = nullptr;
    QLineEdit* edtPDC = nullptr;
    QDateEdit* dtpDC = nullptr;
    QLabel* lblDCfor = nullptr;
    QPlainTextEdit* memDC = nullptr;
    QCheckBox* ckbOther = nullptr;
    QFrame* pnlDCedt = nullptr;
    QLabel* lblNBox = nullptr;
    QPlainTextEdit* memDCnote = nullptr;
    QFrame* pnlDCsign = nullptr;
    QLabel* lblSigDC = nullptr;
    QLineEdit* edtSigDC = nullptr;
    QPushButton* btnDC = nullptr;
    QPushButton* btnDCsign = nullptr;

    QString ClinicName;
    // The text ViewEdit built last. The editor's textChanged handler passes it to the signing rule
    // along with the current note.
    QString DischargeText;
    // Set at the end of a successful ViewEdit and reset by Discard and CloseDischarge.
    bool DischargeTextBuilt = false;
    // Tells the two modes apart. It stays set after the group closes, which is why DischargeOpen
    // also tests whether the group is hidden.
    bool Discharge = false;
    bool ScreenReader = false;

    // The boxes that exclude each other. Wiring, exclusion and UncheckReasons all loop over this
    // list, so a new reason must be added here to take part.
    QList<QCheckBox*> Reasons() const { return {ckbPMove, ckbPViol, ckbPtDC, ckbOther}; }
};

TNoteEditorGroup::TNoteEditorGroup(QWidget* parent)
    : QGroupBox(parent), FUi(std::make_unique<TNoteEditorControls>()) {
    setObjectName(QStringLiteral("gbxDC"));
    TNoteEditorControls& u = *FUi;
    u.btnDCGClose = MakeButton(this, QStringLiteral("btnDCGClose"), QStringLiteral("X"));
    u.btnDCGClose->setAccessibleName(QStringLiteral("Close the discharge note"));
    u.btnDCGClose->setFixedWidth(u.btnDCGClose->fontMetrics().horizontalAdvance(QStringLiteral("XXX")) + 12);
    // The three builders fill the pointers that the layout and the connections below use, so they
    // must run first.
    BuildReasons();
    BuildEditor();
    BuildSigning();

    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch();
    closeRow->addWidget(u.btnDCGClose);
    auto* group = new QVBoxLayout(this);
    group->addLayout(closeRow);
    group->addWidget(u.pnlDCTop);
    group->addWidget(u.pnlDCedt, 1);
    // Without the editor the reasons and the signing panel stay together at the top.
    group->addStretch(0);
    group->addWidget(u.pnlDCsign);

    WireReasons();
    // Runs for changes made by the program too, including ClearNote and the fill in ViewEdit. Code
    // that needs a definite state for the right button must set it after touching the text.
    connect(u.memDCnote, &QPlainTextEdit::textChanged, this, [this] {
        TNoteEditorControls& c = *FUi;
        c.btnDCsign->setEnabled(note::SignEnabledForNoteText(c.ckbOther->isChecked(),
                                                             c.memDCnote->toPlainText(), c.DischargeText));
    });
    connect(u.btnDC, &QPushButton::clicked, this, &TNoteEditorGroup::LeftClicked);
    connect(u.btnDCsign, &QPushButton::clicked, this, &TNoteEditorGroup::SignClicked);
    connect(u.btnDCGClose, &QPushButton::clicked, this, &TNoteEditorGroup::CloseDischarge);
    // Lets Enter in the signature field act as a submit; see eventFilter.
    u.edtSigDC->installEventFilter(this);

    SetLeftButton(kViewEditCaption);
    SetRightButton(kSignNoteCaption);
    hide();
}

TNoteEditorGroup::~TNoteEditorGroup() = default;

void TNoteEditorGroup::BuildReasons() {
    TNoteEditorControls& u = *FUi;
    u.pnlDCTop = Named(new QFrame(this), QStringLiteral("pnlDCTop"));
    QFrame* top = u.pnlDCTop;
    u.ckbPMove = MakeCheck(top, QStringLiteral("ckbPMove"),
                           QStringLiteral("Pt moved from service area; transferring management to:"));
    u.edtPMove = MakeEdit(top, QStringLiteral("edtPMove"), QStringLiteral("Transferring management to"));
    u.ckbPViol = MakeCheck(top, QStringLiteral("ckbPViol"),
                           QStringLiteral("Pt violated Anticoagulation Treatment Agreement"));
    u.ckbPtDC = MakeCheck(top, QStringLiteral("ckbPtDC"), QStringLiteral("D/C'd by"));
    u.edtPDC = MakeEdit(top, QStringLiteral("edtPDC"), QStringLiteral("Discontinued by"));
    u.dtpDC = MakeDatePicker(top, QStringLiteral("dtpDC"), QStringLiteral("Discontinued on"));
    u.lblDCfor = MakeLabel(top, QStringLiteral("lblDCfor"), kForSpecify);
    u.memDC = MakeMemo(top, QStringLiteral("memDC"), QStringLiteral("Reason for the discontinuation"));
    // Room for four lines of text plus 12 pixels: with a line spacing of 15 the memo is 72 pixels
    // high.
    u.memDC->setFixedHeight(u.memDC->fontMetrics().lineSpacing() * 4 + 12);
    u.ckbOther =
        MakeCheck(top, QStringLiteral("ckbOther"), QStringLiteral("other (Click View/Edit to specify)"));

    auto* grid = new QGridLayout(top);
    grid->addWidget(
        MakeLabel(top, QStringLiteral("lblDCSelect"),
                  QStringLiteral("Select the appropriate checkbox for this D/C note. (Must select one)")),
        0, 0, 1, 5);
    grid->addWidget(u.ckbPMove, 1, 0, 1, 3);
    grid->addWidget(u.edtPMove, 1, 3, 1, 2);
    grid->addWidget(u.ckbPViol, 2, 0, 1, 5);
    grid->addWidget(u.ckbPtDC, 3, 0);
    grid->addWidget(u.edtPDC, 3, 1);
    grid->addWidget(MakeLabel(top, QStringLiteral("lblDCon"), QStringLiteral("on")), 3, 2, Qt::AlignRight);
    grid->addWidget(u.dtpDC, 3, 3);
    grid->addWidget(u.lblDCfor, 3, 4);
    grid->addWidget(u.memDC, 4, 1, 1, 4);
    grid->addWidget(u.ckbOther, 5, 0, 1, 5);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(4, 1);

    // The inputs of a reason wait for its box.
    for (QWidget* input :
         {static_cast<QWidget*>(u.edtPMove), static_cast<QWidget*>(u.edtPDC), static_cast<QWidget*>(u.dtpDC)})
        input->setEnabled(false);
    // Shown while ckbPtDC is checked; ReasonClicked switches it.
    u.memDC->hide();
}

void TNoteEditorGroup::BuildEditor() {
    TNoteEditorControls& u = *FUi;
    u.pnlDCedt = Named(new QFrame(this), QStringLiteral("pnlDCedt"));
    u.lblNBox = MakeLabel(u.pnlDCedt, QStringLiteral("lblNBox"));
    u.memDCnote = MakeMemo(u.pnlDCedt, QStringLiteral("memDCnote"), QStringLiteral("Progress note"));
    // The note's columns line up only in a fixed-width font.
    QFont fixed = u.memDCnote->font();
    fixed.setFamily(QStringLiteral("Monospace"));
    fixed.setStyleHint(QFont::TypeWriter);
    u.memDCnote->setFont(fixed);
    // Wrapping would break the column alignment that the fixed font gives, so long lines scroll
    // sideways instead.
    u.memDCnote->setLineWrapMode(QPlainTextEdit::NoWrap);
    u.lblNBox->setBuddy(u.memDCnote);
    auto* editor = new QVBoxLayout(u.pnlDCedt);
    editor->setContentsMargins(0, 0, 0, 0);
    editor->addWidget(u.lblNBox);
    editor->addWidget(u.memDCnote, 1);
    u.pnlDCedt->hide();
}

void TNoteEditorGroup::BuildSigning() {
    TNoteEditorControls& u = *FUi;
    u.pnlDCsign = Named(new QFrame(this), QStringLiteral("pnlDCsign"));
    u.lblSigDC = MakeLabel(u.pnlDCsign, QStringLiteral("lblSigDC"), QStringLiteral("Sign:"));
    u.lblSigDC->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    u.edtSigDC =
        MakeEdit(u.pnlDCsign, QStringLiteral("edtSigDC"), QStringLiteral("Electronic Signature Code"));
    // The typed code is masked on screen; SignatureCode still returns the real text.
    u.edtSigDC->setEchoMode(QLineEdit::Password);
    u.lblSigDC->setBuddy(u.edtSigDC);
    u.btnDC = MakeButton(u.pnlDCsign, QStringLiteral("btnDC"), kViewEditCaption);
    u.btnDCsign = MakeButton(u.pnlDCsign, QStringLiteral("btnDCsign"), kSignNoteCaption);
    auto* sign = new QHBoxLayout(u.pnlDCsign);
    sign->setContentsMargins(0, 0, 0, 0);
    sign->addWidget(u.lblSigDC);
    sign->addWidget(u.edtSigDC);
    sign->addStretch();
    sign->addWidget(u.btnDC);
    sign->addWidget(u.btnDCsign);
}

void TNoteEditorGroup::WireReasons() {
    TNoteEditorControls& u = *FUi;
    for (QCheckBox* box : u.Reasons())
        connect(box, &QCheckBox::toggled, this, [this, box](bool checked) { ReasonClicked(box, checked); });
    connect(u.edtPMove, &QLineEdit::textChanged, this, [this](const QString& text) {
        FUi->btnDCsign->setEnabled(note::SignEnabledForDestination(text));
    });
    // One handler serves both inputs because the rule needs the name and the reason together,
    // whichever of them changed.
    const auto dischargedByChanged = [this] {
        TNoteEditorControls& c = *FUi;
        c.btnDCsign->setEnabled(note::SignEnabledForDischargedBy(c.edtPDC->text(), c.memDC->toPlainText()));
    };
    connect(u.edtPDC, &QLineEdit::textChanged, this, dischargedByChanged);
    connect(u.memDC, &QPlainTextEdit::textChanged, this, dischargedByChanged);
}

// Runs for each toggle, by the user or by the program. Checking ckbPViol while ckbPMove is on
// first re-enters this method for ckbPMove, which locks its input and disables signing; then the
// destination is cleared, and last the rule for ckbPViol enables signing. The rule of the new
// reason must stay at the end, or the clean-up would decide the button.
void TNoteEditorGroup::ReasonClicked(QObject* box, bool checked) {
    TNoteEditorControls& u = *FUi;
    if (checked) {
        // The reasons exclude each other: the others are unchecked (running their own rules)
        // and their inputs emptied before this one's rule applies.
        for (QCheckBox* other : u.Reasons())
            if (other != box && other->isChecked())
                other->setChecked(false);
        // Clearing a filled input fires its textChanged handler, which also writes the right
        // button. That is harmless here because the rule below for the newly checked box follows.
        if (box != u.ckbPMove)
            u.edtPMove->clear();
        if (box != u.ckbPtDC) {
            u.edtPDC->clear();
            u.memDC->clear();
            u.memDC->hide();
        }
    }
    if (box == u.ckbPMove) {
        u.edtPMove->setEnabled(checked);
        u.btnDCsign->setEnabled(checked && note::SignEnabledForDestination(u.edtPMove->text()));
    } else if (box == u.ckbPViol) {
        u.btnDCsign->setEnabled(checked);
    } else if (box == u.ckbPtDC) {
        u.edtPDC->setEnabled(checked);
        u.dtpDC->setEnabled(checked);
        if (checked) {
            // The colon is added once: "for (specify)" becomes "for (specify):" and keeps it after
            // the box is unchecked, so the test stops a second colon on the next check.
            if (!u.lblDCfor->text().endsWith(u':'))
                u.lblDCfor->setText(u.lblDCfor->text() + u':');
            u.memDC->show();
            // ckbOther gives way while this reason is on and returns when it is unchecked.
            u.ckbOther->hide();
            u.btnDCsign->setEnabled(
                note::SignEnabledForDischargedBy(u.edtPDC->text(), u.memDC->toPlainText()));
        } else {
            u.memDC->hide();
            u.memDC->clear();
            u.ckbOther->show();
            u.pnlDCedt->hide();
            // Must follow the clear above, whose textChanged handler can set the button by its own
            // rule.
            u.btnDCsign->setEnabled(false);
        }
    } else if (box == u.ckbOther && !checked) {
        // Checking ckbOther enables nothing by itself. ViewEdit has to start the note first, and
        // from then on the editor's textChanged rule judges the text.
        u.btnDCsign->setEnabled(false);
    }
}

// A box that changes runs ReasonClicked and so locks its own inputs; one that is already clear
// emits no signal.
void TNoteEditorGroup::UncheckReasons() {
    for (QCheckBox* box : FUi->Reasons())
        box->setChecked(false);
}

// Any caption other than kCancelNoteCaption gets the view and edit hint. The caption set here also
// selects between Discard and ViewEdit at the next click.
void TNoteEditorGroup::SetLeftButton(const QString& caption) {
    SetCaption(FUi->btnDC, caption, caption == kCancelNoteCaption ? kCancelNoteHint : kViewEditHint);
}

// Setting kSubmitNoteCaption arms the button: the next click emits SubmitRequested instead of
// asking for the signature.
void TNoteEditorGroup::SetRightButton(const QString& caption) {
    SetCaption(FUi->btnDCsign, caption, caption == kSubmitNoteCaption ? kSubmitNoteHint : kSignNoteHint);
}

// A plain note needs no reason and no first signing step, so the editor, the signature field and
// the submit caption are ready at once.
void TNoteEditorGroup::OpenNote(const QString& caption) {
    TNoteEditorControls& u = *FUi;
    u.Discharge = false;
    ClearNote();
    u.pnlDCTop->hide();
    u.btnDCGClose->hide();
    setTitle(caption);
    setAccessibleName(caption);
    u.pnlDCedt->show();
    u.btnDC->show();
    u.btnDC->setEnabled(true);
    ShowSignature(true);
    // Comes after ClearNote, whose textChanged handler may have switched the button off.
    u.btnDCsign->setEnabled(true);
    SetRightButton(kSubmitNoteCaption);
    SetLeftButton(kCancelNoteCaption);
    show();
}

void TNoteEditorGroup::OpenDischarge(const QString& clinicName, const QDateTime& now) {
    TNoteEditorControls& u = *FUi;
    u.Discharge = true;
    u.ClinicName = clinicName;
    ClearNote();
    // A discharge cannot be signed before a reason allows it. This follows ClearNote so that the
    // textChanged handler does not have the last word.
    u.btnDCsign->setEnabled(false);
    u.pnlDCTop->show();
    u.btnDCGClose->show();
    // For a clinic named "North" the title reads "D/C from North Anticoagulation Clinic note".
    const QString caption =
        QStringLiteral("D/C from ") + clinicName + QStringLiteral(" Anticoagulation Clinic note");
    setTitle(caption);
    setAccessibleName(caption);
    u.pnlDCedt->hide();
    ShowSignature(false);
    u.dtpDC->setDate(now.date());
    SetLeftButton(kViewEditCaption);
    SetRightButton(kSignNoteCaption);
    show();
    u.ckbPMove->setFocus();
}

bool TNoteEditorGroup::DischargeOpen() const {
    // isHidden looks at this group's own flag, so the answer stays true while a parent page is out
    // of view; isVisible would turn false there.
    return FUi->Discharge && !isHidden();
}

bool TNoteEditorGroup::NoteShown() const {
    return !isHidden() && !FUi->pnlDCedt->isHidden();
}

void TNoteEditorGroup::ClearNote() {
    FUi->memDCnote->clear();
}

// setPlainText replaces the whole document and is therefore kept for an empty one. Otherwise the
// lines start a new paragraph after what is held.
void TNoteEditorGroup::AppendNoteLines(const QStringList& lines) {
    QPlainTextEdit* memo = FUi->memDCnote;
    const QString added = note::NoteText(lines);
    if (memo->document()->isEmpty())
        memo->setPlainText(added);
    else
        memo->appendPlainText(added);
}

QStringList TNoteEditorGroup::NoteLines() const {
    return note::NoteLines(FUi->memDCnote->toPlainText());
}

QString TNoteEditorGroup::NoteText() const {
    return FUi->memDCnote->toPlainText();
}

void TNoteEditorGroup::SetNoteLabel(const QString& label) {
    FUi->lblNBox->setText(label);
    FUi->lblNBox->setAccessibleName(label);
}

QString TNoteEditorGroup::NoteLabel() const {
    return FUi->lblNBox->text();
}

void TNoteEditorGroup::FocusNote() {
    QPlainTextEdit* memo = FUi->memDCnote;
    memo->setFocus();
    // With a screen reader the cursor goes to the top so that reading starts at the first line;
    // otherwise it stays where it was.
    if (FUi->ScreenReader)
        memo->moveCursor(QTextCursor::Start);
}

void TNoteEditorGroup::SetScreenReaderActive(bool active) {
    FUi->ScreenReader = active;
}

QString TNoteEditorGroup::SignatureCode() const {
    return FUi->edtSigDC->text();
}

void TNoteEditorGroup::ClearSignature() {
    FUi->edtSigDC->clear();
}

void TNoteEditorGroup::FocusSignature() {
    FUi->edtSigDC->setFocus();
}

// Label and field are switched together, which lets SignatureShown test the field alone.
void TNoteEditorGroup::ShowSignature(bool shown) {
    FUi->lblSigDC->setVisible(shown);
    FUi->edtSigDC->setVisible(shown);
}

bool TNoteEditorGroup::SignatureShown() const {
    return !FUi->edtSigDC->isHidden();
}

void TNoteEditorGroup::MarkSignatureRequired() {
    MarkRequired(FUi->edtSigDC, FUi->lblSigDC);
}

bool TNoteEditorGroup::DischargeTextBuilt() const {
    return FUi->DischargeTextBuilt;
}

QString TNoteEditorGroup::DischargeText() const {
    return FUi->DischargeText;
}

// Gathers the chosen reason and its inputs, lets DischargeStart judge them, and on success swaps
// the reasons panel for the editor. Returns false, with the reasons still showing, when no text
// could be started.
bool TNoteEditorGroup::ViewEdit() {
    TNoteEditorControls& u = *FUi;
    // Hidden up front so that a failed start leaves no signature field; the success path shows it
    // again.
    ShowSignature(false);
    note::TDischargeInput input;
    input.ClinicName = u.ClinicName;
    if (u.ckbPMove->isChecked())
        input.Reason = note::TDischargeReason::Moved;
    else if (u.ckbPViol->isChecked())
        input.Reason = note::TDischargeReason::Violated;
    else if (u.ckbPtDC->isChecked())
        input.Reason = note::TDischargeReason::DischargedBy;
    else if (u.ckbOther->isChecked())
        input.Reason = note::TDischargeReason::Other;
    input.Destination = u.edtPMove->text();
    input.DischargedBy = u.edtPDC->text();
    input.DischargeDate = DisplayDateText(u.dtpDC->date());
    input.ReasonLines = note::NoteLines(u.memDC->toPlainText());

    const note::TDischargeStart start = note::DischargeStart(input);
    if (start.Text && input.Reason == note::TDischargeReason::Other)
        u.btnDCsign->setEnabled(true);
    // Warning and text are tested separately: a warning alone does not stop the note, a missing
    // text does.
    if (start.Warning)
        ShowMessageBox(start.Warning->Text, start.Warning->Caption, kMbWarning);
    if (!start.Text) {
        // A missing destination sends the user back to its field, and no reason at all resets the
        // captions. Other reasons return with nothing further changed.
        if (input.Reason == note::TDischargeReason::Moved) {
            u.edtPMove->setFocus();
        } else if (input.Reason == note::TDischargeReason::None) {
            SetLeftButton(kViewEditCaption);
            SetRightButton(kSignNoteCaption);
            ShowSignature(false);
        }
        return false;
    }

    // Stored before the editor is filled below, because that fires textChanged and its rule reads
    // this value.
    u.DischargeText = *start.Text;
    SetNoteLabel(QStringLiteral("Anticoag Discharge Note:"));
    u.pnlDCedt->show();
    u.pnlDCTop->hide();
    u.btnDCGClose->hide();
    ShowSignature(true);
    // From here a left click discards the note instead of building the text a second time.
    SetLeftButton(kCancelNoteCaption);
    u.btnDCsign->setEnabled(true);
    // The discharge text opens the note; what the editor held follows it.
    QStringList lines;
    note::AppendItem(lines, u.DischargeText);
    // Read before setPlainText wipes the editor. If it held "B" and "C", these two lines follow
    // the discharge text.
    const QStringList held = NoteLines();
    u.memDCnote->setPlainText(note::NoteText(lines + held));
    FocusNote();
    u.DischargeTextBuilt = true;
    return true;
}

// Serves both modes, as the left button reads kCancelNoteCaption in each. Closed goes out last,
// when the note is gone and DischargeOpen already answers false.
void TNoteEditorGroup::Discard() {
    TNoteEditorControls& u = *FUi;
    ClearNote();
    u.DischargeTextBuilt = false;
    u.pnlDCedt->hide();
    UncheckReasons();
    SetLeftButton(kViewEditCaption);
    SetRightButton(kSignNoteCaption);
    hide();
    ShowSignature(true);
    emit Closed();
}

void TNoteEditorGroup::CloseDischarge() {
    TNoteEditorControls& u = *FUi;
    hide();
    u.btnDC->setEnabled(true);
    // ViewEdit hides this button, so it is brought back for the next discharge.
    u.btnDCGClose->show();
    UncheckReasons();
    ClearNote();
    u.DischargeTextBuilt = false;
    SetRightButton(kSignNoteCaption);
    emit Closed();
}

// The caption is the switch; the result of ViewEdit is not needed because it has already shown any
// warning itself.
void TNoteEditorGroup::LeftClicked() {
    if (FUi->btnDC->text() == kCancelNoteCaption)
        Discard();
    else
        ViewEdit();
}

// Signing takes two clicks: the first shows the signature field and changes the caption, the
// second finds kSubmitNoteCaption and emits SubmitRequested. The code itself is not checked here.
void TNoteEditorGroup::SignClicked() {
    if (FUi->btnDCsign->text() == kSubmitNoteCaption) {
        emit SubmitRequested();
        return;
    }
    ShowSignature(true);
    SetRightButton(kSubmitNoteCaption);
    FocusSignature();
}

bool TNoteEditorGroup::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FUi->edtSigDC && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter submits whatever the right button read. The left button keeps its caption:
            // a refused code must still leave the note's "&Cancel" in reach.
            SetRightButton(kSubmitNoteCaption);
            // The click runs SignClicked, which now finds the submit caption and emits
            // SubmitRequested. With the button disabled nothing is sent.
            if (FUi->btnDCsign->isEnabled())
                FUi->btnDCsign->click();
            // The key is consumed even when nothing was submitted, so Enter goes no further than
            // this field.
            return true;
        }
    }
    return QGroupBox::eventFilter(watched, event);
}
