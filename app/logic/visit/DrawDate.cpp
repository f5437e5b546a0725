/*
 * Proposes the next draw date and checks a chosen one. CheckDrawDate settles the weekend question
 * first and tests the no-draw days on the date that results. Those days travel as a string of
 * digits numbered like QDate's weekdays, Monday being 1.
 */
#include "app/logic/visit/DrawDate.h"

namespace visit {

QDate PlusDaysDrawDate(const QDate& lastInrDate, const QDate& today, int days) {
    const QDate base = lastInrDate.isValid() ? lastInrDate : today;
    const QDate date = base.addDays(days);
    // With a last INR on 1 March, today 20 March and 14 days, the base gives 15 March, which has
    // passed, so the result is 3 April. A date equal to today is kept.
    return date < today ? today.addDays(days) : date;
}

std::optional<TWeekendQuestion> WeekendQuestionFor(const QDate& date) {
    const QString tail =
        QStringLiteral(" Are you sure?\r\n\r\n(If not, we'll increment the draw date to Monday).");
    switch (date.dayOfWeek()) {
    case Qt::Saturday:
        return TWeekendQuestion{QStringLiteral("Saturday Draw Date"),
                                QStringLiteral("You've selected a Saturday.") + tail, 2};
    case Qt::Sunday:
        return TWeekendQuestion{QStringLiteral("Sunday Draw Date"),
                                QStringLiteral("You've selected a Sunday.") + tail, 1};
    default:
        return std::nullopt;
    }
}

QString NoDrawDaysFrom(const TDrawDayBoxes& ticked) {
    QString digits;
    for (std::size_t day = 0; day < ticked.size(); ++day)
        if (ticked[day])
            digits += QChar(u'1' + char16_t(day));
    return digits;
}

QString NoDrawPanelText(const QString& digits) {
    // The blank belongs to the name, so digits "24" give " Tues Thurs" with a leading blank.
    static const char16_t* const names[] = {u"Mon", u" Tues", u" Wed", u" Thurs", u" Fri"};
    QString text;
    for (int day = 0; day < 5; ++day)
        if (digits.contains(QChar(u'1' + char16_t(day))))
            text += QString::fromUtf16(names[day]);
    return text;
}

bool IsNoDrawDay(const QDate& date, const QString& noDrawDays) {
    // An invalid date has weekday 0, so the validity test keeps it from matching a "0" in the
    // digits.
    return date.isValid() && noDrawDays.contains(QString::number(date.dayOfWeek()));
}

TDrawDateCheck CheckDrawDate(const QDate& date, bool restrictionsShown, const QString& noDrawDays,
                             const std::function<bool(const TWeekendQuestion&)>& confirmWeekend) {
    TDrawDateCheck check;
    check.Date = date;
    // confirmWeekend is called only for a Saturday or Sunday. A Saturday answered No moves two
    // days on, and that Monday is still refused below when the digits hold "1".
    if (const std::optional<TWeekendQuestion> question = WeekendQuestionFor(date))
        if (!confirmWeekend(*question))
            check.Date = date.addDays(question->DaysToMonday);
    if (restrictionsShown && IsNoDrawDay(check.Date, noDrawDays)) {
        check.Allowed = false;
        check.NoDrawWarning = true;
    }
    return check;
}

} // namespace visit
