#include "core/exit_actions.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

namespace glozmu {
namespace {

void SayRamp() { std::fputs("ramp;", stderr); }
void SaySaver() { std::fputs("saver;", stderr); }
void SayGameMode() { std::fputs("gamemode;", stderr); }

void RegisterThree() {
  RegisterExitAction(SayGameMode);
  RegisterExitAction(SaySaver);
  RegisterExitAction(SayRamp);
}

class ExitActionsDeathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ResetExitActions();
  }
};

TEST_F(ExitActionsDeathTest, RunNewestFirstOnTheOrderlyWaysOut) {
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
}

TEST_F(ExitActionsDeathTest, ALoopThatNeverPollsIsEndedWithoutRunningThem) {
  EXPECT_EXIT(
      {
        RegisterThree();
        InstallExitSignalHandlers();
        raise(SIGINT);
        for (;;) pause();
      },
      ::testing::ExitedWithCode(128 + SIGINT),
      "^glozmu: the show did not stop in time; ending at once after signal 2\n$");
}

std::mutex mixLock;
void TakeTheMixLock() {
  std::lock_guard lock(mixLock);
  SayRamp();
}

// A real fault: a write to a page that allows none.
void Crash() {
  void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  *static_cast<volatile int*>(page) = 1;
}

TEST_F(ExitActionsDeathTest, ACrashEndsByItsSignalWithoutRunningThem) {
  // The action would wait forever for the lock that the crashing thread holds, and closing the
  // output would join the crashing thread from itself: the handler runs no action.
  const struct {
    const char* where;
    bool inAnotherThread;
  } cases[] = {{"main thread", false}, {"thread holding the lock", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    EXPECT_EXIT(
        {
          RegisterExitAction(TakeTheMixLock);
          InstallExitSignalHandlers();
          if (!c.inAnotherThread) Crash();
          std::thread mixer([] {
            mixLock.lock();
            Crash();
          });
          mixer.join();
        },
        ::testing::KilledBySignal(SIGSEGV), "^glozmu: fatal signal 11\n$");
  }
}

void SlowAction() {
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  std::fputs("slow;", stderr);
}

TEST_F(ExitActionsDeathTest, EndingInOrderIsNotCutShortByTheTerminationAlarm) {
  // SIGTERM arms the two-second fallback; once the main loop ends in order, actions that take
  // longer all run.
  EXPECT_EXIT(
      {
        RegisterExitAction(SaySaver);
        RegisterExitAction(SlowAction);
        InstallExitSignalHandlers();
        raise(SIGTERM);
        CheckTerminationRequest();
      },
      ::testing::ExitedWithCode(128 + SIGTERM), "^slow;saver;$");
}

void EndAgain() {
  std::fputs("again;", stderr);
  EndProgram(7);
}

TEST_F(ExitActionsDeathTest, AnActionThatEndsAgainDoesNotRunAnyTwice) {
  EXPECT_EXIT(
      {
        RegisterExitAction(SaySaver);
        RegisterExitAction(EndAgain);
        RegisterExitAction(SayRamp);
        EndProgram(0);
      },
      ::testing::ExitedWithCode(7), "^ramp;again;saver;$");
}

}  // namespace
}  // namespace glozmu
