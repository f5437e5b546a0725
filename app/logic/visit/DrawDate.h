#pragma once
// The next INR draw date: the "+ 14 days" / "+ 28 days" buttons, the weekend question that
// may move a date to Monday, and the patient's no-draw days.
#include <QDate>
#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace visit {

// base + days, the base being the last INR date (when there is one) or today; a date that
// falls before today becomes today + days.
QDate PlusDaysDrawDate(const QDate& lastInrDate, const QDate& today, int days);

// The question asked for a Saturday or a Sunday, and how far No moves the date (to Monday).
struct TWeekendQuestion {
    QString Caption;
    QString Text;
    int DaysToMonday = 0;
};
std::optional<TWeekendQuestion> WeekendQuestionFor(const QDate& date);

// The restriction boxes M, T, W, Th, F as the digits "1" to "5" of the ticked ones.
using TDrawDayBoxes = std::array<bool, 5>;
QString NoDrawDaysFrom(const TDrawDayBoxes& ticked);
// The "Do NOT draw on:" text as "&OK" of the restriction panel builds it: "Mon" for 1, then
// " Tues", " Wed", " Thurs", " Fri" appended for 2 to 5.
QString NoDrawPanelText(const QString& digits);
// Whether the date's weekday (Monday 1 ... Sunday 7) is among the digits.
bool IsNoDrawDay(const QDate& date, const QString& noDrawDays);

// CheckDrawDate: the weekend question (answered by `confirmWeekend`, true = Yes, keep the
// date), then, when the patient's restrictions are shown, the no-draw test of the date that
// results.
struct TDrawDateCheck {
    QDate Date;                 // the date, moved to Monday when the weekend question was answered No
    bool Allowed = true;        // false: a no-draw day
    bool NoDrawWarning = false; // the "No Draw Day" warning is due
};
TDrawDateCheck CheckDrawDate(const QDate& date, bool restrictionsShown, const QString& noDrawDays,
                             const std::function<bool(const TWeekendQuestion&)>& confirmWeekend);

inline const QString kNoDrawDayCaption = QStringLiteral("No Draw Day");
inline const QString kNoDrawDayText =
    QStringLiteral("This is a \"no draw\" day, please use calender to adjust it.");

} // namespace visit
