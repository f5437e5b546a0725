// The inactivity timeout on a manual clock: which activity starts the count again, the owner's
// condition, the count-down dialog's stages, beeps and close, and Escape as "keep working".
#include "foundation/timeout/TACTimeoutTimer.h"
#include "foundation/timeout/TfrmTimeout.h"
#include "foundation/timeout/TimeoutClock.h"
#include "gui/GuiHarness.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Clock steps below are written with this figure, while the timer's own interval is compared with
// kDefaultInactivityIntervalMs. The two have to stay equal or the expiry checks miss their mark.
constexpr qint64 kTwoMinutes = 120000;

// The timer, its clock and its beep are shared by the whole process, so each test installs its own
// and takes them out again. Time moves only when a test advances Clock; the three counters record
// what the timer called.
class TInactivityTimeoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureGuiApplication();
        SetTimeoutClock(&Clock);
        SetTimeoutBeep([this] { ++Beeps; });
    }
    void TearDown() override {
        // The timer stops while its clock is still installed. The clock pointer and the beep
        // callback refer to members of this fixture, so both are withdrawn before it is destroyed.
        StopInactivityTimer();
        SetTimeoutClock(nullptr);
        SetTimeoutBeep({});
    }
    // With conditionAnswer true the expiry runs the action directly; with false it opens the
    // count-down first.
    void Start(bool conditionAnswer) {
        StartInactivityTimer([this] { ++Actions; },
                             [this, conditionAnswer] {
                                 ++Conditions;
                                 return conditionAnswer;
                             });
    }
    // A count-down that was not expected is closed as "keep working" and fails the test
    // instead of waiting for a click that never comes.
    void FailOnCountdown() {
        // A real QTimer is needed here, since the manual clock stands still while a modal dialog
        // blocks the test. The dialog's own event loop delivers this tick.
        Guard = std::make_unique<QTimer>();
        QObject::connect(Guard.get(), &QTimer::timeout, Guard.get(), [] {
            if (auto* dialog = qobject_cast<TfrmTimeout*>(QApplication::activeModalWidget())) {
                ADD_FAILURE() << "the count-down was shown";
                dialog->reject();
            }
        });
        Guard->start(20);
    }

    TManualTimeoutClock Clock;
    int Beeps = 0;
    int Actions = 0;
    int Conditions = 0;
    std::unique_ptr<QTimer> Guard;
};

// Make is a factory, so the table holds no event objects and each use gets a new one. Restarts
// says whether the event must start the count again.
struct TActivityCase {
    const char* Name;
    std::function<std::unique_ptr<QEvent>()> Make;
    bool Restarts;
};

// The button that changed is passed apart from the buttons still held: after a release none is
// held, while a press or double click counts its own button as held.
std::unique_ptr<QEvent> Mouse(QEvent::Type type, Qt::MouseButton button) {
    const QPointF at(5, 5);
    return std::make_unique<QMouseEvent>(
        type, at, at, button, type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button),
        Qt::NoModifier);
}

const TActivityCase kActivityCases[] = {
    {"key release", [] { return std::make_unique<QKeyEvent>(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier); },
     true},
    {"left button down", [] { return Mouse(QEvent::MouseButtonPress, Qt::LeftButton); }, true},
    {"right button up", [] { return Mouse(QEvent::MouseButtonRelease, Qt::RightButton); }, true},
    {"double click", [] { return Mouse(QEvent::MouseButtonDblClick, Qt::LeftButton); }, true},
    {"wheel",
     [] {
         const QPointF at(5, 5);
         return std::make_unique<QWheelEvent>(at, at, QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                                              Qt::NoScrollPhase, false);
     },
     true},
    {"pointer moved", [] { return Mouse(QEvent::MouseMove, Qt::NoButton); }, false},
    {"key pressed, not yet released",
     [] { return std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier); }, false},
    {"hover",
     [] {
         return std::make_unique<QHoverEvent>(QEvent::HoverMove, QPointF(5, 5), QPointF(5, 5), QPointF(4, 4));
     },
     false},
};

} // namespace

