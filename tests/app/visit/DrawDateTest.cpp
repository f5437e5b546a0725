// The next draw date: +14 / +28 days, the weekend question and the no-draw days.
#include "app/logic/visit/DrawDate.h"
#include "app/logic/visit/AppointmentTime.h"

#include <gtest/gtest.h>

using namespace visit;

namespace {

// Checks how a next draw date is proposed, moved off a weekend and tested against the days without
// draws, and which appointment times are kept. The steps are separate functions: one counts the
// days, one supplies the weekend question, and CheckDrawDate joins that question to the no-draw
// test. Today is a fixed Wednesday, so the weekday of each expected date is known in advance.
const QDate kToday(2026, 12, 16); // a Wednesday

TEST(PlusDays, CountFromTheLastInrButNeverLandBeforeToday) {
    // Three days back plus 14 is 11 days ahead, December 27. That is a Sunday and is returned
    // unchanged, so counting days does not deal with weekends.
    EXPECT_EQ(PlusDaysDrawDate(kToday.addDays(-3), kToday, 14), kToday.addDays(11));
    // 20 days back plus 14 would be six days ago, so the count starts again from today.
    EXPECT_EQ(PlusDaysDrawDate(kToday.addDays(-20), kToday, 14), kToday.addDays(14));
    EXPECT_EQ(PlusDaysDrawDate(kToday.addDays(-14), kToday, 14), kToday); // today itself is kept
    EXPECT_EQ(PlusDaysDrawDate(kToday.addDays(-20), kToday, 28), kToday.addDays(8));
    // A null last INR date also counts from today.
    EXPECT_EQ(PlusDaysDrawDate(QDate(), kToday, 28), kToday.addDays(28));
}

TEST(WeekendQuestion, SaturdayAndSundayMoveToMondayOnNo) {
    const QDate saturday(2026, 12, 19), sunday(2026, 12, 20), monday(2026, 12, 21);
    const auto sat = WeekendQuestionFor(saturday);
    ASSERT_TRUE(sat);
    EXPECT_EQ(sat->Caption, QStringLiteral("Saturday Draw Date"));
    EXPECT_EQ(sat->Text, QStringLiteral("You've selected a Saturday. Are you sure?\r\n\r\n"
                                        "(If not, we'll increment the draw date to Monday)."));
    // The offset depends on the day: two from Saturday, one from Sunday.
    EXPECT_EQ(saturday.addDays(sat->DaysToMonday), monday);
    const auto sun = WeekendQuestionFor(sunday);
    ASSERT_TRUE(sun);
    EXPECT_EQ(sun->Caption, QStringLiteral("Sunday Draw Date"));
    EXPECT_EQ(sunday.addDays(sun->DaysToMonday), monday);
    EXPECT_FALSE(WeekendQuestionFor(monday));
    EXPECT_FALSE(WeekendQuestionFor(QDate(2026, 12, 18)));
}

TEST(CheckDrawDate, WeekendMovesThenNoDrawDays) {
    const QDate saturday(2026, 12, 19), sunday(2026, 12, 20), monday(2026, 12, 21), tuesday(2026, 12, 22);
    const auto no = [](const TWeekendQuestion&) { return false; };
    const auto yes = [](const TWeekendQuestion&) { return true; };
    // Digits name weekdays from 1 for Monday, so "135" blocks Monday, Wednesday and Friday. The
    // no-draw test runs on the date after the move: Saturday answered with no becomes Monday and
    // fails against "1", while a Saturday that is kept passes.
    struct TCase {
        QDate Date;
        bool KeepWeekend;
        bool Shown;
        const char* Digits;
        QDate Expected;
        bool Allowed;
    } cases[] = {
        {saturday, false, true, "1", monday, false}, // moved into a no-draw Monday
        {sunday, false, true, "1", monday, false},   {saturday, true, true, "1", saturday, true},
        {saturday, false, false, "1", monday, true}, // restrictions not shown: no test
        {tuesday, true, true, "135", tuesday, true}, {tuesday, true, true, "2", tuesday, false},
        {monday, true, true, "", monday, true},
    };
    for (const TCase& c : cases) {
        // The unary plus turns both lambdas into function pointers, which gives the two branches
        // of the conditional one common type.
        const TDrawDateCheck check =
            CheckDrawDate(c.Date, c.Shown, QString::fromLatin1(c.Digits), c.KeepWeekend ? +yes : +no);
        EXPECT_EQ(check.Date, c.Expected) << c.Date.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(check.Allowed, c.Allowed) << c.Date.toString(Qt::ISODate).toStdString() << " " << c.Digits;
        EXPECT_EQ(check.NoDrawWarning, !c.Allowed);
    }
}

TEST(NoDrawDays, DigitsAndThePanelText) {
    EXPECT_EQ(NoDrawDaysFrom({true, false, true, false, true}), QStringLiteral("135"));
    EXPECT_EQ(NoDrawDaysFrom({false, false, false, false, false}), QString());
    EXPECT_EQ(NoDrawPanelText(QStringLiteral("12345")), QStringLiteral("Mon Tues Wed Thurs Fri"));
    // Each day after Monday brings its own leading space, so a list that doesn't start with Monday
    // starts with a space.
    EXPECT_EQ(NoDrawPanelText(QStringLiteral("24")), QStringLiteral(" Tues Thurs"));
    EXPECT_EQ(NoDrawPanelText(QString()), QString());
}

TEST(AppointmentTime, KeptBetweenSevenAndSixPm) {
    const QTime last(8, 0);
    // The start is inclusive and the end exclusive: 7:00 and 17:59 are kept, while 6:59 and 18:00
    // give back the last accepted time.
    EXPECT_EQ(AcceptedAppointmentTime(QTime(7, 0), last), QTime(7, 0));
    EXPECT_EQ(AcceptedAppointmentTime(QTime(17, 59), last), QTime(17, 59));
    EXPECT_EQ(AcceptedAppointmentTime(QTime(6, 59), last), last);
    EXPECT_EQ(AcceptedAppointmentTime(QTime(18, 0), last), last);
}

} // namespace
