#include "core/exit_actions.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace glozmu {
namespace {

// A fixed table rather than a vector: the signal handlers walk it, so it must never reallocate.
constexpr int kMaxExitActions = 32;
std::array<ExitAction, kMaxExitActions> actions{};
std::atomic<int> actionCount{0};
volatile sig_atomic_t pendingSignal = 0;
std::atomic<bool> ending{false};

// Takes the newest action off the list before running it, so an action that ends the program
// again (or a signal arriving meanwhile) never runs one twice.
void RunRemainingActions() {
  for (;;) {
    int count = actionCount.load();
    if (count == 0) return;
    if (!actionCount.compare_exchange_strong(count, count - 1)) continue;
    if (ExitAction action = actions[count - 1]) action();
  }
}

void OnFatalSignal(int signal) {
  RunRemainingActions();
  // SA_RESETHAND gave the signal its default action back: re-raise it for the core dump.
  raise(signal);
}

void OnLateTermination(int) {
  RunRemainingActions();
  _exit(128 + static_cast<int>(pendingSignal));
}

void OnTerminationSignal(int signal) {
  if (pendingSignal != 0) return;
  pendingSignal = signal;
  // The main loop normally ends the program within a frame; a loop stuck elsewhere gets two seconds.
  alarm(2);
}

void Install(int signal, void (*handler)(int), int flags) {
  struct sigaction action = {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

}  // namespace

void RegisterExitAction(ExitAction action) {
  const int count = actionCount.load();
  if (count >= kMaxExitActions) {
    std::fprintf(stderr, "glozmu: too many exit actions\n");
    return;
  }
  actions[count] = action;
  actionCount.store(count + 1);
}

void EndProgram(int code) {
  ending = true;
  RunRemainingActions();
  std::fflush(nullptr);
  // Skip static destructors: GLUT and the sound threads may still hold what they would free.
  std::_Exit(code);
}

void InstallExitSignalHandlers() {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) Install(signal, OnTerminationSignal, SA_RESTART);
  Install(SIGALRM, OnLateTermination, 0);
  // A reader that goes away (ffmpeg on a capture pipe) must give a write error, not a silent death.
  Install(SIGPIPE, SIG_IGN, 0);
  for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
    Install(signal, OnFatalSignal, SA_RESETHAND | SA_NODEFER);
}

void CheckTerminationRequest() {
  const int signal = pendingSignal;
  if (signal != 0 && !ending) EndProgram(128 + signal);
}

void ResetExitActions() {
  actionCount = 0;
  pendingSignal = 0;
  ending = false;
  alarm(0);
}

}  // namespace glozmu