// The activity comes at 100000 ms. If it is ignored, the action runs at 120000; if it counts, at
// 220000. The checks at 120000, 219999 and 220000 tell the two apart to the millisecond.
TEST_F(TInactivityTimeoutTest, OnlyKeyReleasesAndMouseButtonsOrWheelStartTheCountAgain) {
    QLineEdit target;
    FailOnCountdown();
    for (const TActivityCase& activity : kActivityCases) {
        SCOPED_TRACE(activity.Name);
        // A start while a timer exists changes nothing, so the previous case's timer must go
        // before Start can count from zero.
        StopInactivityTimer();
        Actions = 0;
        Start(true);
        Clock.Advance(100000);
        std::unique_ptr<QEvent> event = activity.Make();
        QApplication::sendEvent(&target, event.get());
        // Had the count started again, it ends two minutes after the activity.
        Clock.Advance(kTwoMinutes - 100000);
        EXPECT_EQ(Actions, activity.Restarts ? 0 : 1);
        Clock.Advance(100000 - 1);
        EXPECT_EQ(Actions, activity.Restarts ? 0 : 1);
        Clock.Advance(1);
        // Both kinds of case end with one action: the ignored activities ran it earlier and must
        // not run it a second time.
        EXPECT_EQ(Actions, 1);
    }
}

TEST_F(TInactivityTimeoutTest, ConditionAnsweringTrueTimesOutAtOnceWithoutTheCountdown) {
    FailOnCountdown();
    Start(true);
    // A second start neither replaces the owner's callbacks nor the interval.
    int otherActions = 0;
    StartInactivityTimer([&] { ++otherActions; }, [] { return false; });
    ASSERT_NE(InactivityTimer(), nullptr);
    EXPECT_EQ(InactivityTimer()->TimeoutInterval(), kDefaultInactivityIntervalMs);
    EXPECT_FALSE(InactivityTimedOut());

    // The limit is inclusive: nothing happens at 119999 ms, and the action runs at 120000.
    Clock.Advance(kTwoMinutes - 1);
    EXPECT_EQ(Actions, 0);
    Clock.Advance(1);
    // The condition is asked once, at expiry, and not while the count is running.
    EXPECT_EQ(Conditions, 1);
    EXPECT_EQ(Actions, 1);
    EXPECT_EQ(otherActions, 0);
    EXPECT_EQ(Beeps, 0);
    EXPECT_TRUE(InactivityTimedOut());
    // After the time-out the timer stays stopped: the action runs once.
    EXPECT_FALSE(InactivityTimer()->Enabled());
    Clock.Advance(10 * kTwoMinutes);
    EXPECT_EQ(Actions, 1);
}

TEST_F(TInactivityTimeoutTest, UserIntervalReplacesTheTwoMinutesAndZeroIsIgnored) {
    FailOnCountdown();
    Start(true);
    SetInactivityInterval(0);
    SetInactivityInterval(-5);
    EXPECT_EQ(InactivityTimer()->TimeoutInterval(), kDefaultInactivityIntervalMs);
    Clock.Advance(1000);
    SetInactivityInterval(300000); // the count starts again from the new interval
    // Counting starts at the change, made at 1000 ms, so the action is due at 301000 and not at
    // 300000.
    Clock.Advance(300000 - 1);
    EXPECT_EQ(Actions, 0);
    Clock.Advance(1);
    EXPECT_EQ(Actions, 1);
}

