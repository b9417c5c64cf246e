#include "core/exit_actions.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>

namespace glozmu {
namespace {

void SayRamp() { std::fputs("ramp;", stderr); }
void SaySaver() { std::fputs("saver;", stderr); }
void SayGameMode() { std::fputs("gamemode;", stderr); }

void RegisterThree() {
  ResetExitActions();
  RegisterExitAction(SayGameMode);
  RegisterExitAction(SaySaver);
  RegisterExitAction(SayRamp);
}

TEST(ExitActionsDeathTest, RunNewestFirstOnEveryWayOut) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        RegisterThree();
        EndProgram(0);
      },
      ::testing::ExitedWithCode(0), "^ramp;saver;gamemode;$");
  // SIGTERM: the main loop notices it at its next poll.
  EXPECT_EXIT(
      {
        RegisterThree();
        InstallExitSignalHandlers();
        raise(SIGTERM);
        for (;;) CheckTerminationRequest();
      },
      ::testing::ExitedWithCode(128 + SIGTERM), "^ramp;saver;gamemode;$");
  // A loop that never polls still gives the desktop back, from the signal handler.
  EXPECT_EXIT(
      {
        RegisterThree();
        InstallExitSignalHandlers();
        raise(SIGINT);
        for (;;) pause();
      },
      ::testing::ExitedWithCode(128 + SIGINT), "^ramp;saver;gamemode;$");
  // A crash runs them too, then dies of its signal.
  EXPECT_EXIT(
      {
        RegisterThree();
        InstallExitSignalHandlers();
        raise(SIGBUS);
      },
      ::testing::KilledBySignal(SIGBUS), "^ramp;saver;gamemode;$");
}

void EndAgain() {
  std::fputs("again;", stderr);
  EndProgram(7);
}

TEST(ExitActionsDeathTest, AnActionThatEndsAgainDoesNotRunAnyTwice) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ResetExitActions();
        RegisterExitAction(SaySaver);
        RegisterExitAction(EndAgain);
        RegisterExitAction(SayRamp);
        EndProgram(0);
      },
      ::testing::ExitedWithCode(7), "^ramp;again;saver;$");
}

}  // namespace
}  // namespace glozmu
