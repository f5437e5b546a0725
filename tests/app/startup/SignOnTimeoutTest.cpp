// A sign-on window nobody answers is closed by the inactivity timer; the start-up then says the
// sign-on timed out, not that the user cancelled it or that a call failed.
#include "StartupHarness.h"

#include "foundation/timeout/TACTimeoutTimer.h"
#include "foundation/timeout/TimeoutClock.h"

#include <QtTest/QTest>

namespace {

class TSignOnTimeoutTest : public TManualClockStartupFixture {};

} // namespace

TEST_F(TSignOnTimeoutTest, ASignOnLeftAloneSaysItTimedOut) {
    TScriptedMessageBoxes boxes;
    boxes.Expect(QString::fromUtf16(kSignOnTimedOutCaption), mbOK, QStringLiteral("The sign-on timed out"));
    bool closed = false;
    SignOnAction = [&](TfrmSignon*) {
        // Two minutes without a key or a click, the default before the user's own time-out.
        Clock.Advance(kDefaultInactivityIntervalMs);
        closed = true;
    };
    EXPECT_FALSE(StartPatient(QStringLiteral("100")));
    EXPECT_TRUE(closed);
    EXPECT_EQ(boxes.Pending(), 0);
    ASSERT_EQ(boxes.Shown().size(), 1);
    // Neither the user blamed nor an empty "Function was:".
    EXPECT_FALSE(boxes.Shown().first().Text.contains(QStringLiteral("Cancelled")));
    EXPECT_FALSE(boxes.Shown().first().Text.contains(QStringLiteral("Function was")));
    EXPECT_TRUE(CallOrder().isEmpty());
}
