// The weekly dosing grid of the "Enter Information" page: its two modes, the arithmetic that
// keeps tablets and milligrams together, the day fields' own normalisation and warnings, and
// the pill strength.
#include "app/pages/EnterInfoControls.h"
#include "app/pages/EnterInfoPage.h"

#include "app/logic/visit/DayFieldKeys.h"
#include "app/logic/visit/DoseWarnings.h"
#include "app/logic/visit/PillStrength.h"
#include "base/MessageBox.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QToolTip>
#include <QValidator>

#include <utility>

namespace {

// Keeps a week of tablets and milligrams in step while one of them is edited. A typed key is first
// checked by the event filter, then textChanged tidies the field and may warn, and the key's
// release recomputes the other column with the current pill strength. Because that conversion
// hangs on key release and not on textChanged, a column written by the program does not convert
// back. Opening the grid locks the strength list, and closing or cancelling unlocks it; a strength
// changed there recomputes the tablets.
const QString kCurrentDosing = QStringLiteral("Current Daily Dosing");
const QString kSuggestedDosing = QStringLiteral("Suggested Daily Dosing");
const QString kNewDosing = QStringLiteral("New Daily Dosing");
const QString kChangeDosing = QStringLiteral("Change &daily dosing");
const QString kDosingOk = QStringLiteral("&OK");

int FractionDigitCount(const QString& text) {
    // A "." is looked for first and the locale's decimal sign only when there is none. Counting
    // stops at the first non-digit: "7" gives 0, "2.5" gives 1, "2.50" gives 2.
    qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point < 0)
        point = text.indexOf(QLocale().decimalPoint());
    if (point < 0)
        return 0;
    int digits = 0;
    for (qsizetype at = point + 1; at < text.size() && text.at(at).isDigit(); ++at)
        ++digits;
    return digits;
}

// The caret and selection of a day field are set once the field has finished its own edit
// (which would otherwise put its caret back after the typed key).
template <typename Step> void Later(QLineEdit* field, Step step) {
    // A zero timer runs once control is back in the event loop. The field is also the timer's
    // context, so the step is dropped if the field is destroyed first.
    QTimer::singleShot(0, field, step);
}

// A day field refuses a pasted or dropped text that is not a dose as a whole, keeping what it
// held, and says why; typed keys are filtered before they reach it.
class TDayFieldValidator : public QValidator {
public:
    explicit TDayFieldValidator(QLineEdit* field) : QValidator(field), FField(field) {}
    State validate(QString& input, int&) const override {
        if (visit::DayFieldTextAccepted(input))
            return Acceptable;
        // The arithmetic's own long texts pass here too (written, not refused) on their way
        // to the field's normal form; only the user's edit is told why.
        if (FField->hasFocus())
            QToolTip::showText(FField->mapToGlobal(QPoint(0, FField->height())), visit::kDayFieldHint,
                               FField);
        return Invalid;
    }

private:
    QLineEdit* FField;
};

// While it lives the program writes the grid: the fields normalise their text, but no sums
// follow and no warning comes until the whole column is written.
struct TGridWrite {
    explicit TGridWrite(TEnterInfoControls& u) : U(u) { ++U.WritingGrid; }
    ~TGridWrite() { --U.WritingGrid; }
    TEnterInfoControls& U;
};

} // namespace

void TEnterInfoPage::WireDosing() {
    TEnterInfoControls& u = *FUi;
    for (int day = 0; day < DaysInWeek; ++day) {
        for (const bool tablets : {true, false}) {
            QLineEdit* field = tablets ? u.edtCT[day] : u.edtCM[day];
            field->installEventFilter(this);
            field->setEnabled(false);
            field->setValidator(new TDayFieldValidator(field));
            field->setToolTip(visit::kDayFieldHint);
            connect(field, &QLineEdit::textChanged, this,
                    [this, field, tablets, day] { DayFieldChanged(field, tablets, day); });
        }
    }
    // The new entry's weekly dose is the grid's, whatever changed it.
    connect(u.edtTotM, &QLineEdit::textChanged, u.lblNETWD, &QLabel::setText);
    connect(u.btnDD, &QPushButton::clicked, this, &TEnterInfoPage::DailyDosingClicked);
    connect(u.btnCanDose, &QPushButton::clicked, this, &TEnterInfoPage::CancelDosingClicked);
    connect(u.cboPS, &TKDComboBox::Exited, this, &TEnterInfoPage::PillStrengthLeft);
}

