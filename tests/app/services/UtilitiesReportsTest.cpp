// The Utilities page's clinic reports: the headings made of the replies, and the page driven
// against the in-process server with the demo clinic, for replies with and without lines.
#include "StartupHarness.h"

#include "app/pages/ClinicReportTexts.h"
#include "app/pages/UtilitiesPage.h"
#include "base/Clock.h"
#include "base/DateTexts.h"

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// These tests need no window or server: the heading functions take plain strings. The first reply
// line decides the wording, so "50" with 30 days gives "50% Last 30 days." and an empty line gives
// "No Activity" with the same ending.
TEST(ClinicReportTextsTest, HeadingsAndTheEmptyLostList) {
    struct TCase {
        const char* FirstLine;
        const char* Days;
        const char* Heading;
    };
    const TCase cases[] = {
        {"50", "30", "EAST CLINIC: 50% Last 30 days."},
        {"", "30", "EAST CLINIC: No Activity Last 30 days."},
        {"100", "7", "EAST CLINIC: 100% Last 7 days."},
        {"", "abc", "EAST CLINIC: No Activity Last abc days."}, // the count is shown as typed
    };
    for (const TCase& c : cases)
        EXPECT_EQ(PercentInGoalHeading(u"EAST CLINIC"_s, QString::fromLatin1(c.Days),
                                       QString::fromLatin1(c.FirstLine)),
                  QString::fromLatin1(c.Heading));
    EXPECT_EQ(ClinicLoadHeading(u"EAST CLINIC"_s), u"EAST CLINIC: Forty-five Day Clinic Load"_s);
    EXPECT_EQ(LostToFollowUpHeading(u"EAST CLINIC"_s), u"EAST CLINIC: Patients Lost to Follow-Up"_s);
    // An empty list becomes one placeholder line, so the report says that nobody was found instead
    // of leaving the box blank. A list with entries passes through unchanged, without the
    // placeholder.
    EXPECT_EQ(LostToFollowUpLines({}), QStringList{u"No patient lost to follow-up noted"_s});
    EXPECT_EQ(LostToFollowUpLines({u"A"_s, u"B"_s}), (QStringList{u"A"_s, u"B"_s}));
    // The clinic is the text before the first ";", so "1;1" gives "1"; without a semicolon the
    // text stays whole.
    EXPECT_EQ(ReportClinic(u"1;1"_s), u"1"_s);
    EXPECT_EQ(ReportClinic(u"12"_s), u"12"_s);
}

// DayCountProblem returns no value for a usable count and otherwise the message to show. The count
// goes by its value, not its length: "007" passes as 7, while "000" is refused as zero.
TEST(ClinicReportTextsTest, DayCountsAreWholeNumbersFromOneTo999) {
    for (const char* good : {"1", "30", "999", "007"})
        EXPECT_EQ(DayCountProblem(QString::fromLatin1(good)), std::nullopt) << good;
    // A sign, a blank on either side, a decimal point or an exponent is refused even where the
    // number itself would lie within 1 to 999, as in "+5" or " 5". All of them get the same
    // message.
    for (const char* bad : {"", "0", "000", "1000", "-1", "+5", " 5", "5 ", "ab-", "2.5", "1e2"})
        EXPECT_EQ(DayCountProblem(QString::fromLatin1(bad)),
                  u"The number of days must be a whole number from 1 to 999."_s)
            << bad;
}

