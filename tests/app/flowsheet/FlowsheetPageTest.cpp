// The Flowsheet page, the INR chart and the statistic boxes driven offscreen with reply
// lines laid out as the server writes them.
#include "app/flowsheet/FlowsheetPage.h"

#include "FlowsheetReplies.h"
#include "gui/GuiHarness.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Handed to each LoadFlowsheet call as the current time, so the outcome does not depend on the day
// the tests run.
const QDateTime kNow(QDate(2026, 12, 21), QTime(9, 0));

// build/screenshots next to the test binary's bin folder.
QString ScreenshotPath(const QString& name) {
    // applicationDirPath needs an application object, so call this only after SetUp has run.
    // mkpath also succeeds when the folder already exists, so repeated runs just overwrite the
    // pictures.
    QDir dir(QCoreApplication::applicationDirPath());
    dir.cdUp();
    dir.mkpath(u"screenshots"_s);
    return dir.filePath(u"screenshots/"_s + name);
}

// GoogleTest builds a new fixture for each test, so every test starts with its own empty page and
// no goal, reply or callback carries over.
class FlowsheetPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt needs the application object before the first widget is built, so this stays ahead of
        // make_unique.
        EnsureGuiApplication();
        Page = std::make_unique<TFlowsheetPage>();
        // A fixed size keeps the scrolling and the clicked cell positions the same from run to
        // run.
        Page->resize(760, 300);
        Page->show();
        // Clicks and grabs need a window that is really up. A fatal failure here makes GoogleTest
        // skip the test body.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Page.get()));
    }

    QTableWidget* Grid() const { return Page->findChild<QTableWidget*>(u"sgFlow"_s); }
    // gridRow counts as the reply does, with the headings as row 0, so Cell(1, 0) reads table item
    // (0, 0). A missing item and a blank one both compare equal to QString(), so this cannot tell
    // them apart.
    QString Cell(int gridRow, int column) const {
        const QTableWidgetItem* item = Grid()->item(gridRow - 1, column);
        return item ? item->text() : QString();
    }
    QPlainTextEdit* Comments() const { return Page->findChild<QPlainTextEdit*>(u"memComments"_s); }
    QGroupBox* CommentsBox() const { return Page->findChild<QGroupBox*>(u"gbxComments"_s); }
    // visualItemRect answers in viewport coordinates, so the click has to go to the viewport and
    // not to the table. The cell needs an item and must be scrolled into view. gridRow counts from
    // 1, as in Cell.
    void Click(int gridRow, int column) {
        QTableWidget* grid = Grid();
        const QRect cell = grid->visualItemRect(grid->item(gridRow - 1, column));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }

    std::unique_ptr<TFlowsheetPage> Page;
};

TEST_F(FlowsheetPageTest, GridShowsOneRowPerEntryUnderTheHeadings) {
    TTestEntry first;
    first.Date = QDate(2026, 11, 23);
    first.Id = u"1"_s;
    first.Comments = {u"Started on 5 mg"_s, u"Next draw: 12/07/2026"_s};
    TTestEntry second;
    second.Date = QDate(2026, 12, 7);
    second.Id = u"2"_s;
    second.Inr = u"3.4"_s;
    second.Notice = u"Left message"_s;
    second.WeeklyDose = u"32.5"_s;
    second.Complications = {u"Complication date: 12/05/2026"_s, u"MB:Minor Bleed"_s, u"C:gums"_s};
    // The order of the groups decides the rows: the first entry becomes grid row 1, the second
    // grid row 2.
    Page->LoadFlowsheet(EntryGroup(first) + EntryGroup(second), kNow);

    QStringList headings;
    for (int column = 0; column < Grid()->columnCount(); ++column)
        headings.append(Grid()->horizontalHeaderItem(column)->text());
    EXPECT_EQ(headings, (QStringList{u"INR date"_s, u"INR"_s, u"Pt Notice"_s, u"TWD"_s, u"Comp"_s}));
    // As many grid rows as reply lines (headings included): 7 lines, 6 table rows.
    EXPECT_EQ(Grid()->rowCount(), 6);
    EXPECT_EQ(Cell(1, 0), u"11/23/2026"_s);
    EXPECT_EQ(Cell(2, 1), u"3.4"_s);
    EXPECT_EQ(Cell(2, 2), u"Left message"_s);
    EXPECT_EQ(Cell(2, 3), u"32.5"_s);
    // The mark has a leading space, and only the entry with complications gets one; the other
    // row's cell stays blank.
    EXPECT_EQ(Cell(2, 4), u" *"_s);
    EXPECT_EQ(Cell(1, 4), QString());
    // This index counts entries from 0, so 1 is the second entry, shown in grid row 2.
    EXPECT_EQ(Page->Record().LatestEntryIndex, 1);

    Click(1, 2);
    EXPECT_EQ(CommentsBox()->title(), u"Comments:"_s);
    EXPECT_EQ(Comments()->toPlainText(), u"Started on 5 mg\nNext draw: 12/07/2026"_s);
    // The " *" of the Comp column shows the complications instead.
    Click(2, 4);
    EXPECT_EQ(CommentsBox()->title(), u"Complications Noted:"_s);
    // Its date in the workstation's form.
    EXPECT_EQ(Comments()->toPlainText(), u"Complication date: 12/5/2026\nMB:Minor Bleed\nC:gums"_s);
    // Same row, other column: the title must change back from the complications, and an entry
    // given no comments reads "none" instead of keeping the old text.
    Click(2, 0);
    EXPECT_EQ(CommentsBox()->title(), u"Comments:"_s);
    EXPECT_EQ(Comments()->toPlainText(), u"none"_s);
}

