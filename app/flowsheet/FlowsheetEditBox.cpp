/*
 * Holds one past entry while it is corrected. Open fills the fields from a TEditBoxEntry and shows
 * the box, Values reads them back for saving, and Close empties and hides it. The box saves
 * nothing itself: the buttons and a ticked deletion leave as signals, and the owner answers by
 * calling EmptyForDeletion, UntickDeletion or Close.
 */
#include "app/flowsheet/FlowsheetEditBox.h"

#include "app/logic/visit/EntryEditing.h"
#include "app/pages/PageKit.h"
#include "app/visit/PieceSafeInput.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QValidator>

using namespace app;

namespace {
const QString kEditTitle = QStringLiteral("EDIT MODE");

// Typed or pasted, the corrected INR is what the outside lab's INR field would take. The
// entry's own value (">10" from the laboratory) is shown as it is until it is changed.
class TEditedInrValidator : public QValidator {
public:
    using QValidator::QValidator;
    // The answer is Acceptable or Invalid with no Intermediate, so the line edit refuses a
    // keystroke that would spoil an acceptable text. The rule must therefore also accept
    // half-typed values, such as "2." on the way to "2.5".
    State validate(QString& input, int&) const override {
        return visit::EditedInrAcceptable(input) ? Acceptable : Invalid;
    }
};

} // namespace

