// The clinic's services on a real X server (run under xvfb-run), against the server with its demo
// data: the Utilities page reached and its three reports run with the keyboard, and the window
// left idle for the user's time-out counting down, closing and freeing the patient's record.
// Time passes on a manual clock, so the minutes of the time-out take no time.
#include "KeyboardStartupFixture.h"

#include "app/StartupHooks.h"
#include "app/pages/UtilitiesPage.h"
#include "base/Clock.h"
#include "base/DateTexts.h"
#include "foundation/timeout/TACTimeoutTimer.h"
#include "foundation/timeout/TfrmTimeout.h"
#include "foundation/timeout/TimeoutClock.h"

#include <QApplication>
#include <QDate>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace {

using namespace Qt::StringLiterals;

constexpr std::int64_t kPatient = 100;

class ClinicServicesAcceptanceTest : public TKeyboardStartupFixture {
protected:
    void SetUp() override {
        TKeyboardStartupFixture::SetUp();
        if (IsSkipped())
            return;
        SetTimeoutClock(&Clock);
        SetTimeoutBeep([] {});
    }
    void TearDown() override {
        if (!OnRealXServer())
            return;
        TKeyboardStartupFixture::TearDown();
        SetTimeoutClock(nullptr);
        SetTimeoutBeep({});
    }
    bool Open() { return TKeyboardStartupFixture::Open(QString::number(kPatient)); }
    QString Text(const char* name) const { return Find<QLabel>(name)->text(); }
    QStringList Lines(const char* name) const {
        const QString text = Find<QPlainTextEdit>(name)->toPlainText();
        return text.isEmpty() ? QStringList() : text.split(u'\n');
    }
    bool Shown(const char* name) const { return Find<QWidget>(name)->isVisible(); }
    bool HasFocus(const char* name) const {
        QWidget* widget = Find<QWidget>(name);
        return QTest::qWaitFor([widget] { return widget->hasFocus(); });
    }

    TManualTimeoutClock Clock;
};

TEST_F(ClinicServicesAcceptanceTest, TheUtilitiesReportsShowTheDemoClinicsFigures) {
    TScriptedMessageBoxes boxes;
    ASSERT_TRUE(Open());
    const QString clinic = Window->Site().ClinicName;
    ASSERT_FALSE(clinic.isEmpty());
    ShowPage(Window->Utilities());
    EXPECT_FALSE(Shown("sbxXPC"));

    // Percent in goal over the year: every demo patient seen was in goal at the last visit.
    Type("edtXDays", u"365"_s);
    Press("btnXPC");
    EXPECT_TRUE(QTest::qWaitFor([this] { return Shown("pnlPC"); }));
    EXPECT_FALSE(Shown("pnlTWeek"));
    EXPECT_EQ(Text("lblXPC"), clinic + u": 100% Last 365 days."_s);
    EXPECT_EQ(Lines("memXPC"), QStringList());
    EXPECT_TRUE(HasFocus("lblXPC"));

    // The 45-day clinic load: days with scheduled patients, each with its count.
    Press("btnTWeek");
    EXPECT_TRUE(QTest::qWaitFor([this] { return Shown("pnlTWeek"); }));
    EXPECT_FALSE(Shown("pnlPC"));
    EXPECT_EQ(Text("lblBOX"), clinic + u": Forty-five Day Clinic Load"_s);
    const QStringList load = Lines("memTWeek");
    ASSERT_FALSE(load.isEmpty());
    for (const QString& line : load) {
        // The date in the workstation's form.
        const QString shown = line.section(u' ', 0, 0);
        const QDate day = ReadDisplayDate(shown);
        EXPECT_EQ(shown, DisplayDateText(day)) << line.toStdString();
        EXPECT_TRUE(day > Today() && day <= Today().addDays(45)) << line.toStdString();
        EXPECT_GE(line.section(u' ', -1).toInt(), 1) << line.toStdString();
    }
    EXPECT_TRUE(HasFocus("lblBOX"));

    // Lost to follow-up after a day without activity: the demo's quiet patients are listed.
    Type("edtLTF", u"1"_s);
    Press("btnLost");
    EXPECT_TRUE(QTest::qWaitFor(
        [this] { return Text("lblBOX") == Window->Site().ClinicName + u": Patients Lost to Follow-Up"_s; }));
    // The percentage shown before comes back beside the list under its own heading.
    EXPECT_TRUE(Shown("pnlPC"));
    EXPECT_EQ(Text("lblXPC"), clinic + u": 100% Last 365 days."_s);
    const QStringList lost = Lines("memTWeek");
    EXPECT_FALSE(lost.isEmpty());
    EXPECT_NE(lost, QStringList{u"No patient lost to follow-up noted"_s});
    EXPECT_TRUE(HasFocus("lblBOX"));
}

TEST_F(ClinicServicesAcceptanceTest, LeftIdleTheCountDownClosesTheWindowAndFreesThePatientsRecord) {
    TScriptedMessageBoxes boxes;
    ASSERT_TRUE(Open());
    ASSERT_NE(InactivityTimer(), nullptr);
    const qint64 interval = InactivityTimer()->TimeoutInterval();
    EXPECT_NE(interval, qint64(kDefaultInactivityIntervalMs)); // the user's time-out from the server
    const std::optional<TLockHolder> holder = Server->Server().Locks().Holder(kPatient);
    ASSERT_TRUE(holder.has_value());

    QString first, afterFiveSeconds;
    bool exposed = false;
    auto countdown = DriveNextModal<TfrmTimeout>(u"frmTimeout"_s, [&](TfrmTimeout* dialog) {
        exposed = QTest::qWaitForWindowExposed(dialog);
        auto* count = dialog->findChild<QLabel*>(u"lblCount"_s);
        first = count->text();
        Clock.Advance(5000);
        afterFiveSeconds = count->text();
        Clock.Advance(19000); // nobody answers: 24 s after it appeared the count-down closes
    });
    Clock.Advance(interval);
    EXPECT_TRUE(countdown->Done());
    EXPECT_TRUE(exposed);
    EXPECT_EQ(first, u"20"_s);
    EXPECT_EQ(afterFiveSeconds, u"19"_s);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !Window->isVisible(); }, 10000));
    EXPECT_TRUE(Window->GetTimedOut());

    // The server no longer holds the record for the idle session: another session takes it.
    EXPECT_TRUE(CallOrder().contains(u"KDTV1 UNLOCK"_s));
    EXPECT_TRUE(QTest::qWaitFor([this] { return !Server->Server().Locks().Holder(kPatient).has_value(); }));
    TLockHolder other;
    other.SessionId = holder->SessionId + 1000;
    other.UserId = holder->UserId;
    other.UserName = "OTHER,SESSION";
    EXPECT_TRUE(Server->Server().Locks().Take(kPatient, other));
}

} // namespace
