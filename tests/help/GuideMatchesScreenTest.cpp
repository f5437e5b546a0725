// The user guide says what the window shows: the whole social security number in the header,
// the flowsheet oldest first with its comments beside the list, the four clinic reports, and a
// note without the next draw date.
#include <QFile>
#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

namespace {

QString GuideText(const char* page) {
    QFile file(QString::fromUtf8(TAVREL_HELP_SOURCE_DIR) + u'/' + QString::fromLatin1(page));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << page;
    // Markup and line breaks out: the sentences as the reader reads them.
    QString text = QString::fromUtf8(file.readAll());
    text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    return text.simplified();
}

TEST(GuideMatchesScreen, EachPageSaysWhatTheWindowDoes) {
    struct TCase {
        const char* Page;
        std::vector<const char*> Says;
        std::vector<const char*> DoesNotSay;
    } cases[] = {
        {"header.html",
         {"the whole social security number (for example 123-45-6789)", "four-digit year"},
         {"last four digits of the social security number"}},
        {"flowsheet.html",
         {"oldest first", "Comments box beside the list", "INR date", "Pt Notice", "TWD", "Comp"},
         {"newest first", "box below the list"}},
        {"reports.html",
         {"offers four reports", "button Poor", "button %", "button Find", "button Lost"},
         {"offers three reports"}},
        {"notes.html", {"The next draw date is not in the note"}, {"complications, the next draw and"}},
    };
    for (const TCase& c : cases) {
        const QString text = GuideText(c.Page);
        for (const char* said : c.Says)
            EXPECT_TRUE(text.contains(QString::fromUtf8(said))) << c.Page << " does not say: " << said;
        for (const char* wrong : c.DoesNotSay)
            EXPECT_FALSE(text.contains(QString::fromUtf8(wrong))) << c.Page << " still says: " << wrong;
    }
}

} // namespace
