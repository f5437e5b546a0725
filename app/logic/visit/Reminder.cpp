/*
 * Checks a reminder before it is accepted and returns the first problem found, text before date;
 * with today at 10 May, the earliest date accepted is 11 May.
 */
#include "app/logic/visit/Reminder.h"

namespace visit {

std::optional<TReminderProblem> ReminderProblem(const QString& text, const QDate& date, const QDate& today) {
    if (text.isEmpty())
        return TReminderProblem{QStringLiteral("Reminder Text Needed"),
                                QStringLiteral("Please enter the reminder text")};
    if (!date.isValid() || date <= today)
        return TReminderProblem{QStringLiteral("Future Dates Only"),
                                QStringLiteral("Reminder date must be in the future")};
    return std::nullopt;
}

} // namespace visit