// The reply's first "^" piece tells whether the lock was released and the second gives the
// server's reason. With a reason the text says "is still locked" and quotes it after an empty
// line; a bare "0" or an empty reply gives the cautious "may still be locked", because nothing was
// confirmed.
TEST(ClinicReportTextsTest, TheUnlockSaysWhatTheServerDid) {
    struct TCase {
        const char* Reply;
        bool Released;
        const char* Caption;
        const char* Text;
    } cases[] = {
        {"1", true, "Record Unlocked", "The record of SMITH,MARIA is unlocked."},
        {"0^The record is in use by PROVIDER,PAULA in a window that is still open.", false,
         "Record Still Locked",
         "The record of SMITH,MARIA is still locked.\r\n\r\nThe record is in use by PROVIDER,PAULA in a "
         "window "
         "that is still open."},
        {"0", false, "Record Still Locked",
         "The record of SMITH,MARIA may still be locked: the server did not confirm that the lock was "
         "released."},
        {"", false, "Record Still Locked",
         "The record of SMITH,MARIA may still be locked: the server did not confirm that the lock was "
         "released."},
    };
    for (const TCase& c : cases) {
        const TUnlockOutcome outcome = UnlockOutcome(u"SMITH,MARIA"_s, QString::fromLatin1(c.Reply));
        EXPECT_EQ(outcome.Released, c.Released) << c.Reply;
        EXPECT_EQ(outcome.Caption, QString::fromLatin1(c.Caption)) << c.Reply;
        EXPECT_EQ(outcome.Text, QString::fromLatin1(c.Text)) << c.Reply;
    }
}

