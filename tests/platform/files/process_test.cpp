/*
 * Starts small shell programs and follows them through WatchedProcess, from a failed start to
 * exit, signal or release. The state comes from look, and an exit status exists just for a program
 * that exited by itself. StandInProgram watches the same process from outside, so the tests can
 * tell what happened to it after the WatchedProcess is gone.
 */
#include "platform/files/process.h"

#include <gtest/gtest.h>

#include "tests/support/stand_in_program.h"
#include "tests/support/temp_folder.h"

namespace vok::files {
namespace {

using State = WatchedProcess::State;

TEST(WatchedProcess, TellsHowTheProgramEnded) {
  struct Case {
    const char* then;
    State state;
    std::optional<int> exit_status;
  };
  const Case cases[] = {
      {"exit 0", State::Exited, 0},
      {"exit 3", State::Exited, 3},
      {"kill -9 $$", State::Signalled, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.then);
    fixtures::TempFolder dir;
    fixtures::StandInProgram program(dir.path(), "program", c.then);
    WatchedProcess process({program.path().string()}, dir.path());
    while (process.look() == State::Running) process.wait(std::chrono::seconds(1));
    // The loop above ends once the state is no longer Running, however many one-second waits that
    // takes. Asking again afterwards must give the same final state.
    EXPECT_EQ(process.look(), c.state);
    EXPECT_EQ(process.exit_status(), c.exit_status);
  }
}

TEST(WatchedProcess, AProgramThatCannotRunIsNotStarted) {
  fixtures::TempFolder dir;
  EXPECT_EQ(WatchedProcess({(dir / "missing").string()}, dir.path()).look(), State::NotStarted);
  EXPECT_EQ(WatchedProcess({"/bin/true"}, dir / "no such folder").look(), State::NotStarted);
}

TEST(WatchedProcess, AProgramLetGoWhileRunningRunsOnAndIsReapedOnceItEnds) {
  fixtures::TempFolder dir;
  // With exec the shell becomes the sleep, so the process being watched is the long-running one
  // and no child is left behind when it is killed.
  fixtures::StandInProgram program(dir.path(), "program", "exec sleep 600");
  {
    WatchedProcess process({program.path().string()}, dir.path());
    EXPECT_EQ(process.look(), State::Running);
    EXPECT_FALSE(process.exit_status());
  }
  // Destroying the WatchedProcess neither killed the program nor waited its 600 seconds.
  EXPECT_TRUE(program.running());
  EXPECT_TRUE(program.kill_and_see_it_reaped());
}

TEST(WatchedProcess, KillEndsAProgramThatStillRuns) {
  fixtures::TempFolder dir;
  fixtures::StandInProgram program(dir.path(), "program", "exec sleep 600");
  WatchedProcess process({program.path().string()}, dir.path());
  // Makes sure the program is really up before the kill, so that the signal has something to end.
  ASSERT_TRUE(program.pid());
  process.kill();
  EXPECT_EQ(process.look(), State::Signalled);
  EXPECT_FALSE(program.running());
}

}  // namespace
}  // namespace vok::files