bool TEnterInfoPage::eventFilter(QObject* watched, QEvent* event) {
    // True swallows the event. The outside-lab handler sees just what the dosing handler has let
    // through.
    if (DosingEvent(watched, event) || OutsideLabEvent(watched, event))
        return true;
    return QWidget::eventFilter(watched, event);
}

bool TEnterInfoPage::DosingEvent(QObject* watched, QEvent* event) {
    TEnterInfoControls& u = *FUi;
    auto* field = qobject_cast<QLineEdit*>(watched);
    if (!field)
        return false;
    const bool tablets = std::find(u.edtCT.begin(), u.edtCT.end(), field) != u.edtCT.end();
    const bool milligrams = std::find(u.edtCM.begin(), u.edtCM.end(), field) != u.edtCM.end();
    if (!tablets && !milligrams)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        const bool typed =
            text.size() == 1 && text.at(0).isPrint() && !(key->modifiers() & Qt::ControlModifier);
        const bool warnedSelection = u.WarnedField == field && field->selectionStart() == u.WarnedStart &&
                                     int(field->selectedText().size()) == u.WarnedLength;
        if (!warnedSelection)
            u.WarnedField = nullptr;
        if (!typed)
            return false; // navigation, Backspace and editing keys pass (and act on a selection)
        if (warnedSelection) {
            // The warning's selection shows what it is about; the value typed goes on.
            field->deselect();
            field->setCursorPosition(int(field->text().size()));
        }
        const visit::TFieldEdit edit{
            field->text(), field->hasSelectedText() ? field->selectionStart() : field->cursorPosition(),
            int(field->selectedText().size())};
        const bool accepted = visit::DayFieldAccepts(edit, text.at(0));
        u.ExtendingWarned = warnedSelection && accepted;
        if (warnedSelection && !accepted)
            SelectWarned(field, u.WarnedAll); // a refused key leaves the selection as it was
        return !accepted;
    }
    case QEvent::FocusOut: {
        // Leaving the field for another control arms both warnings again; a window that comes
        // up for a moment (the warning's own box, a menu) does not.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            reason != Qt::MenuBarFocusReason) {
            u.TabCutWarned = false;
            u.DosageWarned = false;
            u.WarnedField = nullptr;
        }
        return false;
    }
    default:
        return false;
    }
}

void TEnterInfoPage::DayFieldChanged(QLineEdit* field, bool tablets, int day) {
    TEnterInfoControls& u = *FUi;
    if (u.Normalising)
        return;
    const bool extending = std::exchange(u.ExtendingWarned, false);
    const QString text = field->text();
    if (text.isEmpty()) {
        u.Normalising = true;
        field->setText(QStringLiteral("0"));
        u.Normalising = false;
        Later(field, [field] { field->selectAll(); });
    } else if (FractionDigitCount(text) < 2) {
        Later(field, [field] { field->setCursorPosition(int(field->text().size())); });
    } else {
        const QString normal = NormaliseDayFieldText(text);
        if (normal != text) {
            u.Normalising = true;
            field->setText(normal);
            u.Normalising = false;
        }
    }
    if (u.WritingGrid > 0)
        return;
    // Typed, pasted, cut or undone: the day's other field and both totals follow at once,
    // before any warning, so the grid never shows one dose and holds another. The other days
    // keep their text: worked out again from the other column they could drift by a rounding
    // (1 mg at 3 mg a tablet shows as 0.33 tablets, which make 0.99 mg).
    QList<QLineEdit*> changedMilligrams;
    {
        TGridWrite write(u);
        if (tablets) {
            const TDoseColumn milligrams = MilligramsFromTablets(Tablets(), u.PillStrength);
            QLineEdit* other = u.edtCM[day];
            if (milligrams.Computed) {
                const QString before = other->text();
                other->setText(milligrams.Days[day]);
                if (other->text() != before)
                    changedMilligrams << other;
            }
        } else {
            const TDoseColumn tabletsColumn = TabletsFromMilligrams(Milligrams(), u.PillStrength);
            if (tabletsColumn.Computed)
                u.edtCT[day]->setText(tabletsColumn.Days[day]);
            changedMilligrams = {field};
        }
        u.edtTotT->setText(SumDays(Tablets()));
        u.edtTotM->setText(SumDays(Milligrams()));
    }
    if (extending)
        SelectWarned(field, u.WarnedAll);
    if (tablets)
        WarnTabletFraction(field);
    WarnDailyMaximum(changedMilligrams);
}