// The first stage holds 20 for five seconds. The second shows 19 at 5000 ms and drops by one each
// second, reaching 1 at 23000 and 0 at 24000, when the dialog closes by itself.
TEST_F(TInactivityTimeoutTest, LeftAloneTheCountdownClosesAfter24SecondsAndTheActionRuns) {
    Start(false);
    QStringList seen;
    // The -1 in both values cannot come from a real run, so a callback that never ran is noticed
    // in the checks at the end.
    int beepsAtShow = -1;
    qint64 shownAt = -1;
    // The driver is set up before the clock moves, because the Advance that reaches the expiry
    // does not return until the dialog has closed. All steps of the count-down therefore happen
    // inside this callback.
    auto driver = DriveNextModal<TfrmTimeout>(u"frmTimeout"_s, [&](TfrmTimeout* dialog) {
        auto* count = dialog->findChild<QLabel*>(u"lblCount"_s);
        ASSERT_NE(count, nullptr);
        EXPECT_EQ(dialog->windowTitle(), u"Tavrel Timeout"_s);
        shownAt = Clock.Elapsed();
        beepsAtShow = Beeps;
        seen << count->text();
        Clock.Advance(4999);
        seen << count->text();
        Clock.Advance(1); // the second stage starts with a beep, one second a step
        seen << count->text();
        EXPECT_EQ(Beeps, 2);
        Clock.Advance(18000);
        seen << count->text();
        EXPECT_TRUE(dialog->isVisible());
        Clock.Advance(999);
        EXPECT_TRUE(dialog->isVisible());
        Clock.Advance(1);
        seen << count->text();
        EXPECT_FALSE(dialog->isVisible());
    });
    Clock.Advance(kTwoMinutes);
    EXPECT_TRUE(driver->Done());
    EXPECT_EQ(shownAt, kTwoMinutes);
    EXPECT_EQ(beepsAtShow, 1);
    EXPECT_EQ(seen, (QStringList{u"20"_s, u"20"_s, u"19"_s, u"1"_s, u"0"_s}));
    // The outer Advance adds nothing beyond the expiry: the 24000 ms are those the callback moved
    // the clock itself.
    EXPECT_EQ(Clock.Elapsed() - shownAt, 24000);
    EXPECT_EQ(Beeps, 2);
    EXPECT_EQ(Conditions, 1);
    EXPECT_EQ(Actions, 1);
    EXPECT_TRUE(InactivityTimedOut());
    EXPECT_FALSE(InactivityTimer()->Enabled());
}

TEST_F(TInactivityTimeoutTest, EscapeOrTheButtonKeepsTheProgramRunningForAFullInterval) {
    Start(false);
    const std::function<void(TfrmTimeout*)> ways[] = {
        [](TfrmTimeout* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); },
        [](TfrmTimeout* dialog) {
            auto* button = dialog->findChild<QPushButton*>(u"cmdContinue"_s);
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->text(), u"Don't Close Tavrel"_s);
            button->click();
        },
    };
    qint64 expiry = kTwoMinutes;
    for (const auto& way : ways) {
        auto driver = DriveNextModal<TfrmTimeout>(u"frmTimeout"_s, [&](TfrmTimeout* dialog) {
            // At 7000 ms the count has gone from 20 to 17, so leaving has to work from a running
            // second stage too.
            Clock.Advance(7000); // into the second stage
            way(dialog);
        });
        // Only the time still missing is added. The first pass moves 120000 ms; the dialog closes
        // at 127000, the next expiry is 247000, and the quiet wait ends at 246999, which leaves 1
        // ms for the second pass.
        Clock.Advance(expiry - Clock.Elapsed());
        ASSERT_TRUE(driver->Done());
        EXPECT_EQ(Actions, 0);
        EXPECT_FALSE(InactivityTimedOut());
        EXPECT_TRUE(InactivityTimer()->Enabled());
        // The new interval runs from the moment the dialog closed, not from when it opened.
        expiry = Clock.Elapsed() + kTwoMinutes;
        // Nothing comes before the full new interval.
        const int beeps = Beeps;
        Clock.Advance(kTwoMinutes - 1);
        EXPECT_EQ(Beeps, beeps);
    }
    EXPECT_EQ(Conditions, 2);
}
