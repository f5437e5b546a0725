// The kill-and-restart check of the visit saves with small counts: the real server executable is
// killed with SIGKILL while sessions save visits, restarted on the same database, and every save it
// had answered must be there whole, none in part.
#include "bench/server_writes/KillSaveCheck.h"

#include <gtest/gtest.h>

#ifndef TAVREL_SERVER_EXE
#error "the kill-and-restart test runs the server executable: TAVREL_SERVER_EXE names it"
#endif

namespace {

TEST(KillRestartTest, AnsweredSavesSurviveAKillAndNoneIsHalfWritten) {
    TKillSaveOptions options;
    options.Server = TAVREL_SERVER_EXE;
    options.Sessions = 2;
    options.Rounds = 2;
    options.Saves = 10;
    options.Report = stderr;
    const TKillSaveResult result = RunKillSaveCheck(options);
    EXPECT_TRUE(result.Ok) << result.Problem;
    EXPECT_EQ(result.RoundsRun, 2);
    // Each round ran until at least the asked-for number of saves had been answered.
    EXPECT_GE(result.Answered, 20u);
    EXPECT_EQ(result.Lost, 0u);
    EXPECT_EQ(result.Partial, 0u);
}

} // namespace
