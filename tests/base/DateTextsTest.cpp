// Dates for the user in the workstation's short form with a four-digit year, whatever that
// form's order; dates for the server in month/day/year, whatever the workstation's.
#include "base/DateTexts.h"

#include <gtest/gtest.h>

namespace {

struct TLocaleCase {
    QLocale Locale;
    const char* Shown; // 4 January 2027
};

const TLocaleCase kLocales[] = {
    {QLocale(QLocale::English, QLocale::UnitedStates), "1/4/2027"},    // month/day/year
    {QLocale(QLocale::English, QLocale::UnitedKingdom), "04/01/2027"}, // day/month/year
    {QLocale(QLocale::Japanese, QLocale::Japan), "2027/01/04"},        // year first
    {QLocale(QLocale::German, QLocale::Germany), "04.01.2027"},        // a two-digit year made four
};

TEST(DateTexts, TheUserSeesTheWorkstationsOrderWithFourYearDigits) {
    const QDate date(2027, 1, 4);
    for (const TLocaleCase& c : kLocales) {
        const std::string name = c.Locale.name().toStdString();
        EXPECT_EQ(DisplayDateText(date, c.Locale), QString::fromUtf8(c.Shown)) << name;
        EXPECT_EQ(ReadDisplayDate(QString::fromUtf8(c.Shown), c.Locale), date) << name;
        EXPECT_EQ(DisplayServerDate(QStringLiteral("01/04/2027"), c.Locale), QString::fromUtf8(c.Shown))
            << name;
        EXPECT_EQ(DisplayServerDate(QStringLiteral("1/4/27@09:30"), c.Locale),
                  QString::fromUtf8(c.Shown) + QStringLiteral("@09:30"))
            << name;
        // A date typed in the workstation's form reaches the server as the same day.
        EXPECT_EQ(ServerDateFromTyped(QString::fromUtf8(c.Shown), c.Locale), QStringLiteral("01/04/2027"))
            << name;
        EXPECT_EQ(ServerDateFromTyped(QStringLiteral("pending"), c.Locale), QStringLiteral("pending"))
            << name;
        // A report row: its dates in the workstation's form, the columns after them in place.
        const QString row = QStringLiteral("DOE,JOHN  1234  Last activity: 01/04/2027  Next draw: 1/14/27");
        const QString shown = DisplayServerDatesIn(row, c.Locale);
        EXPECT_EQ(shown.indexOf(QStringLiteral("Next draw: ")), row.indexOf(QStringLiteral("Next draw: ")))
            << shown.toStdString();
        EXPECT_TRUE(shown.startsWith(QStringLiteral("DOE,JOHN  1234  Last activity: ") +
                                     QString::fromUtf8(c.Shown) + u' '))
            << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(u' ' + DisplayDateText(QDate(2027, 1, 14), c.Locale)))
            << shown.toStdString();
        // What goes to the server does not follow the workstation.
        QLocale::setDefault(c.Locale);
        EXPECT_EQ(ServerDateText(date), QStringLiteral("01/04/2027")) << name;
        EXPECT_EQ(ReadServerDate(QStringLiteral("01/04/2027")), date) << name;
    }
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(DisplayDateText(QDate()), QString());
    EXPECT_EQ(DisplayServerDate(QStringLiteral("pending")), QStringLiteral("pending"));
    EXPECT_EQ(DisplayServerDate(QString()), QString());
    // The workstation's own two-digit year is read too.
    EXPECT_EQ(ReadDisplayDate(QStringLiteral("1/4/27")), QDate(2027, 1, 4));
    EXPECT_FALSE(ReadDisplayDate(QStringLiteral("13/45/2027")).isValid());
    // A date longer than its column takes the blanks after it, keeping one.
    EXPECT_EQ(DisplayServerDatesIn(QStringLiteral("1/4/27 x"), QLocale(QLocale::German, QLocale::Germany)),
              QStringLiteral("04.01.2027 x"));
    // Texts that are no date stay as they came.
    for (const char* text : {"INR 2.5  Goal 2.0-3.0", "1/2 tablet", "ab01/04/2027", "01/04/2027x",
                             "13/01/2026  x", "10/10/10/10", "Ward 3/4"})
        EXPECT_EQ(DisplayServerDatesIn(QString::fromLatin1(text)), QString::fromLatin1(text)) << text;
}

TEST(DateTexts, TheQuickDisplayFormIsTheLocalesOwn) {
    // Dates are written digit by digit where the format allows; it must be the locale's text.
    const QLocale locales[] = {
        QLocale(QLocale::English, QLocale::UnitedStates),
        QLocale(QLocale::English, QLocale::UnitedKingdom),
        QLocale(QLocale::German, QLocale::Germany),
        QLocale(QLocale::Japanese, QLocale::Japan),
        QLocale(QLocale::Arabic, QLocale::Egypt),
        QLocale(QLocale::Korean, QLocale::SouthKorea),
        QLocale(QLocale::Czech, QLocale::CzechRepublic),
        QLocale(QLocale::Chinese, QLocale::China),
        QLocale(QLocale::Finnish, QLocale::Finland),
        QLocale(QLocale::Hungarian, QLocale::Hungary),
        QLocale::c(),
    };
    const QDate dates[] = {QDate(2027, 1, 4), QDate(1999, 12, 31), QDate(2026, 10, 9), QDate(999, 5, 6)};
    for (const QLocale& locale : locales)
        for (const QDate& date : dates)
            EXPECT_EQ(DisplayDateText(date, locale), locale.toString(date, DisplayDateFormat(locale)))
                << locale.name().toStdString() << " " << date.toString(Qt::ISODate).toStdString();
}

TEST(DateTexts, ServerDatesAreMonthDayYear) {
    const struct {
        const char* Text;
        QDate Expected;
    } cases[] = {
        {"12/21/2026", QDate(2026, 12, 21)},
        {"3/5/2026", QDate(2026, 3, 5)},
        {"03/05/26", QDate(2026, 3, 5)},
        {" 1/4/2027 09:30", QDate(2027, 1, 4)},
        {"1/4/2027@09:30", QDate(2027, 1, 4)},
        {"13/01/2026", QDate()},
        {"2/30/2026", QDate()},
        {"1/2", QDate()},
        {"1/2/3/2026", QDate()},
        {"2026-12-21", QDate()},
        {"", QDate()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadServerDate(QString::fromLatin1(c.Text)), c.Expected) << c.Text;
    EXPECT_EQ(ServerDateText(QDate()), QString());
}

} // namespace