TEST_F(FlowsheetPageTest, RowWithoutAnEntryWarns) {
    QStringList reply = FlowsheetOf(2, QDate(2026, 12, 7));
    Page->LoadFlowsheet(reply, kNow);
    // Click needs an item in grid row 3, the first row past the two entries, so the table must
    // have more than two rows.
    ASSERT_GT(Grid()->rowCount(), 2);
    TScriptedMessageBoxes boxes;
    // Register the answer before the click: the handler runs inside mouseClick. Pending() at 0
    // afterwards shows that the box did appear.
    boxes.Expect(u"No Results"_s, mbOK, u"No results for this entry"_s);
    Click(3, 0);
    EXPECT_EQ(boxes.Pending(), 0);
}

TEST_F(FlowsheetPageTest, ElevenEntriesScrollRowFourToTheTop) {
    // Lower than the fixture's 300 pixels, because a table can only scroll when its rows do not
    // all fit. The events are processed so that the new height is in force before the load
    // scrolls.
    Page->resize(760, 240);
    QApplication::processEvents();
    Page->LoadFlowsheet(FlowsheetOf(11, QDate(2026, 12, 7)), kNow);
    EXPECT_EQ(Page->TopRow(), 4);
    // Nine entries or fewer start at the top.
    Page->LoadFlowsheet(FlowsheetOf(9, QDate(2026, 12, 7)), kNow);
    // The page was scrolled by the load before, so this also checks that a new load resets the
    // position. TopRow counts from 1.
    EXPECT_EQ(Page->TopRow(), 1);
}

TEST_F(FlowsheetPageTest, PageShownWithoutEntriesWarnsAndDisablesEdit) {
    // An empty reply has not even a heading line, so the table ends up with no rows at all.
    Page->LoadFlowsheet({}, kNow);
    EXPECT_EQ(Grid()->rowCount(), 0);
    TScriptedMessageBoxes boxes;
    boxes.Expect(u"No Flowsheet Entries"_s, mbOK, u"none are yet available for this patient."_s);
    Page->PageShown();
    EXPECT_EQ(boxes.Pending(), 0);
    EXPECT_FALSE(Page->findChild<QPushButton*>(u"btnEdit"_s)->isEnabled());
}