namespace {

class TUtilitiesReportsTest : public TStartupFixture {
protected:
    // Comes before the first use of the page in each test. The window has to be shown and active,
    // since several tests compare QApplication::focusWidget(), which is null while no window of
    // the application has the focus.
    void OpenUtilities() {
        ASSERT_TRUE(StartPatient(u"100"_s));
        ShowAndActivate();
        Window->findChild<QTabWidget*>()->setCurrentWidget(Window->Utilities());
    }
    QString Text(const char* name) const { return Find<QLabel>(name)->text(); }
    // Splitting an empty QString gives a list with one empty string, so empty text is turned into
    // an empty list here. Without that, the isEmpty() checks on the reports would pass for a blank
    // box.
    QStringList Lines(const char* name) const {
        const QString text = Find<QPlainTextEdit>(name)->toPlainText();
        return text.isEmpty() ? QStringList() : text.split(u'\n');
    }
    // Visibility is judged relative to the Utilities page: a hidden panel between the widget and
    // the page counts, but whether the page itself is on screen does not.
    bool Shown(const char* name) const { return Find<QWidget>(name)->isVisibleTo(Window->Utilities()); }
    void Press(const char* name) { Find<QPushButton>(name)->click(); }
    // Sends real key presses so that the field's own input rules apply; setText() would bypass a
    // validator. The field is cleared first because typed keys are added to what is already there.
    void Type(const char* name, const QString& text) {
        auto* edit = Find<QLineEdit>(name);
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    QString Clinic() const { return Window->Site().ClinicName; }
};

} // namespace

// Runs the three reports one after another in the same window, because each press also decides
// which of the two panels, pnlPC and pnlTWeek, stays in view. The order matters: the last part
// relies on the percentage having been asked for first.
TEST_F(TUtilitiesReportsTest, ReportsShowTheDemoClinicsFiguresUnderTheirHeadings) {
    TScriptedMessageBoxes boxes;
    OpenUtilities();
    ASSERT_FALSE(Clinic().isEmpty());
    // The result area stays hidden until a report has been run. Both day fields start at 30, and
    // three characters are enough for the largest accepted count, 999.
    EXPECT_FALSE(Shown("sbxXPC"));
    EXPECT_EQ(Find<QLineEdit>("edtXDays")->text(), u"30"_s);
    EXPECT_EQ(Find<QLineEdit>("edtXDays")->maxLength(), 3);
    EXPECT_EQ(Find<QLineEdit>("edtLTF")->text(), u"30"_s);

    Type("edtXDays", u"365"_s);
    Press("btnXPC");
    EXPECT_TRUE(Shown("sbxXPC"));
    EXPECT_TRUE(Shown("pnlPC"));
    EXPECT_FALSE(Shown("pnlTWeek"));
    const QString heading = Text("lblXPC");
    EXPECT_TRUE(heading.startsWith(Clinic() + u": "_s)) << heading.toStdString();
    // Every demo patient seen within the year was in goal at the last visit.
    EXPECT_EQ(heading, Clinic() + u": 100% Last 365 days."_s);
    EXPECT_EQ(QApplication::focusWidget(), Find<QWidget>("lblXPC"));
    // With 100% in goal there is nobody to list, so the box under the heading must be empty. The
    // test with the raised INR values covers the opposite case.
    EXPECT_EQ(Lines("memXPC"), QStringList());

    Press("btnTWeek");
    EXPECT_FALSE(Shown("pnlPC"));
    EXPECT_TRUE(Shown("pnlTWeek"));
    EXPECT_EQ(Text("lblBOX"), Clinic() + u": Forty-five Day Clinic Load"_s);
    // Days with scheduled patients within the next 45 days, each with its count.
    const QStringList load = Lines("memTWeek");
    ASSERT_FALSE(load.isEmpty());
    // A row begins with its date and ends with its count, so the first and the last
    // blank-separated words are taken whatever stands between them.
    for (const QString& line : load) {
        // The date in the workstation's form.
        const QString shown = line.section(u' ', 0, 0);
        // Reading the date and writing it again must give the same text, which shows that the row
        // uses the workstation's form. The accepted days run from tomorrow to 45 days ahead; today
        // is outside.
        const QDate day = ReadDisplayDate(shown);
        EXPECT_EQ(shown, DisplayDateText(day)) << line.toStdString();
        EXPECT_TRUE(day > Today() && day <= Today().addDays(45)) << line.toStdString();
        EXPECT_GE(line.section(u' ', -1).toInt(), 1) << line.toStdString();
    }
    EXPECT_EQ(QApplication::focusWidget(), Find<QWidget>("lblBOX"));

    Type("edtLTF", u"1"_s);
    Press("btnLost");
    // The percentage comes back beside the list, under its own heading, not as a bare list.
    EXPECT_TRUE(Shown("pnlPC"));
    EXPECT_TRUE(Shown("pnlTWeek"));
    // The percentage button was not pressed again, so the heading must still be the one from the
    // 365-day run, untouched by the 1 typed into the other field.
    EXPECT_EQ(Text("lblXPC"), heading);
    EXPECT_EQ(Text("lblBOX"), Clinic() + u": Patients Lost to Follow-Up"_s);
    EXPECT_FALSE(Lines("memTWeek").isEmpty());
    // The placeholder line would also make the list non-empty, so it has to be ruled out
    // separately to prove that patients are listed.
    EXPECT_NE(Lines("memTWeek"), QStringList{u"No patient lost to follow-up noted"_s});
}

// On a day/month/year workstation the report rows' dates read day/month/year, in their columns.
TEST_F(TUtilitiesReportsTest, ADayMonthYearWorkstationReadsTheRowsDatesInItsOrder) {
    // QLocale::setDefault changes the whole process, so the destructor puts the month/day/year
    // locale back even when an ASSERT leaves the test early. The object is created before the
    // window opens so that the page is built under the British locale.
    struct TLocaleScope {
        TLocaleScope() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }
        ~TLocaleScope() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    } britishWorkstation;
    TScriptedMessageBoxes boxes;
    OpenUtilities();
    Press("btnTWeek");
    const QStringList load = Lines("memTWeek");
    ASSERT_FALSE(load.isEmpty());
    for (const QString& line : load) {
        // The date fills exactly the first ten characters. A month/day date such as 12/25/2025
        // does not parse as dd/MM/yyyy, and an invalid QDate is not later than today, so the check
        // below fails for it.
        const QDate day = QDate::fromString(line.left(10), u"dd/MM/yyyy"_s);
        EXPECT_TRUE(day > Today() && day <= Today().addDays(45)) << line.toStdString();
    }
    Type("edtLTF", u"1"_s);
    Press("btnLost");
    const QStringList lost = Lines("memTWeek");
    ASSERT_FALSE(lost.isEmpty());
    // The first row sets the column for "Next draw: ". The other rows must have it at the same
    // offset, so a date text of another width may not push the columns apart.
    const qsizetype column = lost.first().indexOf(u"Next draw: "_s);
    for (const QString& line : lost) {
        // Takes the word after "Last activity: " up to the next blank: a date, or "none" for a
        // patient without activity, which has no date to compare.
        const QString activity = line.section(u"Last activity: "_s, 1).section(u' ', 0, 0);
        if (activity != u"none") {
            EXPECT_LT(QDate::fromString(activity, u"dd/MM/yyyy"_s), Today()) << line.toStdString();
        }
        EXPECT_EQ(line.indexOf(u"Next draw: "_s), column) << line.toStdString();
        const QString next = line.section(u"Next draw: "_s, 1);
        EXPECT_TRUE(next == u"none" || QDate::fromString(next, u"dd/MM/yyyy"_s).isValid())
            << line.toStdString();
    }
}