TFlowsheetEditBox::TFlowsheetEditBox(QWidget* parent) : QGroupBox(kEditTitle, parent) {
    setObjectName(QStringLiteral("gbxEdit"));
    FDate = MakeDatePicker(this, QStringLiteral("dtpEdit"), QStringLiteral("Activity date"));
    FDate->setToolTip(QStringLiteral("Enter activity date"));
    FInr = MakeEdit(this, QStringLiteral("edtEditInr"), QStringLiteral("INR"));
    FInr->setToolTip(QStringLiteral("Enter INR value"));
    FNotice = MakeEdit(this, QStringLiteral("edtEditNotice"), QStringLiteral("Notification"));
    FNotice->setToolTip(QStringLiteral("Indicate notification mode."));
    FWeeklyDose = MakeEdit(this, QStringLiteral("edtEditTWD"), QStringLiteral("Total weekly dose"));
    // Values still reads this field, so a save carries the entry's weekly dose along unchanged.
    FWeeklyDose->setReadOnly(true);
    FWeeklyDose->setToolTip(
        QStringLiteral("Total Weekly Dosage. Cannot edit this field as it relates to the daily dosing."));
    FComments = MakeMemo(this, QStringLiteral("memEditComments"), QStringLiteral("Comments"));
    FComments->setToolTip(QStringLiteral("Enter comments."));
    FEnteredBy = MakeLabel(this, QStringLiteral("lblEnteredBy"), QStringLiteral("Entered By:"));
    FDelete = MakeCheck(this, QStringLiteral("ckbDeleteEntry"), QStringLiteral("&Delete Entire Entry"));
    FRemoveComplications =
        MakeCheck(this, QStringLiteral("ckbRemoveComp"), QStringLiteral("&Remove Complication(s)"));
    FOk = MakeButton(this, QStringLiteral("btnEditOK"), QStringLiteral("&OK"));
    FCancel = MakeButton(this, QStringLiteral("btnEditCancel"), QStringLiteral("&Cancel"));
    // The fields travel as pieces of the correction.
    RefusePieceDelimiters(FNotice);
    RefusePieceDelimiters(FInr);
    FInr->setMaxLength(visit::kEditedInrMaxLength);
    // A line edit does not own its validator; as a child of FInr it is deleted with the field.
    FInr->setValidator(new TEditedInrValidator(FInr));

    auto* grid = new QGridLayout(this);
    grid->addWidget(MakeLabel(this, QStringLiteral("lblEditDate"), QStringLiteral("Date:")), 0, 0);
    grid->addWidget(FDate, 0, 1);
    grid->addWidget(MakeLabel(this, QStringLiteral("lblEditInr"), QStringLiteral("INR:")), 1, 0);
    grid->addWidget(FInr, 1, 1);
    grid->addWidget(MakeLabel(this, QStringLiteral("lblEditNotice"), QStringLiteral("Pt Notice:")), 2, 0);
    grid->addWidget(FNotice, 2, 1);
    grid->addWidget(MakeLabel(this, QStringLiteral("lblEditTWD"), QStringLiteral("TWD:")), 3, 0);
    grid->addWidget(FWeeklyDose, 3, 1);
    grid->addWidget(FComments, 4, 0, 1, 2);
    grid->addWidget(FEnteredBy, 5, 0, 1, 2);
    grid->addWidget(FDelete, 6, 0, 1, 2);
    grid->addWidget(FRemoveComplications, 7, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(FOk);
    buttons->addWidget(FCancel);
    grid->addLayout(buttons, 8, 0, 1, 2);
    // Hidden explicitly, so showing the page does not bring the box up. The page reads isHidden()
    // as "no entry is open".
    hide();

    connect(FOk, &QPushButton::clicked, this, &TFlowsheetEditBox::SaveClicked);
    connect(FCancel, &QPushButton::clicked, this, &TFlowsheetEditBox::CancelClicked);
    // clicked comes only from the user, not from setChecked, so Open and UntickDeletion can reset
    // the tick without asking for a deletion again.
    connect(FDelete, &QCheckBox::clicked, this, [this](bool checked) {
        if (checked)
            emit DeletionTicked();
    });
}

void TFlowsheetEditBox::Open(const TEditBoxEntry& entry) {
    setTitle(kEditTitle + QStringLiteral(" - ") + entry.RowDate);
    // An entry whose date could not be read starts at today's date, since a date edit has no empty
    // state.
    FDate->setDate(entry.Date.isValid() ? entry.Date : QDate::currentDate());
    FInr->setText(entry.Inr);
    FNotice->setText(entry.Notification);
    FWeeklyDose->setText(entry.WeeklyDose);
    FComments->setPlainText(entry.Comments.join(QLatin1Char('\n')));
    FEnteredBy->setText(QStringLiteral("Entered by: ") + entry.EnteredBy);
    // Unticked before it may be hidden, so a tick left from the previous entry does not carry
    // over.
    FRemoveComplications->setChecked(false);
    FRemoveComplications->setVisible(entry.HasComplications);
    FDelete->setChecked(false);
    show();
    FDate->setFocus();
}

// The date, the two ticks and the "Entered by" text keep their old values here; Open sets each of
// them for the next entry.
void TFlowsheetEditBox::Close() {
    setTitle(kEditTitle);
    FInr->clear();
    FNotice->clear();
    FWeeklyDose->clear();
    hide();
    FComments->clear();
}

// The braces fill TEditBoxValues by position, so their order must follow the struct's fields. An
// empty memo gives an empty list, where split alone would give one empty line; blank lines between
// others are kept. The complications tick is tested with isHidden(), which reports the box's own
// state even while the page around it is not on screen.
TEditBoxValues TFlowsheetEditBox::Values() const {
    const QString comments = FComments->toPlainText();
    return {FDate->date(),
            FInr->text(),
            FNotice->text(),
            FWeeklyDose->text(),
            comments.isEmpty() ? QStringList() : comments.split(QLatin1Char('\n')),
            FDelete->isChecked(),
            FRemoveComplications->isChecked() && !FRemoveComplications->isHidden()};
}

// The deletion tick stays on, so a Values() call made after this returns empty texts together with
// DeleteEntry set.
void TFlowsheetEditBox::EmptyForDeletion(const QDate& entryDate) {
    FDate->setDate(entryDate);
    FInr->clear();
    FNotice->clear();
    FWeeklyDose->clear();
    FComments->clear();
}

void TFlowsheetEditBox::UntickDeletion() {
    FDelete->setChecked(false);
}