void TEnterInfoPage::WarnTabletFraction(QLineEdit* field) {
    TEnterInfoControls& u = *FUi;
    if (!u.WindowLoaded || !field->hasFocus() || u.TabCutWarned ||
        !visit::UnreliableTabletFraction(field->text()))
        return;
    u.TabCutWarned = true;
    ShowMessageBox(visit::kFractionWarningText, visit::kFractionWarningCaption, kMbWarning);
    SelectWarned(field, false);
}

void TEnterInfoPage::WarnDailyMaximum(const QList<QLineEdit*>& fields) {
    TEnterInfoControls& u = *FUi;
    if (!u.WindowLoaded || u.DosageWarned)
        return;
    for (QLineEdit* field : fields) {
        if (!visit::ExceedsDailyMaximum(field->text()))
            continue;
        u.DosageWarned = true;
        ShowMessageBox(visit::ExcessiveDosageText(), visit::kDosageWarningCaption, kMbWarning);
        // The value stays, selected.
        SelectWarned(field, true);
        return;
    }
}

// Selects the fraction digits (or the whole text) once the field has finished its own edit,
// and remembers the selection so that the next keys typed go on with the value.
void TEnterInfoPage::SelectWarned(QLineEdit* field, bool all) {
    Later(field, [this, field, all] {
        TEnterInfoControls& u = *FUi;
        int start = 0;
        int length = int(field->text().size());
        if (!all) {
            const std::optional<visit::TFractionDigits> fraction =
                visit::UnreliableTabletFraction(field->text());
            if (!fraction) {
                u.WarnedField = nullptr;
                return;
            }
            start = fraction->Start;
            length = fraction->Length;
        }
        field->setSelection(start, length);
        u.WarnedField = field;
        u.WarnedStart = start;
        u.WarnedLength = length;
        u.WarnedAll = all;
    });
}

QList<QLineEdit*> TEnterInfoPage::WriteMilligrams(const TDoseColumn& milligrams) {
    TEnterInfoControls& u = *FUi;
    QList<QLineEdit*> changed;
    if (!milligrams.Computed)
        return changed;
    TGridWrite write(u);
    for (int day = 0; day < DaysInWeek; ++day) {
        const QString before = u.edtCM[day]->text();
        u.edtCM[day]->setText(milligrams.Days[day]);
        if (u.edtCM[day]->text() != before)
            changed << u.edtCM[day];
    }
    u.edtTotM->setText(milligrams.Total);
    return changed;
}

void TEnterInfoPage::WriteTablets(const TDoseColumn& tablets) {
    TEnterInfoControls& u = *FUi;
    if (!tablets.Computed)
        return;
    TGridWrite write(u);
    for (int day = 0; day < DaysInWeek; ++day)
        u.edtCT[day]->setText(tablets.Days[day]);
    u.edtTotT->setText(tablets.Total);
}

void TEnterInfoPage::DailyDosingClicked() {
    TEnterInfoControls& u = *FUi;
    // The button's caption is the record of the mode: any text but "&OK" means the grid is closed
    // and this click opens it. Changing the caption elsewhere changes what the next click does.
    const bool opening = u.btnDD->text() != kDosingOk;
    for (int day = 0; day < DaysInWeek; ++day) {
        u.edtCT[day]->setEnabled(opening);
        u.edtCM[day]->setEnabled(opening);
    }
    u.edtTotT->setEnabled(opening && u.ScreenReader);
    u.edtTotM->setEnabled(opening && u.ScreenReader);
    u.cboPS->setEnabled(!opening);
    u.btnCanDose->setVisible(opening);
    u.gbxDailyDosing->setTitle(kNewDosing);
    u.btnDD->setText(opening ? kDosingOk : kChangeDosing);
    // Comes after the enabling loop, because a disabled field cannot take the focus.
    if (opening)
        u.edtCT[0]->setFocus();
}

