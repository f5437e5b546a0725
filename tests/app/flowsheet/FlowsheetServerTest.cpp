// The Flowsheet page fed with the reference server's real replies for the demo patients,
// fetched in the start-up order over a real loopback connection.
#include "app/flowsheet/FlowsheetPage.h"

#include "gui/GuiHarness.h"

#include <QApplication>
#include <QDir>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "base/DateTexts.h"
#include "server/TestServer.h"
#include "server/WireClient.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// build/screenshots next to the test binary's bin folder.
QString ScreenshotPath(const QString& name) {
    QDir dir(QCoreApplication::applicationDirPath());
    dir.cdUp();
    // Saving a picture creates no folders, so the folder has to be there before a test writes to
    // the returned path. mkpath also succeeds when it already exists.
    dir.mkpath(u"screenshots"_s);
    return dir.filePath(u"screenshots/"_s + name);
}

QStringList Lines(const TWireReply& reply) {
    QStringList lines;
    for (const std::string& line : reply.Lines())
        lines.append(QString::fromStdString(line));
    return lines;
}

// Gives each test its own server and a signed-on client. LoadPatient keeps the raw replies in the
// members, so a test can compare what the page shows with the lines it was given.
class FlowsheetServerTest : public ::testing::Test {
protected:
    // The application object must exist before a test body creates its first widget, and the
    // sign-on needs the connection made just before it.
    void SetUp() override {
        EnsureGuiApplication();
        Client.Connect(Server.Port());
        Client.SignOnProvider();
    }

    QStringList Call(const char* procedure, std::initializer_list<std::string> arguments) {
        const TWireReply reply = Client.Call(procedure, arguments);
        // EXPECT rather than ASSERT, because ASSERT can only be used in functions returning void.
        // After a failed call the test is marked as failed but runs on with the lines it got.
        EXPECT_TRUE(reply.Received) << procedure;
        EXPECT_FALSE(reply.IsError) << procedure << ": " << reply.Text;
        return Lines(reply);
    }

    // The flowsheet steps of the start-up, in their order, for one patient.
    void LoadPatient(TFlowsheetPage& page, const std::string& patient) {
        LocalInrs = Call("KDTV INR", {patient});
        page.LoadLocalInrs(LocalInrs);
        Flowsheet = Call("KDTV1 FLOWTT", {patient});
        // This has to come before the OUTINR call: the argument of that call is RecentInrList,
        // which is built from the flowsheet loaded here.
        page.LoadFlowsheet(Flowsheet);
        OutsideInrs = Call("KDTV1 OUTINR", {page.RecentInrList().toStdString()});
        // A local line is value^^date^chart day, so section 2 is the date and section 0 the value.
        // Without local results both stay empty.
        const QString headerDate = LocalInrs.isEmpty() ? QString() : LocalInrs.first().section(u'^', 2, 2);
        const QString headerValue = LocalInrs.isEmpty() ? QString() : LocalInrs.first().section(u'^', 0, 0);
        Merge = page.MergeOutsideInrs(OutsideInrs, headerDate, headerValue);
        const QString flag = page.PercentInGoalBox()->StartUpFlag();
        // value(0) gives an empty string when the reply has no lines, where indexing would be out
        // of range.
        page.LoadPercentInGoal(Call("KDTV1 PCGOAL", {patient, flag.toStdString()}).value(0));
        page.LoadShowRate(Call("KDTV2 SHOWRATE", {patient}).value(0));
    }

    // Declared before Client and therefore destroyed after it, so the server outlives the
    // connection to it.
    TTestServer Server;
    TWireClient Client;
    QStringList LocalInrs;
    QStringList Flowsheet;
    QStringList OutsideInrs;
    TOutsideInrMerge Merge;
};

TEST_F(FlowsheetServerTest, DemoPatientFillsGridChartAndStatistics) {
    TFlowsheetPage page;
    page.resize(800, 360);
    page.show();
    LoadPatient(page, "100");

    const TFlowsheetRecord& record = page.Record();
    ASSERT_GE(record.Entries.size(), 40);
    // Every reply line belongs to exactly one group.
    qsizetype lines = 0;
    bool anyComplication = false;
    for (const TFlowsheetEntry& entry : record.Entries) {
        const TLineCounts counts = ReadLineCounts(entry.Header);
        // One for the header plus the counts it states. Added up over the entries this must give
        // the size of the reply, so a skipped group shows up.
        lines += 1 + counts.Comments + counts.Complications;
        EXPECT_EQ(entry.Complications.size(), counts.Complications);
        anyComplication = anyComplication || entry.HasComplications();
        EXPECT_FALSE(entry.DateText().isEmpty());
    }
    EXPECT_EQ(lines, Flowsheet.size());
    EXPECT_TRUE(anyComplication);
    QTableWidget* grid = page.findChild<QTableWidget*>(u"sgFlow"_s);
    EXPECT_EQ(grid->item(0, 0)->text(), DisplayServerDate(record.Entries.first().DateText()));
    EXPECT_EQ(grid->item(int(record.Entries.size()) - 1, 1)->text(), record.Entries.last().Inr());
    EXPECT_GT(page.TopRow(), 1);

    // Local and outside results both reach the chart; the request names outside results.
    EXPECT_NE(page.RecentInrList(), u"^"_s);
    EXPECT_FALSE(OutsideInrs.isEmpty());
    TInrChart* chart = page.Chart();
    // Results of the same time and value share a point and some values are not plotted, so there
    // can be fewer points than lines; half is a loose lower bound.
    EXPECT_GE(chart->Series().Count(), LocalInrs.size() / 2);
    EXPECT_DOUBLE_EQ(chart->AxisMinimum(), 0);
    EXPECT_GE(chart->AxisMaximum(), 7);
    EXPECT_TRUE(Merge.OutsideInrDate.has_value());

    EXPECT_TRUE(page.PercentInGoalBox()->Reply().contains(u'^'));
    EXPECT_FALSE(page.ShowRateBox()->Reply().isEmpty());

    chart->resize(700, 320);
    chart->show();
    QApplication::processEvents();
    EXPECT_TRUE(chart->grab().save(ScreenshotPath(u"flowsheet_chart_patient100.png"_s)));
    EXPECT_TRUE(page.grab().save(ScreenshotPath(u"flowsheet_page_patient100.png"_s)));

    const std::optional<TNewestEntryPrefill> prefill = page.Prefill(5.0f);
    ASSERT_TRUE(prefill.has_value());
    EXPECT_FALSE(prefill->TotalTablets.isEmpty());
    EXPECT_FALSE(prefill->TotalMilligrams.isEmpty());
}

TEST_F(FlowsheetServerTest, EntryInProgressFromAnOutsideLabIsRestored) {
    TFlowsheetPage page;
    LoadPatient(page, "103");
    ASSERT_FALSE(page.Record().IsEmpty());
    const std::optional<TEntryInProgress> progress = page.EntryInProgress(u"TEMPSAVE"_s);
    ASSERT_TRUE(progress.has_value());
    EXPECT_TRUE(progress->RestoreOutsideLab);
    EXPECT_FALSE(progress->LabLocation.isEmpty());
    // The laboratory can be restored without an INR, so value and date are required only when this
    // flag is set.
    if (progress->RestoreOutsideInr) {
        EXPECT_FALSE(progress->OutsideInr.isEmpty());
        EXPECT_TRUE(progress->OutsideInrDate.isValid());
    }
}

} // namespace
