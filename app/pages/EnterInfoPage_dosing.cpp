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
#include <QTimer>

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

} // namespace

void TEnterInfoPage::WireDosing() {
    TEnterInfoControls& u = *FUi;
    for (int day = 0; day < DaysInWeek; ++day) {
        for (const bool tablets : {true, false}) {
            QLineEdit* field = tablets ? u.edtCT[day] : u.edtCM[day];
            field->installEventFilter(this);
            field->setEnabled(false);
            connect(field, &QLineEdit::textChanged, this,
                    [this, field, tablets] { DayFieldChanged(field, tablets); });
        }
    }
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
        if (text.size() != 1 || !text.at(0).isPrint() || (key->modifiers() & Qt::ControlModifier))
            return false; // navigation, Backspace and editing keys pass
        // Describes where the key would land: with a selection, its start and length, as the caret
        // may stand at either end of it; otherwise the caret and length 0.
        const visit::TFieldEdit edit{
            field->text(), field->hasSelectedText() ? field->selectionStart() : field->cursorPosition(),
            int(field->selectedText().size())};
        return !visit::DayFieldAccepts(edit, text.at(0));
    }
    case QEvent::KeyRelease:
        // By the release the field already holds the new text, so the sums include it. Any key
        // counts, even a Tab released in the field it has just entered.
        DayFieldKeyReleased(tablets);
        return false;
    case QEvent::FocusOut:
        // Leaving the field arms its warning again.
        if (tablets)
            u.TabCutWarned = false;
        else
            u.DosageWarned = false;
        return false;
    default:
        return false;
    }
}

void TEnterInfoPage::DayFieldKeyReleased(bool tablets) {
    TEnterInfoControls& u = *FUi;
    if (tablets) {
        // The edited column is summed from its own fields; the other is derived from it, so the
        // side being typed in is not rewritten by the conversion.
        u.edtTotT->setText(SumDays(Tablets()));
        SetMilligrams(MilligramsFromTablets(Tablets(), u.PillStrength));
    } else {
        u.edtTotM->setText(SumDays(Milligrams()));
        SetTablets(TabletsFromMilligrams(Milligrams(), u.PillStrength));
    }
}

void TEnterInfoPage::DayFieldChanged(QLineEdit* field, bool tablets) {
    TEnterInfoControls& u = *FUi;
    if (u.Normalising)
        return;
    const QString text = field->text();
    if (text.isEmpty()) {
        // setText emits textChanged before it returns; the flag makes that nested call leave at
        // once. The "0" is then selected so that the next digit replaces it: typing 5 gives "5",
        // not "05".
        u.Normalising = true;
        field->setText(QStringLiteral("0"));
        u.Normalising = false;
        Later(field, [field] { field->selectAll(); });
        return;
    }
    // With fewer than two fraction digits the text stays as typed and the caret goes to the end.
    // "2.5" is left alone; "2.50" goes to the normalisation.
    if (FractionDigitCount(text) < 2) {
        Later(field, [field] { field->setCursorPosition(int(field->text().size())); });
    } else {
        const QString normal = NormaliseDayFieldText(text);
        if (normal != text) {
            u.Normalising = true;
            field->setText(normal);
            u.Normalising = false;
        }
    }
    // Placed after the tidying, so values filled in during loading are still normalised, just
    // without a message.
    if (!u.WindowLoaded)
        return;
    if (tablets) {
        // The focus test keeps quiet about tablet fractions that come from converting typed
        // milligrams. The milligram check below has no such test, so a dose computed from tablets
        // can warn too.
        if (!field->hasFocus() || u.TabCutWarned)
            return;
        const std::optional<visit::TFractionDigits> fraction = visit::UnreliableTabletFraction(field->text());
        if (!fraction)
            return;
        u.TabCutWarned = true;
        ShowMessageBox(visit::kFractionWarningText, visit::kFractionWarningCaption, kMbWarning);
        // The fraction digits are not selected: the next key typed would replace them and
        // the field would show a dose that was not typed (0.2 then "5" would read 0.5).
        return;
    }
    if (u.DosageWarned || !visit::ExceedsDailyMaximum(field->text()))
        return;
    u.DosageWarned = true;
    ShowMessageBox(visit::ExcessiveDosageText(), visit::kDosageWarningCaption, kMbWarning);
    // The value stays, and so does the caret: a selected text would be replaced by the next
    // key typed ("31" then "." would read ".").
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
    if (!u.NewPatient) {
        TDayTexts milligrams;
        float total = 0;
        for (int day = 0; day < DaysInWeek; ++day) {
            // Day 0 is Sunday. "5|5|7.5|5|5|7.5|5" fills seven days and totals 40; a schedule with
            // fewer parts yields empty texts for the rest.
            milligrams[day] = u.LastDailySchedule.section(QLatin1Char('|'), day, day);
            total += ReadDoseNumber(milligrams[day]);
        }
        for (int day = 0; day < DaysInWeek; ++day)
            u.edtCM[day]->setText(milligrams[day]);
        u.edtTotM->setText(FormatShortest(total));
        // The strength has to be settled before the tablets are derived, since ShowPillStrength
        // sets the value that the conversion reads.
        ShowPillStrength(visit::StrengthAfterDosingCancel(u.PillStrength, u.RememberedPillStrength,
                                                          u.DefaultPillStrength));
        SetTablets(TabletsFromMilligrams(Milligrams(), u.PillStrength));
        u.gbxDailyDosing->setTitle(kCurrentDosing);
    } else {
        // A new patient has no earlier schedule to return to, so the grid restarts from one tablet
        // a day at the default strength, and here the milligrams follow the tablets.
        for (int day = 0; day < DaysInWeek; ++day)
            u.edtCT[day]->setText(QStringLiteral("1"));
        ShowPillStrength(u.DefaultPillStrength);
        SetMilligrams(MilligramsFromTablets(Tablets(), u.PillStrength));
        u.edtTotT->setText(SumDays(Tablets()));
        u.gbxDailyDosing->setTitle(kSuggestedDosing);
    }
    // Sent on every cancel, even if the strength is what it was, so receivers must accept repeated
    // values.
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