TEST_F(TUtilitiesReportsTest, PatientsNotAtGoalAreListedUnderThePercentage) {
    // Every INR of the demo clinic far above its goal.
    Sql("UPDATE flowsheet_entries SET inr_value = '6.5' WHERE inr_value <> ''");
    TScriptedMessageBoxes boxes;
    OpenUtilities();
    Type("edtXDays", u"365"_s);
    Press("btnXPC");
    EXPECT_EQ(Text("lblXPC"), Clinic() + u": 0% Last 365 days."_s);
    const QStringList notAtGoal = Lines("memXPC");
    ASSERT_FALSE(notAtGoal.isEmpty());
    for (const QString& line : notAtGoal)
        EXPECT_TRUE(line.contains(u"INR 6.5"_s)) << line.toStdString();
    // A second run replaces the list instead of adding to it.
    Press("btnXPC");
    EXPECT_EQ(Lines("memXPC"), notAtGoal);
}

TEST_F(TUtilitiesReportsTest, EmptyRepliesShowNoActivityAndNobodyLost) {
    TScriptedMessageBoxes boxes;
    OpenUtilities();
    // No visit today or yesterday in the demo clinic, and nobody quiet for 999 days.
    Type("edtXDays", u"1"_s);
    Press("btnXPC");
    // The wording is fixed, so a count of 1 still reads "days".
    EXPECT_EQ(Text("lblXPC"), Clinic() + u": No Activity Last 1 days."_s);
    Type("edtLTF", u"999"_s);
    Press("btnLost");
    EXPECT_EQ(Lines("memTWeek"), QStringList{u"No patient lost to follow-up noted"_s});
}

TEST_F(TUtilitiesReportsTest, HoveringALabelShowsItsExplanationInPlaceOfTheOther) {
    TScriptedMessageBoxes boxes;
    OpenUtilities();
    // The events are sent directly and handled before sendEvent returns, so the panels can be
    // checked at once and the real mouse position plays no part. The event may live on the stack
    // because sendEvent does not take ownership.
    auto hover = [&](const char* label, QEvent::Type type) {
        QEvent event(type);
        QApplication::sendEvent(Find<QWidget>(label), &event);
    };
    EXPECT_FALSE(Shown("pnlPCExplain"));
    EXPECT_FALSE(Shown("pnlLoadExplain"));
    EXPECT_FALSE(Shown("pnlLostExplain"));
    EXPECT_EQ(Text("lblLoadExplain"),
              u"Displays date and number of patients scheduled over the next 45 days.  "
              u"Missing days have no scheduled patients"_s);
    EXPECT_EQ(Text("lblLostExplain"),
              u"Displays 'active' patients with no flow sheet activity over last n days (defaults to 30)."_s);

    // No Leave is sent between these three Enter events, so each label has to hide the explanation
    // of the one before it by itself.
    hover("lblPCGoalLast", QEvent::Enter);
    EXPECT_TRUE(Shown("pnlPCExplain"));
    hover("lblTWeek", QEvent::Enter); // the percentage explanation gives way
    EXPECT_TRUE(Shown("pnlLoadExplain"));
    EXPECT_FALSE(Shown("pnlPCExplain"));
    hover("lblLost", QEvent::Enter); // and the 45-day one
    EXPECT_TRUE(Shown("pnlLostExplain"));
    EXPECT_FALSE(Shown("pnlLoadExplain"));
    hover("lblLost", QEvent::Leave);
    EXPECT_FALSE(Shown("pnlLostExplain"));
    // The 45-day panel was last hidden by another label's Enter, so its own Leave is tried
    // separately here.
    hover("lblTWeek", QEvent::Enter);
    hover("lblTWeek", QEvent::Leave);
    EXPECT_FALSE(Shown("pnlLoadExplain"));
}

