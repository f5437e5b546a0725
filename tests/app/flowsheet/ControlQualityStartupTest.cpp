// The demo patients' time in therapeutic range and poor-control flag after the real start-up,
// against the figures worked out by hand from their flowsheets, and the clinic report agreeing
// (also as the Utilities page shows it).
#include "StartupHarness.h"

#include "app/RemoteCalls.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

QString TextOf(QLabel* label) {
    return label ? label->text() : QString();
}

class ControlQualityStartupTest : public TStartupFixture {};

// Robert Brown: every 16 days from 112 days ago, 1.6 2.2 2.8 2.5 3.1 2.4 2.6, then today's 2.7
// (saved temporarily, from an outside laboratory), goal 2.0-3.0. In range: 5 days of 1.6 -> 2.2,
// 16, 16, 14 days of 2.5 -> 3.1, 13 of 3.1 -> 2.4, 16, 16: 96 of 112 days, 85.7 %.
TEST_F(ControlQualityStartupTest, RobertShowsHisTtrAndNoFlag) {
    TScriptedMessageBoxes boxes;
    boxes.Always(QStringLiteral("Bad Address Indicator"), mbOK);
    ASSERT_TRUE(StartPatient(QStringLiteral("103")));
    EXPECT_EQ(TextOf(Find<QLabel>("lblTTR")), QStringLiteral("TTR (Rosendaal), last 6 months: 85 %"));
    auto* flag = Find<QLabel>("lblPoorControl");
    ASSERT_NE(flag, nullptr);
    EXPECT_TRUE(flag->isHidden());
    EXPECT_TRUE(app::CallLines(QStringLiteral("KDTV2 POORCTL"), {QStringLiteral("102")}).isEmpty());
}

// Maria Smith: every 28 days, goal 2.5-3.5; the results of the last six months (3.0 2.7 3.2 2.6
// 3.3 2.8 3.0 3.1) and every day between them lie in the goal.
TEST_F(ControlQualityStartupTest, MariaIsInRangeThroughout) {
    TScriptedMessageBoxes boxes;
    ASSERT_TRUE(StartPatient(QStringLiteral("102")));
    EXPECT_EQ(TextOf(Find<QLabel>("lblTTR")), QStringLiteral("TTR (Rosendaal), last 6 months: 100 %"));
    EXPECT_TRUE(Find<QLabel>("lblPoorControl")->isHidden());
}

// John Doe's newest result made ">8": the header names the criterion, and the clinic report lists
// him with the same TTR as his statistics panel.
TEST_F(ControlQualityStartupTest, FlagInTheHeaderAgreesWithTheClinicReport) {
    Sql("UPDATE flowsheet_entries SET inr_value = '>8' WHERE id = "
        "(SELECT MAX(id) FROM flowsheet_entries WHERE patient_id = 100)");
    TScriptedMessageBoxes boxes;
    ASSERT_TRUE(StartPatient(QStringLiteral("100")));
    auto* flag = Find<QLabel>("lblPoorControl");
    ASSERT_NE(flag, nullptr);
    EXPECT_FALSE(flag->isHidden());
    EXPECT_TRUE(flag->text().startsWith(QStringLiteral("Poor control: "))) << flag->text().toStdString();
    EXPECT_TRUE(flag->text().contains(QStringLiteral("INR of 8 or above"))) << flag->text().toStdString();

    const QString panel = TextOf(Find<QLabel>("lblTTR"));
    const QString figure = panel.section(QStringLiteral(": "), 1); // "NN %"
    const QStringList report = app::CallLines(QStringLiteral("KDTV2 POORCTL"), {QStringLiteral("101")});
    ASSERT_EQ(report.size(), 1) << report.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(report[0].startsWith(QStringLiteral("DOE,JOHN Q"))) << report[0].toStdString();
    EXPECT_TRUE(report[0].contains(QStringLiteral("TTR ") + figure)) << report[0].toStdString();
    EXPECT_TRUE(report[0].contains(QStringLiteral("INR of 8 or above")));

    // A new goal: the figures were worked out for the old one and are greyed, as percent in goal.
    auto* goal = Find<QComboBox>("cbxINRGoal");
    ASSERT_NE(goal, nullptr);
    goal->setCurrentText(QStringLiteral("2.5-3.5"));
    EXPECT_FALSE(Find<QLabel>("lblTTR")->isEnabled());
    EXPECT_FALSE(flag->isEnabled());
    EXPECT_FALSE(Find<QLabel>("lblPercent")->isEnabled());
}

// The Utilities page's "&Poor" lists the clinic's patients under poor control, or says none is.
TEST_F(ControlQualityStartupTest, UtilitiesPageShowsThePoorControlReport) {
    Sql("UPDATE flowsheet_entries SET inr_value = '>8' WHERE id = "
        "(SELECT MAX(id) FROM flowsheet_entries WHERE patient_id = 100)");
    TScriptedMessageBoxes boxes;
    ASSERT_TRUE(StartPatient(QStringLiteral("100")));
    auto* poor = Find<QPushButton>("btnPoor");
    ASSERT_NE(poor, nullptr);
    poor->click();
    const QString heading = TextOf(Find<QLabel>("lblBOX"));
    EXPECT_TRUE(heading.endsWith(QStringLiteral(": Patients under Poor Control, Last 6 Months")))
        << heading.toStdString();
    const QString lines = Find<QPlainTextEdit>("memTWeek")->toPlainText();
    EXPECT_TRUE(lines.startsWith(QStringLiteral("DOE,JOHN Q"))) << lines.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("INR of 8 or above")));

    Sql("UPDATE flowsheet_entries SET inr_value = '2.5' WHERE patient_id = 100 AND inr_value = '>8'");
    poor->click();
    EXPECT_EQ(Find<QPlainTextEdit>("memTWeek")->toPlainText(),
              QStringLiteral("No patient under poor control noted"));
}

} // namespace