TEST_F(FlowsheetPageTest, PageShownSelectsTheLowestDatedRow) {
    // With three entries the row selected below is table row 2, counted from 0: the last entry,
    // whose comments appear without a click.
    Page->LoadFlowsheet(FlowsheetOf(3, QDate(2026, 12, 7)), kNow);
    TScriptedMessageBoxes boxes;
    Page->PageShown();
    EXPECT_EQ(Grid()->currentRow(), 2);
    EXPECT_EQ(Grid()->currentColumn(), 0);
    EXPECT_EQ(Comments()->toPlainText(), u"Visit 3\nNext draw: in 2 weeks"_s);
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

TEST_F(FlowsheetPageTest, LeavingWithAnOpenDosingChangeIsRefused) {
    TScriptedMessageBoxes boxes;
    // The argument says whether a dosing change is open. No answer is scripted yet, because
    // leaving without one must pass without a message.
    EXPECT_TRUE(Page->ConfirmLeave(false));
    boxes.Expect(u"Accept Changes"_s, mbOK, u"Please ACCEPT or CANCEL changes to daily dosing"_s);
    EXPECT_FALSE(Page->ConfirmLeave(true));
    EXPECT_EQ(boxes.Pending(), 0);
}

TEST_F(FlowsheetPageTest, ChartPlotsLocalAndOutsideResultsOnAFixedAxis) {
    TInrChart* chart = Page->Chart();
    chart->resize(640, 300);
    chart->show();
    EXPECT_EQ(chart->Title(), u"INR"_s);
    Page->SetGoal(u"2.0-3.0"_s);
    EXPECT_EQ(chart->Title(), u"INR  (Goal: 2.0-3.0)"_s);

    const QDate day(2026, 10, 5);
    // Newest first, as the reply comes. The two results of the same day and time become one point,
    // so four lines give three points, and the mark texts run oldest first.
    Page->LoadLocalInrs({LocalInrLine(u"2.4"_s, day.addDays(28)),
                         LocalInrLine(u">10"_s, day.addDays(14), 0.25),
                         LocalInrLine(u"10"_s, day.addDays(14), 0.25), LocalInrLine(u"1.8"_s, day)});
    EXPECT_EQ(chart->Series().Count(), 3);
    EXPECT_EQ(chart->MarkTexts(), (QStringList{u"1.8"_s, u"10 / >10"_s, u"2.4"_s}));
    EXPECT_DOUBLE_EQ(chart->AxisMinimum(), 0);
    // A local 10 stays inside the chart: the axis is raised for it too.
    EXPECT_DOUBLE_EQ(chart->AxisMaximum(), 10);
    // Whole days from a few days before the first result (so it is drawn whole), ticks on whole days.
    EXPECT_GT(chart->DateAxisPaddingDays(), 0);
    EXPECT_EQ(chart->DateAxisMinimum().date(), day.addDays(-chart->DateAxisPaddingDays()));
    EXPECT_EQ(chart->DateAxisMinimum().daysTo(chart->DateAxisMaximum()) % chart->DateAxisStepDays(), 0);

    // The outside result is 7 days later than the header's (day 35 against day 28), so the merge
    // hands back ">12" as the new header value. The axis follows the number behind the ">" and
    // rises from 10 to 12.
    const TOutsideInrMerge merge = Page->MergeOutsideInrs({OutsideInrLine(u">12"_s, day.addDays(35))},
                                                          ShortDateText(day.addDays(28)), u"2.4"_s);
    EXPECT_DOUBLE_EQ(chart->AxisMaximum(), 12);
    EXPECT_EQ(merge.OutsideInrNewer, 2);
    EXPECT_EQ(merge.HeaderInrValue, u">12"_s);
    EXPECT_EQ(chart->MarkTexts().last(), u">12"_s);
    EXPECT_GE(chart->DateAxisMaximum().date(), day.addDays(35));
    QApplication::processEvents();
    chart->grab().save(ScreenshotPath(u"flowsheet_chart.png"_s));
}

TEST_F(FlowsheetPageTest, ChartAxisStaysAtSevenWithoutHighResults) {
    const QDate day(2026, 10, 5);
    Page->LoadLocalInrs({LocalInrLine(u"2.4"_s, day)});
    // 6.9 lies just under the usual top of 7, so neither source may raise the axis.
    Page->MergeOutsideInrs({OutsideInrLine(u"6.9"_s, day.addDays(3))}, ShortDateText(day), u"2.4"_s);
    EXPECT_DOUBLE_EQ(Page->Chart()->AxisMaximum(), 7);
    EXPECT_EQ(Page->Chart()->Series().Count(), 2);
}

TEST_F(FlowsheetPageTest, LongHistoryStepsByWholeWeeks) {
    QStringList reply;
    const QDate start(2020, 1, 6);
    // 150 results 14 days apart span 149 * 14 = 2086 days. Prepending puts the newest first.
    for (int i = 0; i < 150; ++i)
        reply.prepend(LocalInrLine(u"2.5"_s, start.addDays(14 * i)));
    Page->LoadLocalInrs(reply);
    const int step = Page->Chart()->DateAxisStepDays();
    // Whole weeks between ticks, widened by the padding shared out over the steps.
    const int steps = int(Page->Chart()->DateAxisMinimum().daysTo(Page->Chart()->DateAxisMaximum()) / step);
    // The padding at both ends is spread over the steps and has to be taken off before testing for
    // whole weeks. If it were 15 days a side over 6 steps, a step of 355 would give 355 - 30 / 6 =
    // 350 days, 50 weeks.
    EXPECT_EQ((step - 2 * Page->Chart()->DateAxisPaddingDays() / steps) % 7, 0);
    // At most six steps across the axis; for 2086 days that means at least 348 days each.
    EXPECT_LE(Page->Chart()->DateAxisMinimum().daysTo(Page->Chart()->DateAxisMaximum()) / step, 6);
}

TEST_F(FlowsheetPageTest, ChartSpeaksItsPointsToAScreenReader) {
    QStringList spoken;
    // The first function tells whether a screen reader is listening, the second receives each text
    // to speak. Both are replaced so that the test can collect the texts.
    Page->SetSpeech({[] { return true; }, [&spoken](const QString& text) { spoken.append(text); }});
    TInrChart* chart = Page->Chart();
    // Asking for the description must not speak it: the count of three further down leaves no room
    // for extra texts.
    EXPECT_EQ(chart->SpokenDescription(), (QStringList{u"This chart plots INR as a function of time."_s,
                                                       u"There are no INR values to report."_s}));
    Page->LoadLocalInrs({LocalInrLine(u"2.4"_s, QDate(2026, 12, 7))});
    // The chart speaks when it takes the focus, which only a widget of the active window does.
    ASSERT_TRUE(ActivateAndWait(chart));
    chart->setFocus(Qt::TabFocusReason);
    // The focus event can arrive after setFocus returns, hence the wait. Three texts are due: the
    // introduction, then value and date of the single point.
    EXPECT_TRUE(QTest::qWaitFor([&] { return spoken.size() == 3; })) << spoken.size();
    EXPECT_EQ(spoken, (QStringList{u"This chart plots INR as a function of time."_s,
                                   u"The INR value was 2.4"_s, u"on 12/7/2026"_s}));
}

TEST_F(FlowsheetPageTest, PercentInGoalSwitchesBetweenStableAndAllVisits) {
    TPercentInGoalBox* box = Page->PercentInGoalBox();
    QStringList flags;
    // Stands in for the server call: an empty flag asks for all visits, "1" for the stable ones.
    // The flags are recorded to show what each click requested.
    Page->SetPercentInGoalCaller([&flags](const QString& flag) {
        flags.append(flag);
        return flag.isEmpty() ? u"61^23"_s : u"75^12"_s;
    });
    // Called before the reply is loaded, since it settles which kind of figure the title will
    // name.
    EXPECT_EQ(box->StartUpFlag(), u"1"_s);
    // Percent and count are separated by "^": 75 percent of 12 values.
    Page->LoadPercentInGoal(u"75^12"_s);
    EXPECT_EQ(box->title(), u"Percent in Goal (stable):"_s);
    EXPECT_EQ(box->findChild<QLabel*>(u"lblPercent"_s)->text(), u"75%"_s);
    EXPECT_EQ(box->findChild<QLabel*>(u"lblPercentCount"_s)->text(), u"of 12 INR values:"_s);

    box->show();
    QPushButton* button = box->findChild<QPushButton*>(u"btnSwitch"_s);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), u"&Switch"_s);
    QTest::mouseClick(button, Qt::LeftButton);
    // Exactly one call so far: loading a reply asks for nothing, only the switch does.
    EXPECT_EQ(flags, QStringList{QString()});
    EXPECT_EQ(box->title(), u"Percent in Goal (ALL):"_s);
    EXPECT_EQ(box->findChild<QLabel*>(u"lblPercent"_s)->text(), u"61%"_s);
    EXPECT_EQ(box->findChild<QLabel*>(u"lblPercentCount"_s)->text(), u"of 23 INR values:"_s);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(flags, (QStringList{QString(), u"1"_s}));
    EXPECT_EQ(box->title(), u"Percent in Goal (stable):"_s);
    EXPECT_EQ(box->Reply(), u"75^12"_s);
    // A new goal greys the figure out until it is computed again.
    box->GreyOut();
    EXPECT_FALSE(box->findChild<QLabel*>(u"lblPercent"_s)->isEnabled());
}

