// The outside lab page and the new flowsheet entry panel of the "Enter Information" page:
// their key filters and what they show; the decisions that involve the header are the main
// window's.
#include "app/pages/EnterInfoControls.h"
#include "app/pages/EnterInfoPage.h"

#include "app/logic/visit/DayFieldKeys.h"
#include "app/visit/PieceSafeInput.h"

#include <QEvent>
#include <QKeyEvent>

namespace {

// Filters what is typed into the outside lab and new entry fields, hands their contents out and
// carries small state changes in. Keys reach OutsideLabEvent through the page's eventFilter, which
// asks the dosing grid first; a true result swallows the key. Pasted text does not come as single
// keys, so length limits, delimiter refusal and the location clean-up are set on the fields as
// well. Button clicks are passed on as signals, and the remaining methods read or change single
// controls. The clear INR button's caption doubles as its state.
const QString kClearInr = QStringLiteral("C&lear INR");
const QString kUndoClearInr = QStringLiteral("&Undo");
constexpr int kLabValueLength = 6;

} // namespace

void TEnterInfoPage::WireOutsideLab() {
    TEnterInfoControls& u = *FUi;
    for (QLineEdit* field : {u.edtNewInr, u.edtNewHCT, u.edtLPhone, u.edtLFax, u.edtLoc, u.edtPtNote})
        field->installEventFilter(this);
    u.edtNewInr->setMaxLength(kLabValueLength);
    u.edtNewHCT->setMaxLength(kLabValueLength);
    for (QLineEdit* field : {u.edtLoc, u.edtLPhone, u.edtLFax, u.edtPtNote})
        RefusePieceDelimiters(field);
    RefusePieceDelimiters(u.memNCom);
    connect(u.edtLoc, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Setting the cleaned text emits textChanged again, so this runs a second time. The
        // comparison ends the recursion: once cleaning changes nothing, nothing more is written.
        const QString clean = visit::CleanLocationText(text);
        if (clean != text)
            FUi->edtLoc->setText(clean);
    });
    connect(u.btnINRClose, &QPushButton::clicked, this, &TEnterInfoPage::OutsideLabOkClicked);
    connect(u.btnCancel, &QPushButton::clicked, this, &TEnterInfoPage::OutsideLabCancelClicked);
    connect(u.btnYHx, &QPushButton::clicked, this, &TEnterInfoPage::HistoricalYesClicked);
    connect(u.btnNHx, &QPushButton::clicked, this, &TEnterInfoPage::HistoricalNoClicked);
    connect(u.btnClose, &QPushButton::clicked, this, &TEnterInfoPage::EntryOkClicked);
    connect(u.btnCanEnt, &QPushButton::clicked, this, &TEnterInfoPage::EntryCancelClicked);
    connect(u.btnNoINR, &QPushButton::clicked, this, &TEnterInfoPage::ClearInrClicked);
    connect(u.btnMissedAppt, &QPushButton::clicked, this, &TEnterInfoPage::MissedApptClicked);
    u.lblHiddenDone->setText(QStringLiteral(
        "Flow Sheet Entry Complete!\r\n\r\nProceed to the Exit tab to complete your visit, the Complications "
        "tab to document a bleed \r\nor clot, or return to any tab to modify your entry."));
}

