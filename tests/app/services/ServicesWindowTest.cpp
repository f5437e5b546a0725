// The main window's services against the in-process server: the real inactivity timer on a
// manual clock (left idle for the user's time-out, the count-down appears and, left alone, the
// window closes and releases the patient's lock) and "Broker Calls" for the programmer key.
#include "StartupHarness.h"

#include "app/StartupHooks.h"
#include "foundation/calllog/TfrmBroker.h"
#include "foundation/remote/CallLog.h"
#include "foundation/timeout/TACTimeoutTimer.h"
#include "foundation/timeout/TfrmTimeout.h"
#include "foundation/timeout/TimeoutClock.h"

#include <QAction>
#include <QLabel>
#include <QTextEdit>
#include <QtTest/QTest>

namespace {

// Puts a hand-driven clock and a silent beep under the time-out code, then runs the started main
// window against them. The tests start patient 100 first and look at the window afterwards. Modal
// dialogs are handled by a callback registered before the step that opens them, because that step
// does not return until the dialog is closed.
class TServicesWindowTest : public TStartupFixture {
protected:
    void SetUp() override {
        TStartupFixture::SetUp();
        SetTimeoutClock(&Clock);
        SetTimeoutBeep([] {});
    }
    void TearDown() override {
        // The base tear-down runs while the manual clock is still installed. Only then is the
        // pointer withdrawn, since Clock dies with this fixture.
        TStartupFixture::TearDown();
        SetTimeoutClock(nullptr);
        SetTimeoutBeep({});
    }
    TManualTimeoutClock Clock;
};

} // namespace

TEST_F(TServicesWindowTest, IdleWindowCountsDownThenClosesAndReleasesTheLock) {
    TScriptedMessageBoxes boxes;
    ASSERT_TRUE(StartPatient(QStringLiteral("100")));
    ShowAndActivate();
    ASSERT_NE(InactivityTimer(), nullptr);
    const qint64 interval = InactivityTimer()->TimeoutInterval();
    EXPECT_NE(interval, qint64(kDefaultInactivityIntervalMs)); // the user's time-out from the server
    EXPECT_FALSE(Window->GetTimedOut());

    bool countdownSeen = false;
    // Must be registered before the clock moves. Advancing the clock inside the callback lets the
    // count-down run out while the dialog is open.
    auto countdown = DriveNextModal<TfrmTimeout>(QStringLiteral("frmTimeout"), [&](TfrmTimeout*) {
        countdownSeen = true;
        Clock.Advance(24000);
    });
    Clock.Advance(interval);
    EXPECT_TRUE(countdown->Done());
    EXPECT_TRUE(countdownSeen);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Window->isVisible(); }, 10000));
    EXPECT_TRUE(Window->GetTimedOut());
    EXPECT_TRUE(CallOrder().contains(QStringLiteral("KDTV1 UNLOCK")));
}

TEST_F(TServicesWindowTest, ProgrammerKeyOpensBrokerCallsOnTheNewestCall) {
    TScriptedMessageBoxes boxes;
    ASSERT_TRUE(StartPatient(QStringLiteral("100")));
    ShowAndActivate();
    QAction* entry = Find<QAction>("mnuHelpBroker");
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isVisible());
    EXPECT_TRUE(entry->isEnabled());
    // Read before the viewer opens, as the expected text; the newest call has the highest index,
    // so with 12 calls it is entry 11.
    const QString newest = CallLog().Entry(CallLogCount() - 1)->value(0);
    QString shown, distance;
    auto viewer = DriveNextModal<TfrmBroker>(QStringLiteral("frmBroker"), [&](TfrmBroker* dialog) {
        shown = dialog->findChild<QTextEdit*>(QStringLiteral("memData"))->toPlainText().section(u'\n', 0, 0);
        distance = dialog->findChild<QLabel*>(QStringLiteral("lblCallID"))->text();
        dialog->reject();
    });
    entry->trigger();
    EXPECT_TRUE(viewer->Done());
    EXPECT_EQ(shown, newest);
    EXPECT_EQ(distance, QStringLiteral("Last Call Minus: 0"));
}

TEST_F(TServicesWindowTest, WithoutTheProgrammerKeyTheEntryIsHidden) {
    // Has to precede StartPatient, so that the session starts with the key already gone.
    Sql("DELETE FROM user_keys WHERE key = 'JVPROGMODE'");
    TScriptedMessageBoxes boxes;
    ASSERT_TRUE(StartPatient(QStringLiteral("100")));
    QAction* entry = Find<QAction>("mnuHelpBroker");
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->isVisible());
    EXPECT_FALSE(entry->isEnabled());
}
