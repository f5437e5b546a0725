// The dosing advice and the client's visit entry follow the same rules: the next-draw date's
// moves, the daily maximum, the reliable tablet fraction and the strengths offered.
#include "app/logic/visit/DoseWarnings.h"
#include "app/logic/visit/DrawDate.h"
#include "app/logic/visit/PillStrength.h"
#include "quality/NextTestDate.h"
#include "quality/WeeklySchedule.h"

#include <gtest/gtest.h>

namespace {

// The two sides keep dates in different types, so every comparison in these tests goes through
// this function or its counterpart below.
QDate ToQDate(const quality::TCivilDate& date) {
    return QDate(date.Year, date.Month, date.Day);
}

// A null QDate has no year, month or day and would come out as all zeros, so a missing date must
// not be passed through here.
quality::TCivilDate ToCivil(const QDate& date) {
    return {date.year(), date.month(), date.day()};
}

// The range runs from Tuesday 1 December 2026 to 30 March 2027, so each weekday comes up at least
// 17 times and the year's end and a February are crossed.
const QDate kFirst(2026, 12, 1);
constexpr int kDays = 120; // four months across a year's end

TEST(ClientAgreement, DrawDayCheckMatchesTheVisitEntry) {
    // The digit strings go from none at all to five, so that a date is checked with no day barred,
    // with single days and with several.
    const std::vector<QString> noDrawDays = {QString(), QStringLiteral("1"), QStringLiteral("5"),
                                             QStringLiteral("135"), QStringLiteral("12345")};
    for (int offset = 0; offset < kDays; ++offset) {
        const QDate date = kFirst.addDays(offset);
        for (const QString& digits : noDrawDays)
            for (const bool shown : {false, true})
                for (const bool keepWeekend : {false, true}) {
                    // The expectations below carry no message of their own; this trace tells which
                    // of the 2400 combinations failed.
                    SCOPED_TRACE(testing::Message()
                                 << date.toString(Qt::ISODate).toStdString() << " no-draw \""
                                 << digits.toStdString() << "\" shown " << shown << " keep " << keepWeekend);
                    // The client asks its weekend question through a callback, while the other
                    // side takes the answer beforehand as a flag. Both get the same keepWeekend,
                    // otherwise the results could not be compared.
                    const visit::TDrawDateCheck client = visit::CheckDrawDate(
                        date, shown, digits, [&](const visit::TWeekendQuestion&) { return keepWeekend; });
                    const quality::TDrawDayCheck mirror =
                        quality::CheckDrawDay(ToCivil(date), keepWeekend, shown, digits.toStdString());
                    // The date is compared as well as the verdict, because a check may move the
                    // date it was given.
                    EXPECT_EQ(ToQDate(mirror.Date), client.Date);
                    EXPECT_EQ(mirror.Allowed, client.Allowed);
                    // This compares the bare rule on the date as first given, before any move.
                    EXPECT_EQ(quality::IsNoDrawDay(ToCivil(date), digits.toStdString()),
                              visit::IsNoDrawDay(date, digits));
                }
    }
}

// The last INR runs from 40 days before today to 5 days after it. Old ones matter: 40 days back
// plus 7 is 13 November, 33 days before today, so the plain sum already lies in the past.
TEST(ClientAgreement, PlusDaysMatchesTheVisitEntry) {
    const QDate today(2026, 12, 16);
    for (int lastInr = -40; lastInr <= 5; ++lastInr)
        for (const int days : {7, 14, 28, 35}) {
            const QDate last = today.addDays(lastInr);
            EXPECT_EQ(ToQDate(quality::PlusDaysDrawDate(ToCivil(last), ToCivil(today), days)),
                      visit::PlusDaysDrawDate(last, today, days))
                << lastInr << " " << days;
        }
    // With no last INR one side takes an empty optional and the other a null QDate, and the two
    // must still agree on the date.
    EXPECT_EQ(ToQDate(quality::PlusDaysDrawDate(std::nullopt, ToCivil(today), 14)),
              visit::PlusDaysDrawDate(QDate(), today, 14));
}

// A suggested date is one the visit entry takes as it stands: no weekend question, no refusal.
TEST(ClientAgreement, ASuggestedDateIsNeverQuestionedOrRefused) {
    const QDate today(2026, 12, 16);
    for (const QString& digits :
         {QString(), QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("1245")})
        for (int interval = 1; interval <= 42; ++interval) {
            // Today is passed for both dates, so the interval counts from today, a Wednesday. The
            // intervals of 1 to 42 days cover six whole weeks and reach every weekday six times.
            const std::optional<quality::TCivilDate> next =
                quality::NextTestDate(ToCivil(today), ToCivil(today), interval, digits.toStdString());
            ASSERT_TRUE(next);
            const QDate date = ToQDate(*next);
            EXPECT_FALSE(visit::WeekendQuestionFor(date)) << interval;
            // The callback answers that a weekend is not to be kept, so a date the check moved on
            // that answer would differ from the suggested one below.
            const visit::TDrawDateCheck check = visit::CheckDrawDate(
                date, true, digits, [](const visit::TWeekendQuestion&) { return false; });
            EXPECT_TRUE(check.Allowed) << interval;
            EXPECT_EQ(check.Date, date);
            // A suggestion may fall later than the interval asks for to avoid a barred day, but
            // not earlier.
            EXPECT_GE(date, today.addDays(interval));
        }
}

TEST(ClientAgreement, TheGridsDoseLimitsAndStrengths) {
    EXPECT_EQ(quality::kDailyMaximumDoseMg, double(visit::kDailyMaximumDose));
    // The one fraction the advice relies on is added to a whole tablet and written as text,
    // because the grid's check reads what stands in a field.
    EXPECT_FALSE(visit::UnreliableTabletFraction(QString::number(1 + quality::kReliableTabletFraction)));
    // Every tablet count a halves-only week holds passes the grid without the fraction warning,
    // and every day's milligrams stay within the grid's maximum.
    for (const QString& item : visit::PillStrengthItems()) {
        const double strength = item.toDouble();
        // These weekly totals average 1 to 15 a day, at most half the daily maximum. Some cannot
        // be made up exactly: with 10 mg tablets the smallest step is 5 mg, so 7 is out of reach.
        // A schedule is still required for them, and only its days are checked here, not its sum.
        for (int total = 7; total <= 105; ++total) {
            const auto week = quality::BuildWeeklySchedule(total, strength, quality::TTabletCut::Halves);
            ASSERT_TRUE(week);
            for (int day = 0; day < quality::kDaysInWeek; ++day) {
                // Tablets and milligrams are both held by day and tested apart: the fraction rule
                // applies to the tablet count, the maximum to the milligrams.
                EXPECT_FALSE(
                    visit::UnreliableTabletFraction(QString::number(week->Tablets[std::size_t(day)])));
                EXPECT_FALSE(visit::ExceedsDailyMaximum(QString::number(week->Milligrams[std::size_t(day)])));
            }
        }
    }
    // The strengths the schedule is tested at are the grid's list.
    EXPECT_EQ(visit::PillStrengthItems(),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("2.5"),
                           QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"),
                           QStringLiteral("7.5"), QStringLiteral("10")}));
}

} // namespace
