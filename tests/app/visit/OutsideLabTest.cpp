// The outside lab page: its checks, newest against historical INR, and the HCT question.
#include "app/logic/visit/OutsideLab.h"

#include <gtest/gtest.h>

using namespace visit;

namespace {

// Checks the decisions behind an outside lab result: which missing or wrong input is reported
// first, whether an INR takes over the header or is offered as a past entry, and when replacing an
// HCT needs a question. The functions take today's date and the known values as arguments and
// return their decision, so a fixed day is enough to test them.
const QDate kToday(2026, 12, 16);

TEST(OutsideLabChecks, LocationThenValueThenDate) {
    const QString loc = QStringLiteral("CITY LAB"), inr = QStringLiteral("2.5");
    EXPECT_EQ(OutsideLabProblem({}, inr, {}, kToday, kToday)->Caption, QStringLiteral("Location Required"));
    // Location, value and date are all wrong here, and only the first in the order is reported.
    // The next cases repair one at a time to reveal the one behind it.
    EXPECT_EQ(OutsideLabProblem({}, {}, {}, kToday.addDays(1), kToday)->Caption,
              QStringLiteral("Location Required"));
    EXPECT_EQ(OutsideLabProblem(loc, {}, {}, kToday.addDays(1), kToday)->Caption,
              QStringLiteral("Lab Value Needed"));
    EXPECT_EQ(OutsideLabProblem(loc, inr, {}, kToday.addDays(1), kToday)->Caption,
              QStringLiteral("Future Date Entered"));
    // A draw made today is not a future date.
    EXPECT_FALSE(OutsideLabProblem(loc, inr, {}, kToday, kToday));
    // An HCT alone satisfies the value check.
    EXPECT_FALSE(OutsideLabProblem(loc, {}, QStringLiteral("40"), kToday.addDays(-3), kToday));
}

TEST(OutsideInr, NewerOrSameDayReplacesTheHeaderOlderAsksForAPastEntry) {
    // The draw date is compared with the header's INR or, if there is none, with the cleared one.
    // A draw 8 days ago against a header 5 days ago is historical and the header keeps 2.1;
    // against a cleared INR the header gets 1.9 back. Without either, the outside value is taken
    // without a question. With TempSaved, the older draw both asks and takes the header.
    struct TCase {
        int HeaderDaysAgo; // -1: no header INR
        int ClearedDaysAgo;
        int DrawDaysAgo;
        bool TempSaved;
        bool Historical;
        bool HeaderTakesOutside;
    } cases[] = {
        {5, -1, 2, false, false, true}, {5, -1, 5, false, false, true},  {5, -1, 8, false, true, false},
        {-1, 5, 8, false, true, false}, {-1, -1, 8, false, false, true}, {5, -1, 8, true, true, true},
    };
    for (const TCase& c : cases) {
        TOutsideInrInput in;
        // With -1 the date and value stay unset, which is how a missing INR is passed in.
        if (c.HeaderDaysAgo >= 0) {
            in.HeaderInrDate = kToday.addDays(-c.HeaderDaysAgo);
            in.HeaderInrValue = QStringLiteral("2.1");
        }
        if (c.ClearedDaysAgo >= 0) {
            in.ClearedInrDate = kToday.addDays(-c.ClearedDaysAgo);
            in.ClearedInrValue = QStringLiteral("1.9");
        }
        in.DrawDate = kToday.addDays(-c.DrawDaysAgo);
        in.OutsideInr = QStringLiteral("3.4");
        in.TempSaved = c.TempSaved;
        const TOutsideInrOutcome out = DecideOutsideInr(in);
        // The distance from the start of the table gives the row number for the failure message.
        const int row = int(&c - cases);
        EXPECT_EQ(out.AskHistorical, c.Historical) << row;
        EXPECT_EQ(out.HeaderValue == u"3.4", c.HeaderTakesOutside) << row;
        EXPECT_EQ(out.HeaderDate == in.DrawDate, c.HeaderTakesOutside) << row;
        EXPECT_EQ(out.UncheckInrOrder, c.HeaderTakesOutside) << row;
        if (!c.HeaderTakesOutside) {
            EXPECT_EQ(out.HeaderValue, c.HeaderDaysAgo >= 0 ? QStringLiteral("2.1") : QStringLiteral("1.9"))
                << row;
        }
    }
}

TEST(OutsideInr, TheReferenceIsKeptForTheNextOutsideInr) {
    TOutsideInrInput in;
    // With neither a header nor a cleared INR, the previous one serves as reference: a draw 6 days
    // ago is older than 4 days ago, so it asks.
    in.PreviousInrDate = kToday.addDays(-4);
    in.PreviousInrValue = QStringLiteral("2.2");
    in.DrawDate = kToday.addDays(-6);
    const TOutsideInrOutcome out = DecideOutsideInr(in);
    EXPECT_TRUE(out.AskHistorical);
    EXPECT_EQ(out.PreviousInrDate, in.PreviousInrDate);
    EXPECT_EQ(out.HeaderValue, QStringLiteral("2.2"));
}

TEST(OutsideHct, OnlyAnOlderHctAsks) {
    EXPECT_TRUE(AskReplaceNewerHct(QStringLiteral("40"), kToday, kToday.addDays(-1)));
    // The same day doesn't ask, and neither does a missing value or date, since then there is
    // nothing newer to lose.
    EXPECT_FALSE(AskReplaceNewerHct(QStringLiteral("40"), kToday, kToday));
    EXPECT_FALSE(AskReplaceNewerHct(QString(), kToday, kToday.addDays(-1)));
    EXPECT_FALSE(AskReplaceNewerHct(QStringLiteral("40"), QDate(), kToday.addDays(-1)));
}

} // namespace
