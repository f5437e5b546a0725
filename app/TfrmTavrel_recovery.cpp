// What was typed for the visit, kept on this computer when the program must end before it was
// saved (the connection to the server lost, the window left alone until the time-out), offered
// back at the next start for the same patient, and the question when the window is closed with
// a typed visit unsaved.
#include "app/TfrmTavrel.h"

#include "app/StartupHooks.h"
#include "app/logic/completion/VisitRecovery.h"
#include "app/pages/EnterInfoPage.h"
#include "app/pages/ExitPage.h"
#include "app/pages/PreferencesPage.h"
#include "app/visit/TypedValues.h"
#include "base/Clock.h"
#include "base/MessageBox.h"
#include "foundation/remote/RemoteCall.h"

#include <QFile>
#include <QLocale>

using namespace app;

namespace {

// The pill strength is the window's own value; the dosing fields follow it.
const QString kPillStrengthName = QStringLiteral("@PillStrength");
// The note lives on the server; its editor is settled by the note question at closing.
const QStringList kNotTyped = {QStringLiteral("gbxDC")};
inline constexpr int kMbQuestionYesNoCancel = 35;

QString KeptFile(const QString& patientId) {
    return completion::RecoveryFilePath(completion::RecoveryFolder(), patientId);
}

} // namespace

completion::TTypedValues TfrmTavrel::TypedVisitValues() const {
    completion::TTypedValues values;
    values << qMakePair(kPillStrengthName, QString::number(FRun.PillStrength, 'g', 6));
    for (const QWidget* page : {static_cast<const QWidget*>(FInfo), static_cast<const QWidget*>(FExit),
                                static_cast<const QWidget*>(FUp)})
        values << ReadTypedValues(page, kNotTyped);
    return values;
}

bool TfrmTavrel::VisitTyped() const {
    return !completion::ChangedValues(FTypedBaseline, TypedVisitValues()).isEmpty() ||
           FRun.PatientInstructions != FBaselineInstructions;
}

bool TfrmTavrel::KeepTypedVisit() {
    if (!VisitTyped())
        return true;
    completion::TVisitRecovery kept;
    kept.PatientId = FRun.PatientId;
    kept.PatientName = FRun.PatientName;
    kept.SavedAt = QLocale().toString(Now(), QLocale::ShortFormat);
    kept.Values = completion::ChangedValues(FTypedBaseline, TypedVisitValues());
    kept.PatientInstructions = FRun.PatientInstructions;
    QString error;
    if (completion::WriteRecoveryFile(KeptFile(FRun.PatientId), kept, &error))
        return true;
    ShowMessageBox(QStringLiteral("What you typed for this visit could not be kept on this computer:\r\n") +
                       error,
                   QStringLiteral("Visit Not Kept"), kMbError);
    return false;
}

void TfrmTavrel::ForgetKeptVisit() {
    QFile::remove(KeptFile(FRun.PatientId));
}

void TfrmTavrel::OfferKeptVisit() {
    // A connection lost outside a save ends the program too: what was typed is kept first.
    SetLostConnectionListener([self = QPointer<TfrmTavrel>(this)] {
        if (self && !self->FClosed)
            self->KeepTypedVisit();
    });
    FTypedBaseline = TypedVisitValues();
    FBaselineInstructions = FRun.PatientInstructions;
    const QString path = KeptFile(FRun.PatientId);
    if (!QFile::exists(path))
        return;
    const std::optional<completion::TVisitRecovery> kept = completion::ReadRecoveryFile(path, FRun.PatientId);
    if (!kept) {
        // A damaged file cannot be put back; it is not offered again.
        QFile::remove(path);
        return;
    }
    if (ShowMessageBox(QStringLiteral("A visit typed for ") + FRun.PatientName + QStringLiteral(" on ") +
                           kept->SavedAt +
                           QStringLiteral(" was not saved: the program had to end first.\r\n\r\n"
                                          "Put what was typed back into the window?\r\n\r\nYes puts it "
                                          "back (check it, then complete the visit); No discards it."),
                       QStringLiteral("Unsaved Visit"), kMbQuestionYesNo) != mbYes) {
        QFile::remove(path);
        return;
    }
    completion::TTypedValues values = kept->Values;
    for (qsizetype i = 0; i < values.size(); ++i)
        if (values[i].first == kPillStrengthName) {
            bool ok = false;
            const float strength = values[i].second.toFloat(&ok);
            if (ok && strength > 0)
                ShowPillStrength(strength);
            values.remove(i);
            break;
        }
    // Twice: a field that follows another (the milligrams follow the tablets) gets its own
    // typed value after the one it follows.
    for (int pass = 0; pass < 2; ++pass)
        for (QWidget* page :
             {static_cast<QWidget*>(FInfo), static_cast<QWidget*>(FExit), static_cast<QWidget*>(FUp)})
            RestoreTypedValues(page, values);
    FRun.PatientInstructions = kept->PatientInstructions;
    UpdateNewEntry();
    // The file goes once the visit is saved or discarded; until then it stays for another start.
}

bool TfrmTavrel::SettleTypedVisit() {
    // Before the start-up has ended nothing can have been typed.
    if (FCreateProgress < kProgressLoaded || FVisitFiled || !VisitTyped())
        return true;
    // Nobody is there to answer at a time-out: what was typed is kept for the next start.
    if (StartupHooks().InactivityTimedOut()) {
        KeepTypedVisit();
        return true;
    }
    const int answer = ShowMessageBox(
        QStringLiteral("The visit you typed for ") + FRun.PatientName +
            QStringLiteral(" has not been saved.\r\n\r\nSave it before closing?\r\n\r\nYes saves it as an "
                           "entry in progress (Temp Save), to be finished later; No discards it; Cancel "
                           "goes back to the window."),
        QStringLiteral("Visit Not Saved"), kMbQuestionYesNoCancel);
    if (answer == mbNo) {
        ForgetKeptVisit();
        return true;
    }
    if (answer != mbYes)
        return false;
    btnTempSaveClick();
    // A saved visit has asked the program to end; a save that stopped keeps the window open.
    return FClosed;
}
