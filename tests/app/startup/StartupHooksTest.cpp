// The start-up hooks are never empty when read: an entry a test emptied answers with its default,
// one it replaced keeps the replacement.
#include "app/StartupHooks.h"

#include <gtest/gtest.h>

TEST(StartupHooks, AnEmptiedEntryAnswersWithItsDefault) {
    StartupHooks() = TStartupHooks{};
    StartupHooks().ScreenReaderActive = [] { return true; };
    const TStartupHooks& hooks = StartupHooks();
    EXPECT_TRUE(hooks.Arguments);
    EXPECT_TRUE(hooks.Connect);
    EXPECT_TRUE(hooks.StartInactivityTimer);
    EXPECT_TRUE(hooks.SetInactivityInterval);
    EXPECT_TRUE(hooks.InactivityTimedOut);
    EXPECT_TRUE(hooks.Speak);
    EXPECT_TRUE(hooks.UserHasKey);
    EXPECT_TRUE(hooks.ShowCallLogViewer);
    EXPECT_TRUE(hooks.ShowHelp);
    EXPECT_TRUE(hooks.EndProcess);
    // The replacement stays; the defaults answer as the program does without a sign-on.
    EXPECT_TRUE(StartupHooks().ScreenReaderActive());
    EXPECT_FALSE(StartupHooks().InactivityTimedOut());
    ResetStartupHooks();
}
