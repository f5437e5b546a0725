// The engine printing a report: a template that cannot be used is told with its file's name,
// a report is laid out on one page (drawn smaller when it must be), the preview seam and the
// standard preview, and the PDF copies kept in the user's folder.
#include "gui/GuiHarness.h"
#include "gui/PdfText.h"
#include "report/LetterCopies.h"
#include "report/ReportEngine.h"
#include "report/ReportPreview.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>

using namespace report;

namespace {

// Gives each test a fresh temporary folder and its own settings, so project files, PDFs and the
// kept-letter setting stay within one test. The tests write a project into the folder, then run
// the engine in a fixed order: SetProjectFile, Open, any parameters, ExecuteReport. What the
// engine would show is caught by a handler passed to SetReportPreviewHandler, whose return value
// comes back as the outcome's Printed. That handler is shared state outside the fixture, so
// TearDown has to clear it.
class ReportPrintTest : public ::testing::Test {
protected:
    // The application comes first because the documents and dialogs of these tests need a running
    // QApplication. If the folder is not valid, the ASSERT ends SetUp and the test body is not
    // run.
    void SetUp() override {
        EnsureGuiApplication();
        ASSERT_TRUE(Dir.isValid());
        Settings = std::make_unique<TTempSettingsScope>();
    }
    // Handlers capture local variables of a test by reference, so one left in place would be
    // called with dead references by a later test. The standard preview test also relies on no
    // handler being set.
    void TearDown() override { SetReportPreviewHandler({}); }

    // Puts a file in the test folder, replacing one of the same name, and returns its full path.
    // The QFile closes when the function returns, so the bytes are on disk before a caller uses
    // the path. The check is an EXPECT because an ASSERT cannot be used in a function that returns
    // a value.
    QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = Dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // A project with one report "Note" printing {{X}} and {{body}}.
    QString NoteProject() {
        // The colon stands outside the placeholder, so an empty X still prints as "Dear :". Each
        // call writes the same Note.rav again.
        return Write(QStringLiteral("Note.rav"),
                     "TAVREL-REPORT-PROJECT 1\n[report Note margin=20]\n"
                     "<p style=\"font-size: large;\">Dear {{X}}:</p><p>{{body}}</p>\n[end]\n");
    }