TEST_F(FlowsheetPageTest, FailedSwitchKeepsTheTitleOfTheFigureShown) {
    TPercentInGoalBox* box = Page->PercentInGoalBox();
    box->StartUpFlag();
    Page->LoadPercentInGoal(u"75^12"_s);
    // No caller yet: nothing changes.
    box->Switch();
    EXPECT_EQ(box->title(), u"Percent in Goal (stable):"_s);
    // The return type is spelled out because a body that only throws would be deduced as void.
    // Switch has to absorb the exception, and may change the title only once a reply is there.
    Page->SetPercentInGoalCaller(
        [](const QString&) -> QString { throw std::runtime_error("connection lost"); });
    box->Switch();
    EXPECT_EQ(box->title(), u"Percent in Goal (stable):"_s);
    EXPECT_EQ(box->findChild<QLabel*>(u"lblPercent"_s)->text(), u"75%"_s);
}

TEST_F(FlowsheetPageTest, SwitchSpeaksTheNewFigureToAScreenReader) {
    QStringList spoken;
    Page->SetSpeech({[] { return true; }, [&spoken](const QString& text) { spoken.append(text); }});
    Page->SetPercentInGoalCaller([](const QString&) { return u"61^23"_s; });
    // Starts in the stable state, so the one Switch that follows leads to ALL.
    Page->PercentInGoalBox()->StartUpFlag();
    Page->PercentInGoalBox()->Switch();
    // The percentage is spoken last, after the title and the count that explain it.
    EXPECT_EQ(spoken, (QStringList{u"Percent in Goal (ALL):"_s, u"of 23 INR values:"_s, u"61%"_s}));
}

