// The main window's services against the in-process server: the real inactivity timer on a
// manual clock (left idle for the user's time-out, the count-down appears and, left alone, the
// window closes and releases the patient's lock) and "Broker Calls" for the programmer key.
#include "StartupHarness.h"

#include "app/StartupHooks.h"
#include "encounter/TfrmVQELex.h"
#include "foundation/calllog/TfrmBroker.h"
#include "foundation/remote/CallLog.h"
#include "foundation/timeout/TACTimeoutTimer.h"
#include "foundation/timeout/TfrmTimeout.h"
#include "foundation/timeout/TimeoutClock.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QtTest/QTest>

namespace {

class TServicesWindowTest : public TManualClockStartupFixture {};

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

TEST_F(TServicesWindowTest, BrokerCallsLookupAndTimeoutOpenOverTheMainWindow) {
    TScriptedMessageBoxes boxes;
    ASSERT_TRUE(StartPatient(QStringLiteral("100")));
    ShowAndActivate();
    const QRect area = Window->screen()->availableGeometry();
    // Away from the screen's corner, with room around it for each dialog.
    const QRect wanted(area.left() + 60, area.top() + 40, std::min(900, area.width() - 120),
                       std::min(680, area.height() - 80));
    Window->setGeometry(wanted);
    // A window manager moves the window in its own time: the middle is taken once it has.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Window->geometry() == wanted; })) << "window not moved";
    const QPoint middle = Window->frameGeometry().center();
    struct TCase {
        const char* Name;
        const char* Class;
        std::function<void()> Open;
    } cases[] = {
        {"frmBroker", "TfrmBroker", [this] { Find<QAction>("mnuHelpBroker")->trigger(); }},
        {"frmVQELex", "TfrmVQELex",
         [this] { LookupLexiconCode(12, false, 3270104.0, QString(), false, Window.get()); }},
        {"frmTimeout", "TfrmTimeout", [] { ShowTimeoutCountdown(); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QRect shown;
        TModalDriver driver(c.Class, QString::fromLatin1(c.Name), [&](QWidget* dialog) {
            // Where it is once on screen: under a window manager, once framed.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
            if (QGuiApplication::platformName() != u"offscreen") {
                EXPECT_TRUE(
                    QTest::qWaitFor([dialog] { return dialog->frameGeometry().width() > dialog->width(); }));
            }
            // The window manager may place it after it is framed: wait for it to settle over the
            // window (a dialog that never comes there still fails below).
            (void)QTest::qWaitFor(
                [&] { return (dialog->frameGeometry().center() - middle).manhattanLength() <= 40; });
            shown = dialog->frameGeometry();
            if (auto* timeout = qobject_cast<TfrmTimeout*>(dialog))
                timeout->findChild<QPushButton*>(QStringLiteral("cmdContinue"))->click();
            else
                static_cast<QDialog*>(dialog)->reject();
        });
        c.Open();
        ASSERT_TRUE(driver.Done());
        ASSERT_TRUE(area.contains(shown)) << shown.x() << "," << shown.y();
        // Centred over the window, not at the screen's top-left edge (under a window manager
        // give or take its decorations, unknown before the first showing).
        EXPECT_LE((shown.center() - middle).manhattanLength(), 40)
            << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
    }
}
