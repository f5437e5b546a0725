#pragma once
// The sentence that opens the completed-visit letter and the closing it prints, for each way
// the dose was left: no change, held, an extra tablet count today, or a changed schedule.
#include <QDate>
#include <QString>

#include <optional>

namespace letters {

enum class TMedChange { Hold, Take, Schedule };

struct TLetterChoice {
    TMedChange Change = TMedChange::Schedule;
    QString HoldDays;     // the hold-days field as typed
    QString TakeTablets;  // the tablets-today field as typed
    QString PillStrength; // the pill strength combo's text
    QDate Today;
};

struct TLetterSentences {
    QString Sentence; // LetterSentence
    QString Closing;  // LetterClosing
};

// A choice that cannot be written yet, as the warning that asks for the missing value.
struct TLetterRefusal {
    QString Text;
    QString Caption;
};

// "&No Med Change".
TLetterSentences NoChangeSentences();

// "&OK" of "&Meds Changed": the hold sentence, the take sentence or the schedule sentence; a
// hold without days or a take without tablets is refused. Hold days that are not a whole
// number count as none held beyond today.
std::optional<TLetterRefusal> RefuseLetterChoice(const TLetterChoice& choice);
TLetterSentences MedChangeSentences(const TLetterChoice& choice);

} // namespace letters