TEST_F(FlowsheetPageTest, ShowRateWithoutVisitsShowsNone) {
    TShowRateBox* box = Page->ShowRateBox();
    Page->LoadShowRate(u"88^9"_s);
    EXPECT_EQ(box->findChild<QLabel*>(u"lblShowRate"_s)->text(), u"88%"_s);
    EXPECT_EQ(box->findChild<QLabel*>(u"lblShowRateCount"_s)->text(), u"of 9 visits:"_s);
    // No percentage and a count of 0. The count label must be emptied too, or "of 9 visits:" from
    // the previous load would stay beside "None".
    Page->LoadShowRate(u"^0"_s);
    EXPECT_EQ(box->findChild<QLabel*>(u"lblShowRate"_s)->text(), u"None"_s);
    EXPECT_EQ(box->findChild<QLabel*>(u"lblShowRateCount"_s)->text(), QString());
}

// The picture of the page shows what the page holds: the grid's cells carry their text, and the
// selected row is drawn apart from the others.
TEST_F(FlowsheetPageTest, ScreenshotOfTheFilledPageShowsTheGridAndItsSelectedRow) {
    Page->resize(800, 360);
    Page->LoadFlowsheet(FlowsheetOf(12, QDate(2026, 12, 7)), kNow);
    TScriptedMessageBoxes boxes;
    // Selects the row, so it must come before the grab for the picture to show a selection.
    Page->PageShown();
    const QImage shot = Page->grab().toImage();
    EXPECT_TRUE(shot.save(ScreenshotPath(u"flowsheet_page.png"_s)));

    QTableWidget* grid = Grid();
    const int selected = grid->currentRow();
    // The row above is used for comparison, so the selected one cannot be the first.
    ASSERT_GE(selected, 1);
    // A cell's area in the picture (device pixels equal logical ones offscreen).
    auto area = [&](int row, int column) {
        // One pixel is trimmed from each side to keep grid lines and borders out of the colour
        // counts.
        const QRect cell = grid->visualItemRect(grid->item(row, column)).adjusted(1, 1, -1, -1);
        // The cell is known in viewport coordinates but the picture covers the whole page, so the
        // corner is mapped over.
        return QRect(grid->viewport()->mapTo(Page.get(), cell.topLeft()), cell.size());
    };
    // The most frequent colour counts as the background, since text covers fewer pixels of a cell
    // than the space around it.
    auto dominant = [&](const QRect& rect) {
        QHash<QRgb, int> counts;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                ++counts[shot.pixel(x, y)];
        QRgb best = 0;
        int most = -1;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() > most) {
                best = it.key();
                most = it.value();
            }
        return best;
    };
    // Pixels of another colour than the cell's background: its text.
    auto inked = [&](const QRect& rect) {
        const QRgb background = dominant(rect);
        int count = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                count += shot.pixel(x, y) != background;
        return count;
    };
    // Both cells must lie inside the picture, because reading pixels outside it gives no usable
    // colour.
    ASSERT_TRUE(shot.rect().contains(area(selected, 0)));
    ASSERT_TRUE(shot.rect().contains(area(selected - 1, 0)));
    // selected counts from 0 and Cell from 1, hence the + 1. This tells a cell without data from
    // one whose text was not drawn.
    EXPECT_FALSE(Cell(selected + 1, 0).isEmpty());
    // More than ten pixels are asked for, so that a few stray ones do not pass as text.
    EXPECT_GT(inked(area(selected, 0)), 10) << "the selected date cell shows no text";
    EXPECT_GT(inked(area(selected - 1, 0)), 10) << "the date cell above shows no text";
    // Comparing backgrounds and not whole cells keeps the differing dates from counting as a
    // difference.
    EXPECT_NE(dominant(area(selected, 0)), dominant(area(selected - 1, 0)))
        << "the selected row looks like the others";
}

} // namespace