    // The settings are held by pointer so that they start in SetUp, after the application exists,
    // and not while the fixture is being constructed. Declared after Dir, they are destroyed
    // before the folder is removed.
    QTemporaryDir Dir;
    std::unique_ptr<TTempSettingsScope> Settings;
};

// Open itself reports a bad file: it returns false after exactly one error box. A missing report
// is found only later, by ExecuteReport, on a project that opened well. One preview counter runs
// through both parts.
TEST_F(ReportPrintTest, ATemplateThatCannotBeUsedIsToldWithItsFileNameAndNothingIsShown) {
    const QString missing = Dir.filePath(QStringLiteral("CVisit.rav"));
    const QString notProject = Write(QStringLiteral("MAppt.rav"), "<html>{{X}}</html>");
    // The first line is the proper project marker, so the file fails on its text and not as a
    // foreign file. The bytes FF and FE cannot occur anywhere in UTF-8.
    const QString badText = Write(QStringLiteral("Bad.rav"), "TAVREL-REPORT-PROJECT 1\n\xff\xfe\n");
    int previews = 0;
    // The comma expression counts the call and then returns true, so a preview shown by mistake
    // would also count as printed.
    SetReportPreviewHandler([&previews](TReportDocument&, QPrinter&, QWidget*) { return ++previews, true; });
    struct Case {
        QString path;
        QString says;
    };
    // Each path fails for a different reason. The last one is the folder itself: it exists, so it
    // is not "missing", but it cannot be opened as a file.
    const Case cases[] = {{missing, QStringLiteral("does not exist")},
                          {notProject, QStringLiteral("not a report project")},
                          {badText, QStringLiteral("not UTF-8")},
                          {Dir.path(), QStringLiteral("cannot be read")}};
    for (const Case& c : cases) {
        TScriptedMessageBoxes boxes;
        // The path is expected with native separators, so on Windows a/Bad.rav is looked for as
        // a\Bad.rav.
        boxes.Expect(QStringLiteral("Letter Template Error"), mbOK, QDir::toNativeSeparators(c.path));
        TReportEngine engine;
        engine.SetProjectFile(c.path);
        EXPECT_FALSE(engine.Open());
        EXPECT_FALSE(engine.IsOpen());
        // This must be an ASSERT, since front() on an empty list is undefined.
        ASSERT_EQ(boxes.Shown().size(), 1);
        EXPECT_TRUE(boxes.Shown().front().Text.contains(c.says)) << boxes.Shown().front().Text.toStdString();
        EXPECT_EQ(boxes.Shown().front().Flags, kMbError);
    }
    // A project without the report asked for.
    TScriptedMessageBoxes boxes;
    boxes.Expect(QStringLiteral("Letter Template Error"), mbOK, QStringLiteral("holds no report \"VComp\""));
    TReportEngine engine;
    engine.SetProjectFile(NoteProject());
    ASSERT_TRUE(engine.Open());
    const TReportOutcome outcome = engine.ExecuteReport(QStringLiteral("VComp"), nullptr);
    EXPECT_FALSE(outcome.Printed);
    EXPECT_FALSE(outcome.Document);
    // The handler has been in place since before the loop, so zero here covers the four bad files
    // as well as the missing report.
    EXPECT_EQ(previews, 0);
}

// Follows the parameters through to the text of a real PDF. The two body lines are joined by CR LF
// and looked for separately, so the test does not depend on how the break between them is
// extracted. The fractions check that characters beyond ASCII survive the PDF.
TEST_F(ReportPrintTest, TheFilledReportGoesToThePreviewAndPrintsAsPdf) {
    TReportEngine engine;
    engine.SetProjectFile(NoteProject());
    ASSERT_TRUE(engine.Open());
    engine.SetParameter(QStringLiteral("X"), QStringLiteral("Mr. John Q Doe"));
    engine.SetParameter(QStringLiteral("body"), QStringLiteral("Take 1½ tablets.\r\nThen ¼ and ¾."));
    QString pdf = Dir.filePath(QStringLiteral("note.pdf"));
    QString docName;
    // Takes the place of the preview dialog: it writes the laid-out document while the engine is
    // still inside ExecuteReport. Returning true is what makes the outcome count as printed.
    SetReportPreviewHandler([&](TReportDocument& document, QPrinter& printer, QWidget*) {
        docName = printer.docName();
        EXPECT_TRUE(document.WritePdf(pdf));
        return true;
    });
    const TReportOutcome outcome = engine.ExecuteReport(QStringLiteral("Note"), nullptr);
    EXPECT_TRUE(outcome.Printed);
    ASSERT_TRUE(outcome.Document);
    EXPECT_EQ(docName, QStringLiteral("Note"));
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Dear Mr. John Q Doe:"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Take 1½ tablets."))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Then ¼ and ¾."))) << text.toStdString();
    EXPECT_EQ(PdfPageCount(pdf), 1);
    // Parameters cleared: the places print as nothing.
    engine.ClearParameters();
    // With both values gone the body paragraph is empty too, and trimmed() removes the line break
    // it leaves. The engine stays open after a print, so it can build again.
    EXPECT_EQ(engine.BuildReport(QStringLiteral("Note"))->PlainText().trimmed(), QStringLiteral("Dear :"));
}

// Runs on both sizes because A4 is 297 mm high and Letter about 279 mm, so the same text fills
// them differently. The line counts must hold for both: 58 has to overflow a full-size page and
// still fit at the minimum scale.
TEST_F(ReportPrintTest, ALongReportIsDrawnSmallerToStayOnOnePageUntilItCannot) {
    for (const QPageSize::PageSizeId size : {QPageSize::A4, QPageSize::Letter}) {
        const QString line = QStringLiteral("A line of the letter that says something to the patient.<br>");
        // About 1.2 pages at full size: one page, drawn smaller.
        TReportDocument longer(line.repeated(58), 18);
        // LayOut comes before PageCount and Scale are read, because both depend on the page it is
        // given.
        longer.LayOut(ReportPageLayout(size, 18));
        EXPECT_EQ(longer.PageCount(), 1);
        EXPECT_LT(longer.Scale(), 1.0);
        EXPECT_GE(longer.Scale(), TReportDocument::kMinimumScale);
        // A short one keeps its size.
        TReportDocument shorter(line.repeated(10), 18);
        shorter.LayOut(ReportPageLayout(size, 18));
        EXPECT_EQ(shorter.PageCount(), 1);
        EXPECT_DOUBLE_EQ(shorter.Scale(), 1.0);
        // Far too long: it takes more pages rather than becoming unreadable.
        TReportDocument far(line.repeated(200), 18);
        far.LayOut(ReportPageLayout(size, 18));
        // If 58 lines make about 1.2 pages, 200 make about 4.1, more than the smallest allowed
        // scale can bring onto one page.
        EXPECT_GT(far.PageCount(), 1);
        EXPECT_GE(far.Scale(), TReportDocument::kMinimumScale);
        const QString pdf = Dir.filePath(QStringLiteral("far.pdf"));
        ASSERT_TRUE(far.WritePdf(pdf));
        // The file must have as many pages as the layout promised, so the PDF is written with the
        // same scale and breaks. The second page size overwrites the first one's file.
        EXPECT_EQ(PdfPageCount(pdf), far.PageCount());
    }
}

