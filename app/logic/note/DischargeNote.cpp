/*
 * Turns the chosen discharge reason into the opening text of the note, or into a warning when a
 * field that reason depends on is blank. The signing checks repeat the same blank tests on single
 * fields while the user is still choosing, and a further check compares the edited note with the
 * generated text. Nothing is stored here, so the caller has to keep the generated text and hand it
 * back for that comparison.
 */
#include "app/logic/note/DischargeNote.h"

#include "base/TextConvert.h"

namespace note {

TDischargeStart DischargeStart(const TDischargeInput& input) {
    switch (input.Reason) {
    case TDischargeReason::Moved:
        // Blank means empty after trimming, but the text below uses the destination as typed, with
        // its outer blanks.
        if (input.Destination.trimmed().isEmpty())
            return {std::nullopt,
                    TDischargeWarning{
                        QStringLiteral(
                            "Please indicate where anticoagulation management will be transferred to."),
                        QStringLiteral("Destination Needed")}};
        return {QStringLiteral("Patient has moved from the ") + input.ClinicName +
                    QStringLiteral(" service area and will be transferring anticoagulation management to ") +
                    input.Destination,
                std::nullopt};
    case TDischargeReason::Violated:
        return {
            QStringLiteral("Patient has not maintained conditions of Anticoagulation Treatment Agreement.  "
                           "He/she has been notified that they have been discharged from this clinic, and "
                           "will no longer receive warfarin from this facility."),
            std::nullopt};
    case TDischargeReason::DischargedBy: {
        // The lines are joined before the test, so a list holding nothing but blank lines counts
        // as no reason given.
        if (input.DischargedBy.trimmed().isEmpty() || input.ReasonLines.join(QString()).trimmed().isEmpty())
            return {std::nullopt, TDischargeWarning{QStringLiteral("Please add required information"),
                                                    QStringLiteral("Required Information Needed")}};
        QString text = QStringLiteral("Anticoagulation discontinued on ") + input.DischargeDate +
                       QStringLiteral(" by ") + input.DischargedBy +
                       QStringLiteral(" for the following reason: ");
        // Each line brings its own leading break, which puts the first reason on a new line below
        // the colon.
        for (const QString& line : input.ReasonLines)
            text += QStringLiteral("\r\n") + CleanDisplayText(line, 8);
        return {text + QStringLiteral("\r\n"), std::nullopt};
    }
    // The one case that returns text and warning together; a caller must test Text, not the
    // absence of Warning, to know whether the note can begin.
    case TDischargeReason::Other:
        return {QStringLiteral(
                    "Patient discharged from Anticoagulation Clinic for the following reason(s): \r\n"),
                TDischargeWarning{QStringLiteral("Please add discharge reason to note."),
                                  QStringLiteral("Discharge Reason Needed")}};
    case TDischargeReason::None:
        // Leaves the switch for the shared warning below, where a value matching no case would
        // also end up.
        break;
    }
    return {std::nullopt, TDischargeWarning{QStringLiteral("Must check one of the options."),
                                            QStringLiteral("Information Required")}};
}

bool SignEnabledForDestination(const QString& destination) {
    return !destination.trimmed().isEmpty();
}

// Holds the same two conditions as the DischargedBy case of DischargeStart; change them together,
// or the button and the warning will disagree.
bool SignEnabledForDischargedBy(const QString& who, const QString& reasonText) {
    return !who.trimmed().isEmpty() && !reasonText.trimmed().isEmpty();
}

bool SignEnabledForNoteText(bool otherChecked, const QString& noteText, const QString& dischargeText) {
    if (!otherChecked)
        return true;
    // The editor keeps its lines apart with line feeds; the discharge text may carry "\r\n".
    const QString text = QString(noteText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).trimmed();
    // Both sides get the same line ends and lose their outer white space, so the opening
    // "reason(s): \r\n" equals an editor text "reason(s):" and does not count as an added reason.
    const QString generated =
        QString(dischargeText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).trimmed();
    return !text.isEmpty() && text != generated;
}

} // namespace note
