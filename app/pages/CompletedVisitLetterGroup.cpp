#include "app/pages/CompletedVisitLetterGroup.h"

#include "app/pages/LetterTextLimit.h"
#include "app/pages/PageKit.h"
#include "base/Clock.h"
#include "base/MessageBox.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace app;

namespace {

const QString kOk = QStringLiteral("&OK");
// OffersPrint compares the button's caption with this constant, so SetButton must set exactly this
// text.
const QString kPreviewPrint = QStringLiteral("&Preview/Print");

// The memo shows the sentence's CR LF line breaks as its lines.
QString AsMemoText(const QString& text) {
    QString memo = text;
    return memo.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

TCompletedVisitLetterGroup::TCompletedVisitLetterGroup(QWidget* parent)
    : QGroupBox(QStringLiteral("Completed Visit Letter"), parent) {
    setObjectName(QStringLiteral("gbxCA"));
    rbMC = MakeRadio(this, QStringLiteral("rbMC"), QStringLiteral("&Meds Changed"));
    rbNoMC = MakeRadio(this, QStringLiteral("rbNoMC"), QStringLiteral("&No Med Change"));
    // Both may be unchecked (a new letter, or after "X").
    auto* kinds = new QButtonGroup(this);
    kinds->addButton(rbMC);
    kinds->addButton(rbNoMC);
    // Without exclusivity Qt neither unchecks the other button nor stops a click from unchecking
    // the chosen one, so the two click handlers set both states themselves.
    kinds->setExclusive(false);

    pnlMC = Named(new QFrame(this), QStringLiteral("pnlMC"));
    ckbHold = MakeCheck(pnlMC, QStringLiteral("ckbHold"), QStringLiteral("&Hold dose for"));
    edtHDays = MakeEdit(pnlMC, QStringLiteral("edtHDays"), QStringLiteral("Days to hold"), 1);
    ckbTake = MakeCheck(pnlMC, QStringLiteral("ckbTake"), QStringLiteral("&Take"));
    edtTTabs = MakeEdit(pnlMC, QStringLiteral("edtTTabs"), QStringLiteral("Tablets to take today"), 3);
    ckbWS = MakeCheck(pnlMC, QStringLiteral("ckbWS"), QStringLiteral("&Just see weekly dose schedule"));
    edtHDays->setFixedWidth(32);
    edtTTabs->setFixedWidth(40);
    auto* choices = new QGridLayout(pnlMC);
    choices->setContentsMargins(16, 0, 0, 0);
    choices->addWidget(ckbHold, 0, 0);
    choices->addWidget(edtHDays, 0, 1);
    choices->addWidget(MakeLabel(pnlMC, QStringLiteral("lblHDays"), QStringLiteral("days")), 0, 2);
    choices->addWidget(ckbTake, 1, 0);
    choices->addWidget(edtTTabs, 1, 1);
    choices->addWidget(MakeLabel(pnlMC, QStringLiteral("lblTTabs"), QStringLiteral("tablets today")), 1, 2);
    choices->addWidget(ckbWS, 2, 0, 1, 3);
    choices->setColumnStretch(3, 1);
    pnlMC->hide();

    lblCL = MakeLabel(this, QStringLiteral("lblCL"), QStringLiteral("Edit/Add Text"));
    memCL = MakeMemo(this, QStringLiteral("memCL"), QStringLiteral("Edit/Add Text"));
    LimitLetterText(memCL, kMaxTextChars, kMaxTextLines);
    lblCL->setBuddy(memCL);
    lblCL->hide();
    memCL->hide();

    ckbCAInclInst = MakeCheck(this, QStringLiteral("ckbCAInclInst"), QStringLiteral("Include in Note?"));
    ckbCAInclInst->setEnabled(false);
    btnCVL = MakeButton(this, QStringLiteral("btnCVL"), kOk);
    btnCVL->setEnabled(false);
    btnCA =
        MakeButton(this, QStringLiteral("btnCA"), QStringLiteral("X"), QStringLiteral("Close the letter"));
    btnCA->setAccessibleName(QStringLiteral("Close Completed Visit Letter"));
    btnCA->setFixedWidth(32);

    auto* top = new QHBoxLayout;
    top->addWidget(rbMC);
    top->addWidget(rbNoMC);
    top->addStretch();
    top->addWidget(btnCA);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(ckbCAInclInst);
    bottom->addStretch();
    bottom->addWidget(btnCVL);
    auto* group = new QVBoxLayout(this);
    group->addLayout(top);
    group->addWidget(pnlMC);
    group->addWidget(lblCL);
    group->addWidget(memCL, 1);
    group->addLayout(bottom);
    hide();

    connect(rbMC, &QRadioButton::clicked, this, &TCompletedVisitLetterGroup::MedsChangedClicked);
    connect(rbNoMC, &QRadioButton::clicked, this, &TCompletedVisitLetterGroup::NoMedChangeClicked);
    // The three boxes share one handler, and the captured pointer tells it which box was clicked.
    // It listens to clicked and not toggled, because the handler unchecks the other boxes itself.
    for (QCheckBox* choice : {ckbHold, ckbTake, ckbWS})
        connect(choice, &QCheckBox::clicked, this,
                [this, choice](bool checked) { ChoiceClicked(choice, checked); });
    connect(btnCVL, &QPushButton::clicked, this, [this] {
        if (OffersPrint())
            emit PrintRequested();
        else
            OkClicked();
    });
    connect(btnCA, &QPushButton::clicked, this, &TCompletedVisitLetterGroup::CloseClicked);
}

// With no callback set, the note counts as empty and the inclusion is offered.
bool TCompletedVisitLetterGroup::NoteEmpty() const {
    return !NoteEditorEmpty || NoteEditorEmpty();
}

// Changes only whether the box can be used. Its check mark stays, which is why IncludeInNote asks
// for both enabled and checked.
void TCompletedVisitLetterGroup::OfferIncludeInNote() {
    ckbCAInclInst->setEnabled(NoteEmpty());
}

void TCompletedVisitLetterGroup::ShowText(bool shown) {
    lblCL->setVisible(shown);
    memCL->setVisible(shown);
}

// Sets the caption together with the enabled state, so every change here also decides between
// writing the sentence and printing on the next click.
void TCompletedVisitLetterGroup::SetButton(bool enabled, bool print) {
    btnCVL->setEnabled(enabled);
    btnCVL->setText(print ? kPreviewPrint : kOk);
}

void TCompletedVisitLetterGroup::Open() {
    show();
    rbMC->setFocus();
}

// Unlike "X", this keeps the text, the sentences and the print caption, so the printed letter can
// still be read from the group afterwards.
void TCompletedVisitLetterGroup::ClosePrinted() {
    hide();
    emit Closed();
}

// Reverses AsMemoText: the editor returns LF breaks, and "a\nb" leaves here as "a\r\nb".
QString TCompletedVisitLetterGroup::LetterText() const {
    QString text = memCL->toPlainText();
    return text.replace(u'\n', QStringLiteral("\r\n"));
}

TCompletedVisitLetterValues TCompletedVisitLetterGroup::Values() const {
    return {LetterText(), LetterClosing(), PillStrengthText ? PillStrengthText() : QString()};
}

bool TCompletedVisitLetterGroup::IncludeInNote() const {
    return ckbCAInclInst->isEnabled() && ckbCAInclInst->isChecked();
}

bool TCompletedVisitLetterGroup::OffersPrint() const {
    return btnCVL->text() == kPreviewPrint;
}

// Starts the med change path. The text stays hidden and the button disabled until one of the three
// choices is clicked.
void TCompletedVisitLetterGroup::MedsChangedClicked() {
    rbMC->setChecked(true);
    rbNoMC->setChecked(false);
    ShowText(false);
    pnlMC->show();
    SetButton(false, false);
    ckbCAInclInst->setEnabled(false);
}

// Needs no further choice, so the sentence is written and printing offered without an "&OK" step.
void TCompletedVisitLetterGroup::NoMedChangeClicked() {
    rbNoMC->setChecked(true);
    rbMC->setChecked(false);
    memCL->clear();
    pnlMC->hide();
    FSentences = letters::NoChangeSentences();
    memCL->setPlainText(AsMemoText(FSentences.Sentence));
    ShowText(true);
    SetButton(true, true);
    OfferIncludeInNote();
}

// Keeps at most one of the three boxes checked, and lets all of them be unchecked.
void TCompletedVisitLetterGroup::ChoiceClicked(QCheckBox* choice, bool checked) {
    if (checked) {
        for (QCheckBox* other : {ckbHold, ckbTake, ckbWS})
            if (other != choice)
                other->setChecked(false);
        // A value is kept only for the box it belongs to: choosing hold clears the tablets,
        // choosing take clears the days, and choosing the schedule clears both.
        if (choice != ckbHold)
            edtHDays->clear();
        if (choice != ckbTake)
            edtTTabs->clear();
        // A new choice makes the written sentence out of date. The memo is emptied and the button
        // goes back to "&OK", so the letter must be written again before it can be printed.
        SetButton(true, false);
        OfferIncludeInNote();
        memCL->clear();
        return;
    }
    SetButton(false, false);
    // Unchecking the schedule leaves the letter's inclusion open (while the note editor is
    // empty); a hold or take without its value has nothing to include yet.
    if (choice == ckbWS)
        OfferIncludeInNote();
    else
        ckbCAInclInst->setEnabled(false);
}

// Turns the checked box into a choice and writes its sentences. A refused choice returns before
// FSentences and the memo are touched, so the earlier text stands.
void TCompletedVisitLetterGroup::OkClicked() {
    letters::TLetterChoice choice;
    if (ckbHold->isChecked())
        choice.Change = letters::TMedChange::Hold;
    else if (ckbTake->isChecked())
        choice.Change = letters::TMedChange::Take;
    else if (ckbWS->isChecked())
        choice.Change = letters::TMedChange::Schedule;
    else
        return; // nothing chosen: no sentence to write
    choice.HoldDays = edtHDays->text();
    choice.TakeTablets = edtTTabs->text();
    // The callback is optional; without it the strength is passed as empty text.
    choice.PillStrength = PillStrengthText ? PillStrengthText() : QString();
    choice.Today = Today();
    if (const auto refusal = letters::RefuseLetterChoice(choice)) {
        ShowMessageBox(refusal->Text, refusal->Caption, kMbWarning);
        (choice.Change == letters::TMedChange::Hold ? edtHDays : edtTTabs)->setFocus();
        return;
    }
    // Only the opening sentence goes into the memo. The closing stays in FSentences for
    // LetterClosing, outside the text the user edits.
    FSentences = letters::MedChangeSentences(choice);
    memCL->setPlainText(AsMemoText(FSentences.Sentence));
    ShowText(true);
    SetButton(true, true);
    memCL->setFocus();
    // The caret goes behind the sentence, so that typing adds to it.
    memCL->moveCursor(QTextCursor::End);
}

// Which parts are reset depends on the kind: a med change loses its choices and values but keeps
// its radio button and panel, while no med change loses its text and its radio button.
void TCompletedVisitLetterGroup::CloseClicked() {
    hide();
    if (rbMC->isChecked()) {
        for (QCheckBox* choice : {ckbHold, ckbTake, ckbWS})
            choice->setChecked(false);
        edtHDays->clear();
        edtTTabs->clear();
    } else if (rbNoMC->isChecked()) {
        memCL->clear();
        rbNoMC->setChecked(false);
        pnlMC->hide();
    }
    FSentences.Sentence.clear();
    ShowText(false);
    // Takes back the print caption, so OffersPrint is false after the close.
    SetButton(true, false);
    OfferIncludeInNote();
    emit Closed();
}