// Sets no handler, so the engine opens its real dialog. A kept-letter folder is configured on
// purpose: without it, finding no copy would prove nothing.
TEST_F(ReportPrintTest, TheStandardPreviewOpensAndClosedUnprintedKeepsNothing) {
    SetKeptLetterFolder(Dir.filePath(QStringLiteral("kept")));
    TReportEngine engine;
    engine.SetProjectFile(NoteProject());
    ASSERT_TRUE(engine.Open());
    bool shown = false;
    // The driver has to be armed before ExecuteReport, which does not return until the modal
    // dialog closes. Rejecting the dialog is what makes the outcome unprinted.
    auto driver = DriveNextModal<QPrintPreviewDialog>(QStringLiteral("dlgLetterPreview"),
                                                      [&shown](QPrintPreviewDialog* dialog) {
                                                          shown = dialog->isVisible();
                                                          dialog->reject();
                                                      });
    const TReportOutcome outcome = engine.ExecuteReport(QStringLiteral("Note"), nullptr);
    EXPECT_TRUE(driver->Done());
    EXPECT_TRUE(shown);
    EXPECT_FALSE(outcome.Printed);
    // Not even the folder is made when the letter is not printed.
    EXPECT_FALSE(QDir(Dir.filePath(QStringLiteral("kept"))).exists());
}

