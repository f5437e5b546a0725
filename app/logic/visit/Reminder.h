#pragma once
// The reminder set on the Demographics page: the checks of its "&OK".
#include <QDate>
#include <QString>

#include <optional>

namespace visit {

struct TReminderProblem {
    QString Caption;
    QString Text;
};
// Empty text, then a date that is not after today (by calendar day).
std::optional<TReminderProblem> ReminderProblem(const QString& text, const QDate& date, const QDate& today);

inline const QString kExitNowCaption = QStringLiteral("Exit Now?");
inline const QString kExitNowText = QStringLiteral("Do you want to EXIT the program at this time?");

} // namespace visit