TEST_F(TUtilitiesReportsTest, ABadDayCountIsToldBeforeAnyCallAndTheFieldTakesOnlyDigits) {
    TScriptedMessageBoxes boxes;
    OpenUtilities();
    // Letters and signs cannot be typed into a day field.
    Type("edtXDays", u"ab-"_s);
    EXPECT_EQ(Find<QLineEdit>("edtXDays")->text(), QString());
    EXPECT_TRUE(Find<QLabel>("lblXDaysUnit")->text() == u"days"_s);
    EXPECT_TRUE(Find<QLabel>("lblLTFUnit")->text() == u"days"_s);
    struct TCase {
        const char* Field;
        const char* Button;
        const char* Typed;
    } cases[] = {{"edtXDays", "btnXPC", ""},
                 {"edtXDays", "btnXPC", "0"},
                 {"edtLTF", "btnLost", "000"},
                 {"edtLTF", "btnLost", ""}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Button) + " '" + c.Typed + "'");
        Type(c.Field, QString::fromLatin1(c.Typed));
        // The number of calls is taken just before the press; finding it unchanged afterwards
        // proves that the count is checked before the server is asked. Zeros can be typed, being
        // digits, so the range has to be checked at the press.
        const int calls = CallOrder().size();
        // The expected box is announced before the click, because the click shows it and the
        // script answers it before returning. Pending() at 0 then proves that it appeared.
        boxes.Expect(u"Invalid Number of Days"_s, mbOK, u"whole number from 1 to 999"_s);
        Press(c.Button);
        EXPECT_EQ(boxes.Pending(), 0);
        EXPECT_EQ(CallOrder().size(), calls); // nothing was asked of the server
        EXPECT_EQ(QApplication::focusWidget(), Find<QWidget>(c.Field));
        EXPECT_TRUE(Window->isVisible());
    }
    // A good count after the refused ones must go through. It also shows that CallOrder() records
    // this report's call, which gives the unchanged counts above their meaning.
    Type("edtLTF", u"7"_s);
    Press("btnLost");
    EXPECT_EQ(CallOrder().last(), u"KDTV2 NOACT"_s);
}

// Counterpart of the first report test, where the percentage panel returned beside the list: here
// no percentage has been run in this window, so the panel must stay away.
TEST_F(TUtilitiesReportsTest, LostToFollowUpFirstShowsNoBarePercentageList) {
    TScriptedMessageBoxes boxes;
    OpenUtilities();
    Press("btnLost");
    EXPECT_TRUE(Shown("pnlTWeek"));
    // No percentage was asked for: its list is not shown without a heading.
    EXPECT_FALSE(Shown("pnlPC"));
}

TEST_F(TUtilitiesReportsTest, ReportRowsAreWhollyInViewAt1024) {
    TScriptedMessageBoxes boxes;
    OpenUtilities();
    // The size is set before the reports run, and processEvents() below lets the pending layout
    // finish before positions are read. Both reports are needed so that both panels share the
    // width.
    Window->resize(1024, 700);
    Type("edtXDays", u"365"_s);
    Press("btnXPC");
    Type("edtLTF", u"1"_s);
    Press("btnLost");
    QCoreApplication::processEvents();
    auto* area = Find<QScrollArea>("sbxXPC");
    auto* lost = Find<QPlainTextEdit>("memTWeek");
    ASSERT_FALSE(Lines("memTWeek").isEmpty());
    // Neither the result area nor the list scrolls: every row and both lists are in view.
    EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(area->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(lost->horizontalScrollBar()->maximum(), 0);
    // The viewport and the widgets have different parents, so their rectangles are compared in
    // global coordinates.
    const QRect view(area->viewport()->mapToGlobal(QPoint(0, 0)), area->viewport()->size());
    for (const char* name : {"memXPC", "memTWeek", "lblXPC", "lblBOX"}) {
        auto* widget = Find<QWidget>(name);
        const QRect shown(widget->mapToGlobal(QPoint(0, 0)), widget->size());
        EXPECT_TRUE(view.contains(shown)) << name;
    }
    // The unlock list still shows its names and digits beside them.
    Window->ShowUnlockList();
    QCoreApplication::processEvents();
    EXPECT_GE(Find<QWidget>("orbxPTlU")->width(), Find<QWidget>("orbxPTlU")->minimumWidth());
}