// Needs no fixture, as the name is worked out from the arguments alone.
TEST(KeptLetterFileName, NamesPatientKindAndDateWithNothingUnsafe) {
    const QDate day(2026, 12, 21);
    struct Case {
        QString name, id, kind, file;
    };
    // Commas, slashes, backslashes, dots and apostrophes turn into spaces, runs of spaces become
    // one and the ends are trimmed: "../../etc/O'NEIL,ANN" gives "etc O NEIL ANN", and the id
    // "7/2" gives "7 2". An empty name becomes "Patient", and an empty id drops its brackets as
    // well.
    const Case cases[] = {
        {QStringLiteral("DOE,JOHN Q"), QStringLiteral("100"), QStringLiteral("Completed Visit"),
         QStringLiteral("DOE JOHN Q (100) Completed Visit 2026-12-21.pdf")},
        {QStringLiteral("../../etc/O'NEIL,ANN"), QStringLiteral("7/2"), QStringLiteral("Missed Appointment"),
         QStringLiteral("etc O NEIL ANN (7 2) Missed Appointment 2026-12-21.pdf")},
        {QStringLiteral(""), QStringLiteral(""), QStringLiteral("Completed Visit"),
         QStringLiteral("Patient Completed Visit 2026-12-21.pdf")},
        {QStringLiteral("..\\..\\x"), QStringLiteral("1"), QStringLiteral("K"),
         QStringLiteral("x (1) K 2026-12-21.pdf")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeptLetterFileName(c.name, c.id, c.kind, day), c.file) << c.name.toStdString();
}

TEST_F(ReportPrintTest, CopiesAreKeptOnlyWithTheSettingAndNeverOverwritten) {
    TReportDocument document(QStringLiteral("<p>Dear Mr. Doe:</p>"), 18);
    const QDate day(2026, 12, 21);
    // No setting: nothing kept, nothing asked.
    {
        TScriptedMessageBoxes boxes;
        EXPECT_FALSE(KeepLetterCopy(document, QStringLiteral("DOE,JOHN"), QStringLiteral("100"),
                                    QStringLiteral("Completed Visit"), day));
    }
    // Neither of the two levels exists yet, so keeping the first copy also has to make the parent
    // folder.
    const QString folder = Dir.filePath(QStringLiteral("letters/kept"));
    SetKeptLetterFolder(folder);
    EXPECT_EQ(KeptLetterFolder(), folder);
    const auto first = KeepLetterCopy(document, QStringLiteral("DOE,JOHN"), QStringLiteral("100"),
                                      QStringLiteral("Completed Visit"), day);
    const auto second = KeepLetterCopy(document, QStringLiteral("DOE,JOHN"), QStringLiteral("100"),
                                       QStringLiteral("Completed Visit"), day);
    // Both results are dereferenced below, which is undefined for an empty optional.
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, QDir(folder).filePath(QStringLiteral("DOE JOHN (100) Completed Visit 2026-12-21.pdf")));
    EXPECT_EQ(*second,
              QDir(folder).filePath(QStringLiteral("DOE JOHN (100) Completed Visit 2026-12-21 2.pdf")));
    EXPECT_TRUE(PdfText(*second).contains(QStringLiteral("Dear Mr. Doe:")));

    // A folder that cannot be made: the user is told, the letter itself is not in question.
    const QString blocker = Write(QStringLiteral("plain-file"), "x");
    // A folder cannot be made beneath a plain file, so this fails on any platform and for any
    // user, unlike a folder with its permissions removed.
    SetKeptLetterFolder(blocker + QStringLiteral("/sub"));
    TScriptedMessageBoxes boxes;
    boxes.Expect(QStringLiteral("Letter Copy Not Kept"), mbOK, QDir::toNativeSeparators(blocker));
    // The result is the same empty one as with no setting; only the message box tells the two
    // cases apart.
    EXPECT_FALSE(KeepLetterCopy(document, QStringLiteral("DOE,JOHN"), QStringLiteral("100"),
                                QStringLiteral("Completed Visit"), day));
}

// Without a printer a letter is saved as a PDF file: the preview offers a file named by patient,
// kind and date in the user's documents folder, and never the name of an earlier letter.
TEST_F(ReportPrintTest, ASavedLetterIsNamedByPatientKindAndDateAndWritesOverNone) {
    const QDate day(2027, 1, 4);
    const QString folder = Dir.path();
    const QString first = FreeLetterPath(folder, QStringLiteral("DOE,JOHN"), QStringLiteral("100"),
                                         QStringLiteral("Completed Visit"), day);
    EXPECT_EQ(first, QDir(folder).filePath(QStringLiteral("DOE JOHN (100) Completed Visit 2027-01-04.pdf")));
    // Occupies the first name, so the next request for the same patient, kind and date has to move
    // on to " 2", placed before the extension.
    Write(QFileInfo(first).fileName(), "an earlier letter");
    const QString second = FreeLetterPath(folder, QStringLiteral("DOE,JOHN"), QStringLiteral("100"),
                                          QStringLiteral("Completed Visit"), day);
    EXPECT_EQ(second,
              QDir(folder).filePath(QStringLiteral("DOE JOHN (100) Completed Visit 2027-01-04 2.pdf")));
    // Another kind of letter gives another base name, so the number is not carried over to it.
    EXPECT_NE(FreeLetterPath(folder, QStringLiteral("DOE,JOHN"), QStringLiteral("100"),
                             QStringLiteral("Missed Appointment"), day),
              second);
    EXPECT_TRUE(QDir(SavedLetterFolder()).exists());

    TReportEngine engine;
    engine.SetProjectFile(NoteProject());
    ASSERT_TRUE(engine.Open());
    // The path is set before ExecuteReport, because the handler reads it from the printer the
    // engine has already prepared.
    engine.SetSaveAsPath(second);
    QString offered;
    SetReportPreviewHandler([&](TReportDocument&, QPrinter& printer, QWidget*) {
        offered = printer.outputFileName();
        return false;
    });
    engine.ExecuteReport(QStringLiteral("Note"), nullptr);
    // A workstation with a printer prints; the file name is only for one without.
    EXPECT_EQ(offered, QPrinterInfo::availablePrinterNames().isEmpty() ? second : QString());
}

} // namespace
