#include "base/TextMetrics.h"
#include "base/Clock.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Ten pixels per character, so the widths of the table are exact.
int TenPerChar(const QString& line) {
    return int(line.size()) * 10;
}

} // namespace

TEST(WrapTextToWidthTest, Table) {
    const QString opening = WrapOpeningSet();
    const QString closing = WrapClosingSet();
    const struct {
        QString Text;
        int Width;
        QStringList Expected;
    } cases[] = {
        {u"aa bb cc"_s, 50, {u"aa bb"_s, u"cc"_s}},
        {u"aa bb cc"_s, 80, {u"aa bb cc"_s}},
        {u"aa bb cc"_s, 49, {u"aa"_s, u"bb"_s, u"cc"_s}},
        // A word wider than the width stands alone and is never split.
        {u"a verylongword b"_s, 50, {u"a"_s, u"verylongword"_s, u"b"_s}},
        {u"verylongword"_s, 30, {u"verylongword"_s}},
        // Tabs, carriage returns and runs of blanks only separate; a line feed is a character.
        {u"a\t\tb\r c"_s, 100, {u"a b c"_s}},
        {u"a\nb"_s, 100, {u"a\nb"_s}},
        // Closing characters end a word, opening ones start one.
        {u"x,y"_s, 100, {u"x, y"_s}},
        {u"fx(ab)"_s, 100, {u"fx (ab)"_s}},
        {u"(a)"_s, 100, {u"(a)"_s}},
        {u"a-b"_s, 20, {u"a-"_s, u"b"_s}},
        // The quote is in both sets: after a word it closes it, before one it opens it.
        {u"say\"hi\""_s, 100, {u"say\" hi\""_s}},
        {u"a \"hi\" b"_s, 100, {u"a \"hi\" b"_s}},
        {QString(), 100, {}},
        {u"   "_s, 100, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WrapTextToWidth(c.Text, c.Width, TenPerChar, opening, closing), c.Expected)
            << c.Text.toStdString() << " at " << c.Width;
}

TEST(WrapTextToWidthTest, FontSurfaceNeverExceedsWidthExceptForLongWords) {
    const QFont font(u"DejaVu Sans"_s, 10);
    const QFontMetrics metrics(font);
    const QString text =
        u"Warfarin dose adjusted after the INR result (2.1) was reviewed with the patient; next draw in two weeks."_s;
    const int width = metrics.horizontalAdvance(u"Warfarin dose adjusted"_s);
    const QStringList lines = WrapTextToWidth(text, width, metrics, WrapOpeningSet(), WrapClosingSet());
    ASSERT_GT(lines.size(), 2);
    for (const QString& line : lines) {
        if (line.contains(u' ')) {
            EXPECT_LE(metrics.horizontalAdvance(line), width) << line.toStdString();
        }
    }
    EXPECT_EQ(lines.join(u' ').remove(u' '), QString(text).remove(u' '));
}

TEST(TextPixelTest, WidthGrowsWithTextAndHeightIsCapped) {
    const QFont font(u"DejaVu Sans"_s, 10);
    EXPECT_EQ(TextPixelWidth(font, QString()), 0);
    EXPECT_GT(TextPixelWidth(font, u"WWWW"_s), TextPixelWidth(font, u"WW"_s));
    EXPECT_GT(TextPixelHeight(font, u"Ag"_s), 0);
    QFont huge = font;
    huge.setPixelSize(400);
    EXPECT_EQ(TextPixelHeight(huge, u"Ag"_s), 255);
}

TEST(ClockTest, PinnedMomentIsNowAndToday) {
    const QDateTime saturday(QDate(2026, 3, 7), QTime(9, 30));
    PinClock(saturday);
    EXPECT_EQ(Now(), saturday);
    EXPECT_EQ(Today(), QDate(2026, 3, 7));
    EXPECT_TRUE(ClockPinned());
    UnpinClock();
    EXPECT_FALSE(ClockPinned());
    EXPECT_LE(qAbs(Now().secsTo(QDateTime::currentDateTime())), 5);
}
