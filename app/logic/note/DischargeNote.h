#pragma once
// The discharge note's reasons: the first text of the note each reason gives, what it needs
// before that text can be made, and when "&Sign Note" may be pressed.
#include <QString>
#include <QStringList>

#include <optional>

namespace note {

enum class TDischargeReason { None, Moved, Violated, DischargedBy, Other };

// What the reasons panel holds.
struct TDischargeInput {
    TDischargeReason Reason = TDischargeReason::None;
    QString ClinicName;
    QString Destination;     // "Pt moved from service area; transferring management to:"
    QString DischargedBy;    // "D/C'd by"
    QString DischargeDate;   // "on", in the short date form
    QStringList ReasonLines; // "for (specify):"
};

// A warning that stops (or, for "other", only accompanies) "&View/Edit".
struct TDischargeWarning {
    QString Text;
    QString Caption;
};

struct TDischargeStart {
    // The text that begins the note; empty when a warning stopped it.
    std::optional<QString> Text;
    std::optional<TDischargeWarning> Warning;
};

// "&View/Edit": the discharge text of the checked reason, or the warning that stops it.
// "other" gives its opening line together with the request to add the reason.
TDischargeStart DischargeStart(const TDischargeInput& input);

// "&Sign Note" while the reasons are being chosen.
bool SignEnabledForDestination(const QString& destination);
bool SignEnabledForDischargedBy(const QString& who, const QString& reasonText);
// A change of the note itself: with "other" checked the note needs text of its own beyond
// the discharge text; with any other reason it can be signed.
bool SignEnabledForNoteText(bool otherChecked, const QString& noteText, const QString& dischargeText);

} // namespace note
