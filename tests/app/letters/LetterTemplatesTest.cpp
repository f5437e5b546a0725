// The shipped letter templates: where they are read from, and that the longest letters the
// fields allow stay on one A4 or Letter page.
#include "app/logic/letters/LetterLines.h"
#include "app/logic/letters/LetterParameters.h"
#include "app/logic/letters/LetterSentences.h"
#include "app/logic/letters/LetterTemplateFolder.h"
#include "app/logic/letters/NextAppointmentText.h"
#include "app/pages/CompletedVisitLetterGroup.h"
#include "app/pages/MissedAppointmentLetterGroup.h"
#include "foundation/DataFolder.h"
#include "gui/GuiHarness.h"
#include "gui/PdfText.h"
#include "report/ReportEngine.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace {

// A clinic folder that is blank, relative, missing or written for another system gives way to the
// installed folder, while one that exists comes back without its trailing slash. The installed
// path is only a string here: the test does not create it, so its entries do not depend on what
// the machine has installed.
TEST(LetterTemplateFolder, TheClinicFolderOnlyWhenItIsAnAbsoluteFolderThatExists) {
    QTemporaryDir clinic;
    ASSERT_TRUE(clinic.isValid());
    const QString installed = QStringLiteral("/usr/share/tavrel/letters");
    struct Case {
        QString clinicFolder;
        QString used;
    };
    const Case cases[] = {
        {clinic.path(), clinic.path()},
        {clinic.path() + u'/', clinic.path()},
        {QString(), installed},
        {QStringLiteral("   "), installed},
        {QStringLiteral("letters"), installed},                    // relative
        {clinic.path() + QStringLiteral("/not-there"), installed}, // missing
        {QStringLiteral("C:\\Letters\\"), installed},              // another system's path
    };
    for (const Case& c : cases)
        EXPECT_EQ(letters::LetterTemplateFolder(c.clinicFolder, installed), c.used)
            << c.clinicFolder.toStdString();
    // The blank clinic folder goes through the same choice, and the file name is joined to the
    // result with a single slash.
    EXPECT_EQ(letters::LetterTemplatePath(QString(), installed, QStringLiteral("CVisit.rav")),
              QStringLiteral("/usr/share/tavrel/letters/CVisit.rav"));
}

class ShippedTemplatesTest : public ::testing::Test {
protected:
    // Fonts and text layout in Qt need a GUI application object, so it has to exist before the
    // first test of the suite lays out a page.
    static void SetUpTestSuite() { EnsureGuiApplication(); }

    // Every common field at a length beyond what a clinic or an address uses.
    static letters::TLetterCommon LongestCommon() {
        letters::TLetterCommon c;
        // 10 + 2 * 19 + 12 makes 60 characters. W is among the widest letters of a proportional
        // font, and the spaces between the words give the layout places to wrap.
        const QString sixty = QStringLiteral("W").repeated(10) +
                              QStringLiteral(" Wide Clinic Words ").repeated(2) +
                              QStringLiteral("W").repeated(12);
        c.LetterHeading = sixty;
        c.SiteAddress1 = c.SiteAddress2 = c.SiteAddress3 = sixty;
        c.ClinicFax = c.ClinicPhone = c.TollFreePhone = QStringLiteral("(800) 555-0199 ext. 12345");
        c.LetterClinicName = c.LetterSigner = c.LetterSignerTitle = sixty;
        c.Addressee = QStringLiteral("Mr. ") + QStringLiteral("W").repeated(30) + u' ' +
                      QStringLiteral("W").repeated(30);
        c.InrDateShown = QStringLiteral("12/30/2026");
        c.AddressLines = {sixty, sixty, sixty, sixty};
        c.Today = QDate(2026, 9, 30);
        c.NextAppointment =
            letters::NextAppointmentText(QDate(2026, 9, 30), QTime(12, 30), QStringLiteral("4"));
        return c;
    }
    // The filler unit is 11 characters and the division rounds down, so each line stays within
    // chars / lines. The line breaks come on top: 300 characters on 5 lines give 5 * 55 + 4 * 2 =
    // 283, but 500 on 5 would give 5 * 99 + 8 = 503. The callers therefore check the size of the
    // text they build.
    static QString Longest(int chars, int lines) {
        QStringList text;
        for (int i = 0; i < lines; ++i)
            text << QStringLiteral("Words Wide ").repeated(chars / lines / 11);
        return text.join(QStringLiteral("\r\n"));
    }

