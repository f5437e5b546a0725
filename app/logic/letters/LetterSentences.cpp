/*
 * Writes the opening sentence and closing of a completed-visit letter. An unchanged dose uses
 * NoChangeSentences; a changed one goes through RefuseLetterChoice first and, when that returns
 * nothing, through MedChangeSentences, which does not check for missing values itself. Values the
 * user typed go into the text as they are, except the hold days, which are read as a number.
 */
#include "app/logic/letters/LetterSentences.h"

#include "app/logic/letters/LetterDates.h"

namespace letters {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Shared by the take and schedule letters; a hold has its own closing.
QString RememberClosing() {
    return QStringLiteral(
        "Remember to let us know if you have missed Warfarin (Coumadin) doses, taken extra "
        "Warfarin (Coumadin) doses, or if you\u2019ve had changes in your other medications, your "
        "diet, or your health.\r\n");
}

QString HoldSentence(const QString& daysText, const QDate& today) {
    bool ok = false;
    const int days = daysText.trimmed().toInt(&ok);
    // Text such as "two" fails the conversion and counts as 0, which gives the same wording as 1.
    const int held = ok ? days : 0;
    QString text =
        QStringLiteral("Please HOLD (do not take any Warfarin (Coumadin)) as you were directed on ") +
        LongDateText(today);
    // Today counts as the first held day. So 1 or less names today only, 2 adds "and the next
    // day", and 4 gives "for the next 3 days".
    if (held <= 1)
        text += QStringLiteral(".  Then continue with the schedule below.") + kCrLf;
    else if (held == 2)
        text += QStringLiteral(" and the next day.  Then continue with the schedule below.") + kCrLf;
    else
        text += QStringLiteral(" and for the next ") + QString::number(held - 1) +
                QStringLiteral(" days.  ") + kCrLf + kCrLf +
                QStringLiteral("Then continue with the schedule below.") + kCrLf;
    return text;
}

} // namespace

TLetterSentences NoChangeSentences() {
    // This opening ends without a line break, whereas those from MedChangeSentences end with one.
    return {QStringLiteral(
                "Please do not make any changes in your weekly dosages.  Continue weekly schedule as below."),
            QStringLiteral(
                "Please contact us if you are taking a different dosage of warfarin or if you have any "
                "questions, concerns, signs of bleeding, or if you need to reschedule this appointment. ") +
                kCrLf};
}

std::optional<TLetterRefusal> RefuseLetterChoice(const TLetterChoice& choice) {
    // Only an empty field is refused. A single blank passes and is then treated by HoldSentence as
    // 0 days.
    if (choice.Change == TMedChange::Hold && choice.HoldDays.isEmpty())
        return TLetterRefusal{QStringLiteral("Please indicate number of days to hold Warfarin (Coumadin)."),
                              QStringLiteral("Hold Interval Needed")};
    if (choice.Change == TMedChange::Take && choice.TakeTablets.isEmpty())
        return TLetterRefusal{
            QStringLiteral("Please indicate number of tablets to take for adjustment dose."),
            QStringLiteral("Number of Tablets Needed")};
    // Reached by a schedule change too, which needs no typed value.
    return std::nullopt;
}

TLetterSentences MedChangeSentences(const TLetterChoice& choice) {
    switch (choice.Change) {
    case TMedChange::Hold:
        return {HoldSentence(choice.HoldDays, choice.Today),
                QStringLiteral(
                    "Please contact us if you have any questions, concerns, signs of bleeding, or if you "
                    "need to reschedule this appointment. ") +
                    kCrLf};
    case TMedChange::Take:
        // Strength "5" and tablets "1.5" give "Using a 5mg tablet please take 1.5 tablets on",
        // followed by today's long date.
        return {QStringLiteral("Using a ") + choice.PillStrength + QStringLiteral("mg tablet please take ") +
                    choice.TakeTablets + QStringLiteral(" tablets on ") + LongDateText(choice.Today) +
                    QStringLiteral(".  Then continue with the schedule below.") + kCrLf,
                RememberClosing()};
    // Leaves the switch for the return below it, which also gives the function a result should the
    // value match no case.
    case TMedChange::Schedule:
        break;
    }
    return {QStringLiteral(
                "There is a ***CHANGE*** to your weekly Warfarin (Coumadin) dosing, please see the weekly "
                "dosing schedule below.") +
                kCrLf,
            RememberClosing()};
}

} // namespace letters