void TEnterInfoPage::CancelDosingClicked() {
    TEnterInfoControls& u = *FUi;
    TGridWrite write(u);
    if (!u.NewPatient) {
        TDayTexts milligrams;
        float total = 0;
        for (int day = 0; day < DaysInWeek; ++day) {
            milligrams[day] = u.LastDailySchedule.section(QLatin1Char('|'), day, day);
            total += ReadDoseNumber(milligrams[day]);
        }
        for (int day = 0; day < DaysInWeek; ++day)
            u.edtCM[day]->setText(milligrams[day]);
        u.edtTotM->setText(FormatShortest(total));
        ShowPillStrength(visit::StrengthAfterDosingCancel(u.PillStrength, u.RememberedPillStrength,
                                                          u.DefaultPillStrength));
        SetTablets(TabletsFromMilligrams(Milligrams(), u.PillStrength));
        u.gbxDailyDosing->setTitle(kCurrentDosing);
    } else {
        for (int day = 0; day < DaysInWeek; ++day)
            u.edtCT[day]->setText(QStringLiteral("1"));
        ShowPillStrength(u.DefaultPillStrength);
        SetMilligrams(MilligramsFromTablets(Tablets(), u.PillStrength));
        u.edtTotT->setText(SumDays(Tablets()));
        u.gbxDailyDosing->setTitle(kSuggestedDosing);
    }
    emit PillStrengthChanged(u.PillStrength, u.RememberedPillStrength);
    for (int day = 0; day < DaysInWeek; ++day) {
        u.edtCT[day]->setEnabled(false);
        u.edtCM[day]->setEnabled(false);
    }
    u.edtTotT->setEnabled(false);
    u.edtTotM->setEnabled(false);
    u.cboPS->setEnabled(true);
    u.btnCanDose->hide();
    u.btnDD->setText(kChangeDosing);
}

void TEnterInfoPage::PillStrengthLeft() {
    TEnterInfoControls& u = *FUi;
    const QString text = u.cboPS->Text();
    if (u.NewPatient && text.isEmpty()) {
        ShowMessageBox(visit::kStrengthRequiredText, visit::kStrengthRequiredCaption, kMbWarning);
        // The focus goes back once the leaving has finished.
        QTimer::singleShot(0, u.cboPS, [box = u.cboPS] { box->setFocus(); });
        return;
    }
    // Taken before the new strength is applied, so a change from 5 to 2.5 emits (2.5, 5). Leaving
    // again without a change makes both values 2.5. The early return above keeps the remembered
    // strength and emits nothing.
    u.RememberedPillStrength = u.PillStrength;
    const std::optional<float> strength = visit::PillStrengthFromText(text);
    if (strength && *strength != u.PillStrength) {
        u.PillStrength = *strength;
        // The milligram schedule stays; the tablets follow the new strength.
        SetTablets(TabletsFromMilligrams(Milligrams(), u.PillStrength));
    }
    emit PillStrengthChanged(u.PillStrength, u.RememberedPillStrength);
}

// Sets the strength and the list only; it neither recomputes the grid nor emits
// PillStrengthChanged, which is left to the caller.
void TEnterInfoPage::ShowPillStrength(float strength) {
    TEnterInfoControls& u = *FUi;
    u.PillStrength = strength;
    TKDComboBox* box = u.cboPS;
    const QString text = FormatShortest(strength);
    for (int i = 0; i < box->Count(); ++i) {
        // Items are matched by their shown text, so a list entry must be written exactly as
        // FormatShortest writes the number to be selected.
        if (box->DisplayText(i) == text) {
            box->SetItemIndex(i);
            return;
        }
    }
    box->SetItemIndex(-1);
    box->SetText(text);
}

float TEnterInfoPage::PillStrength() const {
    return FUi->PillStrength;
}

float TEnterInfoPage::RememberedPillStrength() const {
    return FUi->RememberedPillStrength;
}

// Stores values for a later cancel or strength change; the grid and the current strength stay
// untouched until then.
void TEnterInfoPage::SetDosingContext(const TDosingContext& context) {
    FUi->NewPatient = context.NewPatient;
    FUi->LastDailySchedule = context.LastDailySchedule;
    FUi->DefaultPillStrength = context.DefaultPillStrength;
    FUi->RememberedPillStrength = context.RememberedPillStrength;
}

void TEnterInfoPage::SetWindowLoaded(bool loaded) {
    FUi->WindowLoaded = loaded;
}

// Takes effect at the next click on the daily dosing button, as the totals are not switched here.
void TEnterInfoPage::SetScreenReaderActive(bool active) {
    FUi->ScreenReader = active;
}

bool TEnterInfoPage::RecordTotalWeeklyDose() const {
    return FUi->ckbTWD->isChecked();
}