// Returns true to swallow a key and false to let the field handle it, so each accept check below
// is negated. The notice field is dealt with first because Enter is no printable character and
// would be passed on by the general test.
bool TEnterInfoPage::OutsideLabEvent(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    TEnterInfoControls& u = *FUi;
    auto* field = qobject_cast<QLineEdit*>(watched);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (field == u.edtPtNote) {
        // Enter moves on to the comments.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            u.memNCom->setFocus();
            return true;
        }
        return false;
    }
    const QString text = key->text();
    // Backspace, arrows and Ctrl shortcuts pass unfiltered: their text is empty, not printable or
    // typed with Ctrl. Without this, a refused character set would also block editing and copying.
    if (!field || text.size() != 1 || !text.at(0).isPrint() || (key->modifiers() & Qt::ControlModifier))
        return false;
    const QChar c = text.at(0);
    if (field == u.edtNewInr || field == u.edtNewHCT) {
        // Describes the edit the key is about to make, since the field has not changed yet. With
        // "2.5" and the 5 selected, the start is 2 and the length 1, so the new key is judged as a
        // replacement; with no selection the start is the caret and the length 0.
        const visit::TFieldEdit edit{
            field->text(), field->hasSelectedText() ? field->selectionStart() : field->cursorPosition(),
            int(field->selectedText().size())};
        return !visit::LabValueAccepts(
            edit, c, field == u.edtNewInr ? visit::kInrFractionDigits : visit::kHctFractionDigits);
    }
    if (field == u.edtLPhone || field == u.edtLFax)
        return !visit::PhoneAccepts(c);
    if (field == u.edtLoc)
        return !visit::LocationAccepts(c);
    return false;
}

TOutsideLabValues TEnterInfoPage::OutsideLab() const {
    const TEnterInfoControls& u = *FUi;
    // The values are matched to the members of TOutsideLabValues by position, so the order here
    // has to follow that struct. Several are plain strings, and swapping two would still compile.
    return {u.edtNewInr->text(), u.edtNewHCT->text(), u.dtpINR->date(),
            u.edtLoc->text(),    u.edtLPhone->text(), u.edtLFax->text()};
}

void TEnterInfoPage::ShowHistoricalQuestion(bool shown) {
    for (QWidget* w : {static_cast<QWidget*>(FUi->lblHx), static_cast<QWidget*>(FUi->btnYHx),
                       static_cast<QWidget*>(FUi->btnNHx)})
        w->setVisible(shown);
}

bool TEnterInfoPage::HistoricalQuestionShown() const {
    // Asks for the button's own hidden flag rather than isVisible, which would be false whenever
    // another tab is in front.
    return !FUi->btnYHx->isHidden();
}

void TEnterInfoPage::FocusHistoricalYes() {
    FUi->btnYHx->setFocus();
}

void TEnterInfoPage::FocusDrawDate() {
    FUi->dtpINR->setFocus();
}

void TEnterInfoPage::ClearOutsideInr() {
    FUi->edtNewInr->clear();
}

void TEnterInfoPage::ClearOutsideHct() {
    FUi->edtNewHCT->clear();
}

void TEnterInfoPage::ClearOutsideLab() {
    // The HCT and the draw date keep their values here; ClearOutsideHct empties the former.
    for (QLineEdit* field : {FUi->edtNewInr, FUi->edtLoc, FUi->edtLPhone, FUi->edtLFax})
        field->clear();
}

void TEnterInfoPage::ShowEntryComplete() {
    FUi->pcInfo->setCurrentWidget(FUi->tsHidden);
}

QStringList TEnterInfoPage::Comments() const {
    const QString text = FUi->memNCom->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void TEnterInfoPage::AcceptComments() {
    // A memo holding only spaces or line breaks counts as empty and is replaced too; other text
    // stays untouched, including its outer spaces.
    if (FUi->memNCom->toPlainText().trimmed().isEmpty())
        FUi->memNCom->setPlainText(QStringLiteral("NONE"));
}

void TEnterInfoPage::SetComments(const QStringList& lines) {
    FUi->memNCom->setPlainText(lines.join(QLatin1Char('\n')));
}

void TEnterInfoPage::ClearEntry() {
    FUi->memNCom->clear();
    FUi->edtPtNote->clear();
}

bool TEnterInfoPage::ClearInrOffersUndo() const {
    // Compares with the caption SetClearInrOffersUndo writes. Changing the text anywhere else
    // would make the button lose its state.
    return FUi->btnNoINR->text() == kUndoClearInr;
}

void TEnterInfoPage::SetClearInrOffersUndo(bool undo) {
    FUi->btnNoINR->setText(undo ? kUndoClearInr : kClearInr);
}