    // An ASSERT here ends only this helper, not the calling test, so a caller should have nothing
    // after it that relies on its success.
    void ExpectOnePage(const QString& file, const QString& report,
                       const letters::TLetterParameters& parameters, const QStringList& expected) {
        report::TReportEngine engine;
        engine.SetProjectFile(QDir(TavrelDataFolder(u"letters")).filePath(file));
        ASSERT_TRUE(engine.Open());
        for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
            engine.SetParameter(it.key(), it.value());
        auto document = engine.BuildReport(report);
        ASSERT_TRUE(document);
        // One document is laid out again for each paper size, and PageCount and WritePdf follow
        // the latest layout. The size is part of the file name, which keeps the second PDF from
        // overwriting the first.
        for (const QPageSize::PageSizeId size : {QPageSize::A4, QPageSize::Letter}) {
            document->LayOut(report::ReportPageLayout(size, 18));
            EXPECT_EQ(document->PageCount(), 1) << file.toStdString() << " " << int(size);
            const QString pdf = Dir.filePath(file + QString::number(int(size)) + QStringLiteral(".pdf"));
            ASSERT_TRUE(document->WritePdf(pdf));
            EXPECT_EQ(PdfPageCount(pdf), 1);
            // Folding the white space lets an expected phrase match even where the page wraps it,
            // so the phrases passed in must use single spaces.
            const QString text = PdfText(pdf).simplified();
            for (const QString& part : expected)
                EXPECT_TRUE(text.contains(part)) << part.toStdString() << "\n" << text.toStdString();
        }
    }

    QTemporaryDir Dir;
};

TEST_F(ShippedTemplatesTest, TheLongestCompletedVisitLetterFitsOnePage) {
    letters::TLetterChoice hold;
    hold.Change = letters::TMedChange::Hold;
    // Today counts as the first day held, so 9 days read as today "and for the next 8 days", the
    // phrase expected below.
    hold.HoldDays = QStringLiteral("9");
    hold.Today = QDate(2026, 9, 30);
    const letters::TLetterSentences sentences = letters::MedChangeSentences(hold);
    letters::TCompletedVisitLetter v;
    // The filler takes what the hold sentence leaves: its characters are subtracted from the limit
    // and three lines are kept back. No break stands between the two, so the filler starts on the
    // sentence's last line.
    const QString memo = sentences.Sentence +
                         Longest(TCompletedVisitLetterGroup::kMaxTextChars - int(sentences.Sentence.size()),
                                 TCompletedVisitLetterGroup::kMaxTextLines - 3);
    ASSERT_LE(memo.size(), TCompletedVisitLetterGroup::kMaxTextChars);
    v.AddText = letters::LetterAddText(memo);
    v.InrSentence = letters::InrSentence(QStringLiteral("10.25"), QDate(2026, 9, 30));
    v.TabletsPerDay = QStringList(7, QStringLiteral("10.75"));
    v.MgPerDay = QStringList(7, QStringLiteral("30.25"));
    v.ProviderName = QStringLiteral("W").repeated(60);
    v.Closing =
        letters::MedChangeSentences(
            {letters::TMedChange::Take, {}, QStringLiteral("2"), QStringLiteral("5"), QDate(2026, 9, 30)})
            .Closing;
    v.DoseLine = letters::DoseLine(QStringLiteral("7.5"));
    ExpectOnePage(QStringLiteral("CVisit.rav"), QStringLiteral("VComp"),
                  letters::CompletedVisitParameters(LongestCommon(), v),
                  {QStringLiteral("and for the next 8 days."), QStringLiteral("Sincerely,"),
                   QStringLiteral("per Lab procedures as directed.")});
}

TEST_F(ShippedTemplatesTest, TheLongestMissedAppointmentLetterFitsOnePage) {
    // No generated sentence shares this memo, so the filler may use the full limits. It is split
    // again at the same CR LF that Longest joins with.
    const QString memo =
        Longest(TMissedAppointmentLetterGroup::kMaxTextChars, TMissedAppointmentLetterGroup::kMaxTextLines);
    ASSERT_LE(memo.size(), TMissedAppointmentLetterGroup::kMaxTextChars);
    ExpectOnePage(QStringLiteral("MAppt.rav"), QStringLiteral("rptNoShow"),
                  letters::MissedAppointmentParameters(
                      LongestCommon(), QDate(2026, 9, 30),
                      letters::MissedAppointmentInfo(memo.split(QStringLiteral("\r\n")))),
                  {QStringLiteral("You missed your appointment"), QStringLiteral("Sincerely,")});
}

} // namespace
